/*
 * Tests the popup shown when a speaker connects. It covers the lookup of a model name and picture
 * by device code, the labels and pixels of the painted panel, and which side buttons the panel
 * offers given the speakers already stored in the application state. It also covers the order in
 * which listeners hear a click, and how the main controller places, replaces or keeps a single
 * popup in the main view. PopupFixture starts the shared environment on the test pack and installs
 * the application's layout factory before any popup is built, then removes the factory in
 * TearDown. StateOf and PopupListener turn button states and listener calls into values the tests
 * compare.
 */
#include "ShellTestSupport.h"

#include <Calyra_AppState.h>
#include <Calyra_AppStateIds.h>
#include <Calyra_LayoutFactory.h>
#include <Calyra_MainControllerPopups.h>
#include <Calyra_MainView.h>
#include <Calyra_SpeakerModels.h>
#include <Interface/CustomFactory.h>
#include <ImageButton.h>
#include <LambdaButton.h>
#include <SnapshotSupport.h>

using namespace Corvane::Products::Calyra;
using Corvane::HW::DeviceInfo;
using calyra::testing::ShellEnvironment;

namespace
{
// Gives a DeviceInfo whose firmware version is parsed from text, so each test names code, serial
// and version in one call; the version defaults to 1.4.1.
DeviceInfo Device (int code, const char* serial, const char* version = "1.4.1")
{
    DeviceInfo device (code, serial);
    device.fwVersion.Parse (version);
    return device;
}

/** Starts the shared data on the application's own pack. */
struct PopupFixture : ::testing::Test
{
    // An ASSERT in SetUp returns from SetUp on failure, so the layout factory is only installed
    // once the environment has started and reports itself initialised.
    void SetUp() override
    {
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        ASSERT_NE (env.Start(), nullptr);
        ASSERT_TRUE (env.Start()->IsInitialised());
        // The application's painters, as the main view installs them.
        Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
    }

    // The factory is process-wide, so it is reset here; otherwise later tests in the same run
    // would build their panels with these painters.
    void TearDown() override
    {
        Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
    }

    ShellEnvironment env;
    // gtest builds a fresh fixture for each test, so the left and right speakers one test stores
    // in this model never reach another test.
    Models::AppState model;
};

// Visibility and enabled flag compared as a pair, so one EXPECT_EQ checks both; operator<< prints
// it as, for example, "shown/off" in a failure message.
struct ButtonState
{
    bool visible, enabled;
    bool operator== (const ButtonState& other) const   { return visible == other.visible && enabled == other.enabled; }
};

std::ostream& operator<< (std::ostream& out, const ButtonState& state)
{
    return out << (state.visible ? "shown" : "hidden") << "/" << (state.enabled ? "on" : "off");
}

// A missing button fails the current test but still yields hidden/off, so the caller's comparison
// goes on without dereferencing null.
ButtonState StateOf (Widgets::ModalConnectionComponent& popup, const char* id)
{
    auto* button = popup.GetBuilder()->FindComponent (id);
    EXPECT_NE (button, nullptr) << id;
    return button != nullptr ? ButtonState { button->isVisible(), button->isEnabled() } : ButtonState { false, false };
}

// Writes each call as "<name> <event>" into a log shared by several listeners, so the order in
// which the popup calls them shows in one vector.
struct PopupListener : Widgets::ModalConnectionComponent::Listener
{
    PopupListener (const char* nameToUse, std::vector<juce::String>& sharedLog) : name (nameToUse), log (sharedLog) {}

    // The serial is appended, giving entries such as "first right SN-R".
    void ConnectToRight (const DeviceInfo& device) override   { log.push_back (name + " right " + juce::String (device.serialNumber)); }
    void ConnectToLeft (const DeviceInfo& device) override    { log.push_back (name + " left " + juce::String (device.serialNumber)); }

    void Dismissed() override
    {
        log.push_back (name + " dismissed");

        // The callback runs after the entry is logged, so the dismissal shows in the log even when
        // the callback destroys the popup.
        if (onDismissed)
            onDismissed();
    }

    juce::String name;
    // A reference: the vector must outlive every listener writing to it.
    std::vector<juce::String>& log;
    // Lets a test act from inside Dismissed, as the main controller does when it deletes the
    // popup.
    std::function<void()> onDismissed;
};
} // namespace

