// The controller base's widget funnel and panel loading, and the top bar built from its panel.

#include "ShellTestSupport.h"

#include <Calyra_ControllerBase.h>
#include <Calyra_LayoutFactory.h>
#include <Calyra_TopBarController.h>
#include <Interface/CustomFactory.h>
#include <LambdaButton.h>
#include <SnapshotSupport.h>

using namespace Corvane::Products::Calyra;

namespace
{
/** Records every WidgetValueChanged and slider slot it gets. */
class RecordingController : public Controllers::Base
{
public:
    // The base demands these view hooks; the recorder needs neither, so both are empty.
    void InitView() override {}
    void RefreshView() override {}
    // Exposes the protected LoadLayout so the tests can load a panel by file name.
    void Load (const juce::String& name)   { LoadLayout (name); }

    // Records the slider's drag-start slot; a slider's value change still arrives through
    // WidgetValueChanged.
    void SliderDragStarted (juce::Slider*) override   { events.push_back ("drag start"); }

    std::vector<juce::String> events;

protected:
    // Each event is logged as id=value, which is the form the expected lists below are written in.
    void WidgetValueChanged (juce::Identifier id, juce::Component*, juce::var value) override
    {
        events.push_back (id.toString() + "=" + value.toString());
    }
};

/** A custom widget reporting a fixed value. */
struct NumberWidget : Controllers::CustomWidget
{
    // The fixed 42 makes the Custom entry predictable whatever the widget was set to.
    juce::var GetValue() override   { return 42; }
    void SetValue (juce::var) override {}
    // Raises the base class's value notification, the path by which attached controllers receive a
    // custom widget's value.
    void Change()                   { NotifyValueChanged (this); }
};
} // namespace