TEST (SpeakerModels, NamesAndPicturesByDeviceCode)
{
    // Each row pairs a code with the expected model name and picture path; codes 0 and 140 are
    // expected to give empty strings for both.
    const struct { int code; const char* name; const char* image; } rows[] = {
        { 137, "Rulvan", "Speakers/5_Rulvan_6265.png" },
        { 138, "Salvek", "Speakers/4_Salvek_6264.png" },
        { 139, "Vendrel", "Speakers/3_Vendrel.png" },
        { 182, "Krendal", "Speakers/Krendal_Left.png" },
        { 191, "Hollin", "Speakers/6_Hollin_Left.png" },
        { 0, "", "" },
        { 140, "", "" },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (GetSpeakerModelName (row.code), row.name) << row.code;
        // Every row uses the same serial, so only the code can decide the path.
        EXPECT_EQ (GetSpeakerImagePath (DeviceInfo (row.code, "SN")), row.image) << row.code;
    }
}

TEST_F (PopupFixture, FillsItsLabelsAndPicture)
{
    // Code 191 with version 1.1.1: the labels must show the model name from the table above, the
    // serial and the version text.
    Widgets::ModalConnectionComponent popup (Device (191, "SN-77", "1.1.1"), model, "DeviceConnected.xml");
    auto* builder = popup.GetBuilder();
    ASSERT_NE (builder, nullptr);

    EXPECT_EQ (popup.getWidth(), 300);
    EXPECT_EQ (popup.getHeight(), 170);
    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("DeviceID")->getText(), "Hollin");
    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("SerialNumber")->getText(), "SN-77");
    EXPECT_EQ (builder->FindComponentAs<juce::Label> ("fwVersion")->getText(), "1.1.1");

    // GetTree reads the picture's settings as the panel stores them, so both paths are checked
    // before the loaded images themselves are.
    const auto tree = builder->GetTree ("SpeakerImage");
    EXPECT_EQ (tree["ButtonOffPath"].toString(), "Speakers/6_Hollin_Left.png");
    EXPECT_EQ (tree["ButtonOnPath"].toString(), "Speakers/6_Hollin_Left.png");

    auto* image = builder->FindComponentAs<Corvane::Plexa::ImageButton> ("SpeakerImage");
    ASSERT_NE (image, nullptr);
    EXPECT_TRUE (image->GetNormalImage (false).isValid()) << "the picture comes from the pack's @2x file";
    EXPECT_TRUE (image->GetNormalImage (true).isValid());
}

// The panel's buttons are the toolkit's, drawn by the application's text painter; the popup is a
// rounded grey card with the speaker's picture.
TEST_F (PopupFixture, ButtonsAreDrawnByTheTextPainter)
{
    // CurrentDeviceL is stored as "code|serial|version". A left speaker of the same model with
    // another serial makes this popup show RIGHT enabled and LEFT shown but disabled, and the
    // pixel checks below rely on that.
    model.SetProperty (AppStateIds::CurrentDeviceL, "137|SN-L|1.4.1");
    Widgets::ModalConnectionComponent popup (Device (137, "SN-R", "1.4.1"), model, "DeviceConnected.xml");
    auto* builder = popup.GetBuilder();
    ASSERT_NE (builder, nullptr);

    // Each id is expected to be a LambdaButton with a paint function, not a toggle, and with its
    // caption in the LambdaButtonTextPainter property.
    const struct { const char* id; const char* caption; } buttons[] = {
        { "OkButton", "OK" }, { "ConnectToRight", "RIGHT" }, { "ConnectToLeft", "LEFT" },
    };

    for (const auto& b : buttons)
    {
        auto* button = builder->FindComponentAs<Corvane::Plexa::LambdaButton> (b.id);
        ASSERT_NE (button, nullptr) << b.id;
        EXPECT_TRUE ((bool) button->PaintFunction) << b.id;
        EXPECT_FALSE (button->getClickingTogglesState()) << b.id;
        EXPECT_EQ (builder->GetProperty (b.id, "LambdaButtonTextPainter")["Text"].toString(), b.caption);
    }

    EXPECT_NE (builder->FindComponentAs<Corvane::Plexa::ImageButton> ("SpeakerImage"), nullptr);

    // The painted popup is also saved under snapshots in the test output folder, so the image the
    // probes below ran on can be inspected.
    auto image = calyra::testing::PaintComponent (popup);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "connection-popup", image);

    using calyra::testing::CountPixelsNear;
    using calyra::testing::PixelNear;
    // PixelNear checks one pixel and CountPixelsNear counts pixels in an x, y, width, height
    // rectangle, each within the tolerance given last. The button row starts at y 126, with LEFT
    // at x 10, OK at 105 and RIGHT at 200.
    EXPECT_TRUE (PixelNear (image, 150, 110, juce::Colour (0xff323232), 2)) << "the card";
    // A corner pixel that is not fully opaque shows the card's corners are rounded rather than
    // square.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200) << "rounded corners";
    EXPECT_TRUE (PixelNear (image, 110, 130, juce::Colour (0xff464646), 2)) << "OK's face";
    EXPECT_GT (CountPixelsNear (image, { 105, 126, 90, 32 }, juce::Colour (0xffeaeaea), 24), 5) << "OK's caption";
    EXPECT_TRUE (PixelNear (image, 205, 130, juce::Colour (0xff1b1b1b), 2)) << "RIGHT's face";
    EXPECT_GT (CountPixelsNear (image, { 200, 126, 90, 32 }, juce::Colour (0xffb3b3b3), 24), 5) << "RIGHT's caption";
    // LEFT is shown but disabled: its caption at half alpha.
    EXPECT_EQ (CountPixelsNear (image, { 10, 126, 90, 32 }, juce::Colour (0xffb3b3b3), 24), 0) << "LEFT dimmed";
    // These two counts bound the card colour inside the picture's 64 by 96 area. Some card must
    // show through, but fewer than 6144 - 200 = 5944 pixels may match it, so a picture was drawn
    // over most of the area.
    EXPECT_GT (CountPixelsNear (image, { 20, 12, 64, 96 }, juce::Colour (0xff323232), 2), 0);
    EXPECT_LT (CountPixelsNear (image, { 20, 12, 64, 96 }, juce::Colour (0xff323232), 2), 64 * 96 - 200) << "the picture";

    // Held down, the face turns to the accent and the caption dark.
    auto* ok = builder->FindComponentAs<juce::Button> ("OkButton");
    // The state is set directly rather than through a mouse press, and it is reset afterwards so
    // the popup is left as it was built.
    ok->setState (juce::Button::buttonDown);
    image = calyra::testing::PaintComponent (popup);
    EXPECT_TRUE (PixelNear (image, 110, 130, juce::Colour (0xfff26522), 2));
    ok->setState (juce::Button::buttonNormal);
}

// Which buttons the popup offers follows the speakers already placed.
TEST_F (PopupFixture, OffersTheSidesThatFitThePlacedSpeakers)
{
    // hidden means not visible but still enabled, which is how the panel defines a side button it
    // leaves alone; off means shown but disabled.
    const ButtonState hidden { false, true }, on { true, true }, off { true, false };

    // left and right are the values stored as CurrentDeviceL and CurrentDeviceR in
    // "code|serial|version" form; an empty var means nothing is placed on that side.
    struct Case
    {
        const char* name;
        juce::var left, right;
        DeviceInfo device;
        ButtonState toRight, toLeft, ok;
    };

    // The rule the cases trace: a valid left speaker is the only side examined. Same model with
    // another serial offers RIGHT and dims LEFT, while the same serial or another model leaves
    // both hidden. With no valid left, a right of the same model offers LEFT and dims RIGHT. A
    // left with an empty serial counts as nobody.
    const Case cases[] = {
        { "nobody placed: both sides", {}, {}, Device (137, "SN-R"), on, on, on },
        { "left of the same model: right", "137|SN-L|1.4.1", {}, Device (137, "SN-R"), on, off, on },
        { "left is this speaker: panel as is", "137|SN-R|1.4.1", {}, Device (137, "SN-R"), hidden, hidden, on },
        { "left of another model: panel as is", "191|SN-L|1.1.1", {}, Device (137, "SN-R"), hidden, hidden, on },
        { "left set, right not examined", "191|SN-L|1.1.1", "137|SN-X|1.4.1", Device (137, "SN-R"), hidden, hidden, on },
        { "only right of the same model: left", {}, "137|SN-X|1.4.1", Device (137, "SN-R"), off, on, on },
        { "only right of another model: panel as is", {}, "182|SN-X|1.0.5", Device (137, "SN-R"), hidden, hidden, on },
        { "left not valid (no serial): as nobody", "137||1.4.1", {}, Device (137, "SN-R"), on, on, on },
    };

    for (const auto& c : cases)
    {
        // Both sides are set on every pass, so a case's empty value clears what the previous case
        // stored, and the popup is built afresh to read the new values.
        model.SetProperty (AppStateIds::CurrentDeviceL, c.left);
        model.SetProperty (AppStateIds::CurrentDeviceR, c.right);
        Widgets::ModalConnectionComponent popup (c.device, model, "DeviceConnected.xml");

        EXPECT_EQ (StateOf (popup, "ConnectToRight"), c.toRight) << c.name;
        EXPECT_EQ (StateOf (popup, "ConnectToLeft"), c.toLeft) << c.name;
        EXPECT_EQ (StateOf (popup, "OkButton"), c.ok) << c.name << ": the popup can always be dismissed";
    }
}