// Attaches two controllers to one view and checks which widgets reach each by component ID; the
// unnamed button and the button nested inside holder produce no entry for either controller, so
// only direct children with an ID are reported.
TEST (ControllerBase, EveryWidgetKindReachesWidgetValueChangedByItsId)
{
    juce::Component view;
    juce::TextButton push, toggle, unnamed;
    juce::Slider slider;
    juce::Label label;
    juce::ComboBox combo;
    Corvane::Plexa::DragButton drag;
    NumberWidget custom;
    juce::Component holder;
    juce::TextButton grandchild;

    push.setComponentID ("Push");
    toggle.setComponentID ("Toggle");
    // A toggling button reports its new state, so its click records 1 while the plain push button
    // records 0.
    toggle.setClickingTogglesState (true);
    slider.setComponentID ("Slider");
    slider.setRange (0.0, 10.0);
    label.setComponentID ("Label");
    combo.setComponentID ("Combo");
    // The combo reports the item ID 7, not the item's position.
    combo.addItem ("one", 7);
    drag.setComponentID ("Drag");
    custom.setComponentID ("Custom");
    grandchild.setComponentID ("Grandchild");
    holder.addAndMakeVisible (grandchild);

    for (auto* c : std::initializer_list<juce::Component*> { &push, &toggle, &unnamed, &slider, &label, &combo, &drag, &custom, &holder })
        view.addAndMakeVisible (c);

    RecordingController first, second;
    first.AttachWidgets (view);
    // Attaching the same view again must not add a second registration, or every entry in
    // first.events would appear twice.
    first.AttachWidgets (view);   // twice: still one registration
    second.AttachWidgets (view);

    push.triggerClick();
    toggle.triggerClick();
    unnamed.triggerClick();
    grandchild.triggerClick();
    // JUCE button clicks are delivered through the message queue, so the loop runs before the
    // other widgets are changed and before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    label.setText ("hello", juce::sendNotificationSync);
    combo.setSelectedId (7, juce::sendNotificationSync);
    drag.SetValue (0.5f, true);
    custom.Change();
    slider.setValue (3.0, juce::sendNotificationSync);

    // The drag button's value is read back rather than written as 0.5, so the expected text
    // matches the value the button actually stores.
    const std::vector<juce::String> both { "Push=0", "Toggle=1", "Label=hello", "Combo=7", "Drag=" + juce::var (static_cast<double> (drag.GetValue())).toString(), "Custom=42" };
    auto expectedSecond = both;
    // Slider values are doubles, so the text reads 3.0 rather than 3.
    expectedSecond.push_back ("Slider=3.0");   // a double value

    EXPECT_EQ (first.events, both) << "sliders report to the last controller only";
    EXPECT_EQ (second.events, expectedSecond);

    // After detaching, neither a click nor a slider change may reach the second controller, even
    // after the message loop runs.
    second.DetachWidgets (view);
    second.events.clear();
    push.triggerClick();
    slider.setValue (4.0, juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (second.events.empty());
}

// Loading needs a view: before SetView nothing is built; once a panel is built, a missing or empty
// panel name keeps the builder and the widgets it created, and the failure is logged.
TEST (ControllerBase, APanelThatCannotBeLoadedKeepsTheOldOne)
{
    calyra::testing::ShellEnvironment env;
    // Panels are read from the test resource pack, which holds TopBarPanel.xml but not
    // NoSuchPanel.xml.
    env.SetResPath (juce::File (CALYRA_TEST_PACK));
    ASSERT_TRUE (env.Start() != nullptr && env.Start()->IsInitialised());

    juce::Component view;
    RecordingController controller;
    controller.Load ("TopBarPanel.xml");
    EXPECT_EQ (controller.GetBuilder(), nullptr) << "no view yet";

    controller.SetView (&view);
    controller.Load ("TopBarPanel.xml");
    auto* built = controller.GetBuilder();
    ASSERT_NE (built, nullptr);

    // Both failed loads must leave the very same builder pointer, not a rebuilt one.
    controller.Load ("NoSuchPanel.xml");
    controller.Load ("");
    EXPECT_EQ (controller.GetBuilder(), built);
    EXPECT_NE (view.findChildWithID ("NewCorvaneLogo"), nullptr);
    EXPECT_TRUE (env.LogLines().joinIntoString ("\n").contains ("ERROR: Unable to load panel layout NoSuchPanel.xml"));
}

// Builds the top bar from its panel, checks its four buttons exist and each has a paint function,
// snapshots it with and without the alert, and checks that only the last alert action runs and
// that the logo's menu opens only with Ctrl held.
TEST (TopBar, ItsPanelHasTheFourWidgetsAndTheLogoMenuNeedsCtrl)
{
    calyra::testing::ShellEnvironment env;
    env.SetResPath (juce::File (CALYRA_TEST_PACK));
    ASSERT_TRUE (env.Start() != nullptr && env.Start()->IsInitialised());

    // The application's painters, as the main view installs them.
    Corvane::PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
    juce::Component view;
    Controllers::TopBar topBar;
    int menusShown = 0;
    topBar.showMenu = [&] (juce::PopupMenu&) { ++menusShown; return 0; };
    topBar.SetView (&view);
    // The pixel regions checked below assume this 1140 by 45 size.
    view.setSize (1140, 45);

    for (const auto* id : { "NewCorvaneLogo", "Alert", "Settings", "TopBarMiniViewButton" })
        EXPECT_NE (view.findChildWithID (id), nullptr) << id;

    auto* alert = dynamic_cast<Corvane::Plexa::LambdaButton*> (view.findChildWithID ("Alert"));
    ASSERT_NE (alert, nullptr);

    // Every button of the strip is painted by its painter: the logo's caption, the icons.
    for (const auto* id : { "NewCorvaneLogo", "Alert", "Settings", "TopBarMiniViewButton" })
    {
        auto* button = dynamic_cast<Corvane::Plexa::LambdaButton*> (view.findChildWithID (id));
        ASSERT_NE (button, nullptr) << id;
        EXPECT_TRUE ((bool) button->PaintFunction) << id;
    }

    // Icons are found as grey pixels and the alert as accent pixels inside each button's
    // rectangle, with a per-channel tolerance.
    const juce::Colour grey (0xffb3b3b3), accent (0xfff26522);
    auto image = calyra::testing::PaintComponent (view);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "topbar-no-alert", image);
    EXPECT_FALSE (alert->isVisible());
    // A point in the middle of the strip, away from every button, shows the background colour.
    EXPECT_TRUE (calyra::testing::PixelNear (image, 500, 20, juce::Colour (0xff262626), 1));
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 12, 8, 140, 29 }, grey, 16), 20) << "the logo";
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 1038, 8, 40, 29 }, grey, 16), 20) << "the settings icon";
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 1086, 8, 40, 29 }, grey, 16), 20) << "the mini-view icon";
    // While the alert is hidden its rectangle holds no accent pixels at all, even at the looser
    // tolerance of 40.
    EXPECT_EQ (calyra::testing::CountPixelsNear (image, { 990, 8, 40, 29 }, accent, 40), 0);

    topBar.SetAlertVisible (true);
    image = calyra::testing::PaintComponent (view);
    calyra::testing::SavePng (juce::File (CALYRA_TEST_OUTPUT_DIR).getChildFile ("snapshots"), "topbar-alert", image);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_GT (calyra::testing::CountPixelsNear (image, { 990, 8, 40, 29 }, accent, 16), 20) << "the alert icon";

    int first = 0, second = 0;
    topBar.SetAlertAction ([&] { ++first; });
    // A second action replaces the first rather than being added, so only second counts the click.
    topBar.SetAlertAction ([&] { ++second; });
    alert->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);

    topBar.SetSettingsButtonEnabled (false);
    topBar.SetMiniViewButtonEnabled (false);
    EXPECT_FALSE (view.findChildWithID ("Settings")->isEnabled());
    EXPECT_FALSE (view.findChildWithID ("TopBarMiniViewButton")->isEnabled());

    auto* logo = dynamic_cast<juce::Button*> (view.findChildWithID ("NewCorvaneLogo"));
    ASSERT_NE (logo, nullptr);
    // Whether the logo opens its menu depends on the modifier keys, so currentModifiers is set
    // directly here and reset after the Ctrl click to leave no modifier held for later code.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    logo->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (menusShown, 0);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    logo->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ (menusShown, 1);
    // Removes the custom factory so later tests do not run with the application's painters.
    Corvane::PlexaLayout::Interface::SetCustomFactory (nullptr);
}