TEST_F (PopupFixture, ClicksCallTheListenersLastRegisteredFirst)
{
    struct Case
    {
        const char* button;
        std::vector<juce::String> expected;
    };

    // Listeners are expected newest first. A side button calls its Connect method on every
    // listener and then Dismissed on every listener, while OK only dismisses.
    const Case cases[] = {
        { "ConnectToRight", { "second right SN-R", "first right SN-R", "second dismissed", "first dismissed" } },
        { "ConnectToLeft", { "second left SN-R", "first left SN-R", "second dismissed", "first dismissed" } },
        { "OkButton", { "second dismissed", "first dismissed" } },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::String> log;
        PopupListener first ("first", log), second ("second", log);
        Widgets::ModalConnectionComponent popup (Device (137, "SN-R"), model, "DeviceConnected.xml");
        // second is added twice and null once, yet the expected logs hold one entry per listener
        // and event, so duplicates and null are ignored.
        popup.AddListener (&first);
        popup.AddListener (&second);
        popup.AddListener (&second);
        popup.AddListener (nullptr);

        // triggerClick posts the click to the message queue, so DrainMessages must run before the
        // log is read.
        popup.GetBuilder()->FindComponentAs<juce::Button> (c.button)->triggerClick();
        calyra::testing::DrainMessages();
        EXPECT_EQ (log, c.expected) << c.button;

        // Any other button is no choice.
        log.clear();
        // A button that is not part of the panel, passed straight to buttonClicked, must neither
        // connect nor dismiss.
        juce::TextButton stranger ("stranger");
        popup.buttonClicked (&stranger);
        EXPECT_TRUE (log.empty());
    }
}

// The main controller deletes the popup from Dismissed: the walk stops there.
TEST_F (PopupFixture, AListenerMayDeleteThePopupWhenDismissed)
{
    std::vector<juce::String> log;
    PopupListener first ("first", log), deleter ("deleter", log);
    // deleter is added last, so it is called first. Resetting the unique_ptr from its Dismissed
    // destroys the popup in the middle of the walk.
    auto popup = std::make_unique<Widgets::ModalConnectionComponent> (Device (137, "SN-R"), model, "DeviceConnected.xml");
    popup->AddListener (&first);
    popup->AddListener (&deleter);
    deleter.onDismissed = [&] { popup = nullptr; };

    auto* button = popup->GetBuilder()->FindComponentAs<juce::Button> ("ConnectToRight");
    // Calling buttonClicked directly, not through triggerClick, makes the deletion happen inside
    // this call.
    popup->buttonClicked (button);

    EXPECT_EQ (popup, nullptr);
    // first's right call is logged but its dismissal is not, so no listener is called once the
    // popup is gone.
    EXPECT_EQ (log, (std::vector<juce::String> { "deleter right SN-R", "first right SN-R", "deleter dismissed" }));
}

TEST_F (PopupFixture, ShowDeviceConnectedModalPlacesOnePopupInTheView)
{
    // The bounds expected below sit 30 pixels in from the view's right and bottom edges: 1140 -
    // 300 - 30 = 810 and 700 - 170 - 30 = 500.
    Views::MainView view;
    view.setSize (1140, 700);
    std::unique_ptr<Widgets::ModalConnectionComponent> popup;
    std::vector<juce::String> log;
    PopupListener controller ("controller", log);

    // The popup is passed as a unique_ptr by reference; the call fills it and makes it a visible,
    // always-on-top child of the view.
    Controllers::ShowDeviceConnectedModal (popup, &model, &view, &controller, Device (137, "SN-A"));
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (810, 500, 300, 170));
    EXPECT_TRUE (popup->isVisible());
    EXPECT_TRUE (popup->isAlwaysOnTop());
    EXPECT_EQ (popup->getParentComponent(), &view);

    // The next one replaces it.
    Controllers::ShowDeviceConnectedModal (popup, &model, &view, &controller, Device (137, "SN-B"));
    // One child and the new serial show that the first popup was replaced rather than kept beside
    // the second.
    EXPECT_EQ (view.getNumChildComponents(), 1);
    EXPECT_EQ (popup->GetDevice().serialNumber, "SN-B");

    popup->GetBuilder()->FindComponentAs<juce::Button> ("OkButton")->triggerClick();
    calyra::testing::DrainMessages();
    // Only the listener given to ShowDeviceConnectedModal hears the dismissal.
    EXPECT_EQ (log, (std::vector<juce::String> { "controller dismissed" }));

    // Only the application-state model has speakers to place.
    struct OtherModel : Models::Base
    {
        juce::var GetProperty (const juce::Identifier&, const juce::var& d) const override   { return d; }
        void SetPropertyValue (const juce::Identifier&, const juce::var&) override {}
    } other;

    auto* kept = popup.get();
    Controllers::ShowDeviceConnectedModal (popup, &other, &view, &controller, Device (137, "SN-C"));
    EXPECT_EQ (popup.get(), kept);
}

TEST_F (PopupFixture, AMissingPanelGivesAnEmptyPopupAndALogLine)
{
    Widgets::ModalConnectionComponent popup (Device (137, "SN"), model, "NoSuchPanel.xml");
    // A missing panel leaves the popup without a builder or children, and one log line names the
    // file.
    EXPECT_EQ (popup.GetBuilder(), nullptr);
    EXPECT_EQ (popup.getNumChildComponents(), 0);
    EXPECT_TRUE (env.LogLines().contains ("ModalConnectionComponent: ERROR: no panel NoSuchPanel.xml"));
}

TEST_F (PopupFixture, MainViewPaintsDarkAndKeepsTabFromMovingFocus)
{
    Views::MainView view;
    view.setSize (1140, 700);
    // The view must be opaque, and its traverser must offer no next, previous or default
    // component, so Tab never moves focus.
    EXPECT_TRUE (view.isOpaque());

    auto traverser = view.createKeyboardFocusTraverser();
    ASSERT_NE (dynamic_cast<Views::DummyKeyboardTraverser*> (traverser.get()), nullptr);
    // Two buttons give the traverser something it could move to; they are removed before the popup
    // is shown so the snapshot holds only the popup.
    juce::TextButton a ("a"), b ("b");
    view.addAndMakeVisible (a);
    view.addAndMakeVisible (b);
    EXPECT_EQ (traverser->getNextComponent (&a), nullptr);
    EXPECT_EQ (traverser->getPreviousComponent (&b), nullptr);
    EXPECT_EQ (traverser->getDefaultComponent (&view), nullptr);

    std::unique_ptr<Widgets::ModalConnectionComponent> popup;
    std::vector<juce::String> log;
    PopupListener controller ("controller", log);
    view.removeAllChildren();
    Controllers::ShowDeviceConnectedModal (popup, &model, &view, &controller, Device (137, "SN-R"));

    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    // The pixel at 10, 10 lies outside the popup, so it shows the view's own background.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff1b1b1b));
    juce::PNGImageFormat png;
    // A FileOutputStream opened on an existing file writes at its end, so setPosition and truncate
    // empty it before the PNG is written.
    juce::FileOutputStream out (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("main-view-connection-popup.png"));
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (png.writeImageToStream (image, out));
}
