/*
 * Builds and tears down the main-view controller. The constructors create the top bar, contour,
 * calibration and device-manager controllers. They register the three family managers and this
 * controller as listeners, with calibration feeding on each manager. SetModel binds one model
 * everywhere and, for an app-state model, restores the speakers remembered in user settings.
 * InitView needs the model and loads MainPanel.xml, because every FindWidget lookup after it reads
 * that layout. It then runs fixed set-up steps over the panel. The destructor removes each
 * listener, mouse hook and firmware job before the owned controllers are released.
 */
#include "Calyra_MainController.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_EQGraph.h"
#include "Calyra_EqualizerCurves.h"
#include "Calyra_FirmwareRecoveryWindow.h"
#include "Calyra_FirmwareUpdateWindow.h"
#include "Calyra_MainControllerPopups.h"
#include "Calyra_SharedData.h"
#include "Calyra_UserSettings.h"

#include <DDBGLogger/DDBGLogger.h>
#include <FontCache.h>
#include <ImageButton.h>
#include <ImageLoader.h>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
    // The picture of each model, per side.
    struct SpeakerPicture
    {
        int deviceCode;
        const char* left;
        const char* right;
    };

    // Keyed by device code: SetUpSpeakerPictures loads each pair into the left and right image
    // maps. PaintSpeakerPicture looks a side's device code up there, and a code absent from this
    // table paints nothing.
    constexpr SpeakerPicture speakerPictures[] {
        { 137, "Speakers/5_Rulvan_6265.png", "Speakers/2_Rulvan_RIGHT_6265.png" },
        { 138, "Speakers/4_Salvek_6264.png", "Speakers/1_Salvek_RIGHT_6264.png" },
        { 139, "Speakers/3_Vendrel.png", "Speakers/0_Vendrel_RIGHT.png" },
        { 191, "Speakers/6_Hollin_Left.png", "Speakers/6_Hollin_Right.png" },
        { 182, "Speakers/Krendal_Left.png", "Speakers/Krendal_Right.png" },
    };

    // The graph's curves beside the voice curve: id, colour, and the button that shows it.
    struct MeasuredCurve
    {
        int id;
        juce::uint32 colour;
        const char* button;
    };

    // Order matters: SetUpGraph pairs entry i with the i-th of left response, right response, left
    // after and right after. So ids 1 to 4 follow that order, and id 0 stays for the voice curve.
    // The colour also tints the toggle button and its text painter.
    constexpr MeasuredCurve measuredCurves[] {
        { 1, 0xff5da75a, "BeforeButton1" },
        { 2, 0xff9ecb3a, "BeforeButton2" },
        { 3, 0xffff6523, "AfterButton1" },
        { 4, 0xfffc9b00, "AfterButton2" },
    };

    constexpr juce::uint32 voiceCurveColour = 0xffb3b3b3;
    constexpr juce::uint32 contourButtonOnColour = 0xffcd5c5c;
    // One smoothing value given to all four measured curves in SetUpGraph.
    constexpr float thirdOctave = 1.0f / 3.0f;

    // Settings are stored as text: any integer other than 0 reads as true, while "0" and text that
    // doesn't parse as a number read as false.
    bool ReadFlagSetting (const juce::Identifier& key, const char* defaultValue)
    {
        return Models::GetUserSetting (key, defaultValue).getIntValue() != 0;
    }

    // Shared look of the standby and delay sliders: typed values are accepted, the scroll wheel
    // doesn't move them, and the outline colour has zero alpha.
    void SetSliderLook (juce::Slider& slider)
    {
        slider.setTextBoxIsEditable (true);
        slider.setScrollWheelEnabled (false);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }
}

//==============================================================================
Main::Main()
    : Main (DeviceManager::Timing {})
{
}

// Without a SharedData instance the session folder stays an empty File.
Main::Main (DeviceManager::Timing timing)
{
    if (auto* shared = SharedData::getInstance())
        sessionFolder = shared->GetDocumentsFolder();

    CreateSubControllers (timing);
}

// Order is required: the calibration controller must exist before DeviceManager takes its pointer.
// The family managers exist only once DeviceManager does. The raw manager pointers stay valid only
// while deviceManager lives.
void Main::CreateSubControllers (DeviceManager::Timing timing)
{
    topBar = std::make_unique<TopBar>();

    contourController = std::make_unique<Contour>();
    contourController->AddListener (this);

    calibrationController = std::make_unique<Calibration>();

    deviceManager = std::make_unique<DeviceManager> (calibrationController.get(), timing);
    deviceManager->AddListener (this);

    deviceManagerBase = deviceManager->GetDeviceManagerBase();
    cadrinManager = deviceManager->GetCadrinManager();
    gavetManager = deviceManager->GetGavetManager();
    dolvekManager = deviceManager->GetDolvekManager();

    // Each family manager reports straight to the calibration controller, not through this
    // controller.
    cadrinManager->AddListener (calibrationController.get());
    gavetManager->AddListener (calibrationController.get());
    dolvekManager->AddListener (calibrationController.get());

    calibrationController->AddListener (this);
}

Main::~Main()
{
    // Every registration made in CreateSubControllers is removed while both ends still exist,
    // before the owning pointers are reset below.
    if (cadrinManager != nullptr && calibrationController != nullptr)
        cadrinManager->RemoveListener (calibrationController.get());

    if (gavetManager != nullptr && calibrationController != nullptr)
        gavetManager->RemoveListener (calibrationController.get());

    if (dolvekManager != nullptr && calibrationController != nullptr)
        dolvekManager->RemoveListener (calibrationController.get());

    if (calibrationController != nullptr)
        calibrationController->RemoveListener (this);

    // The top bar's widgets stop dispatching here before the top bar itself is destroyed.
    if (auto* topBarView = topBar != nullptr ? topBar->GetView() : nullptr)
        DetachWidgets (*topBarView);

    if (deviceManager != nullptr)
        deviceManager->RemoveListener (this);

    // Mirrors the mouse listeners added in InitView, SetUpMiniViewComponents and
    // SetUpRemoteButtons, so no view keeps a pointer to this controller.
    if (auto* mainView = GetView())
    {
        mainView->removeMouseListener (this);

        for (auto* child : mainView->getChildren())
            if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
                child->removeMouseListener (this);

        if (auto* title = FindWidget ("MiniViewTopBarTitle"))
            title->removeMouseListener (this);

        for (int n = 1; n <= 4; ++n)
            if (auto* button = FindWidget ("RemoteButton" + juce::String (n)))
                button->removeMouseListener (this);
    }

    remoteOffImage = {};
    remoteOnImage = {};
    sessionFolder = juce::File();

    // The popup stops reporting here before it is deleted.
    if (connectionPopup != nullptr)
        connectionPopup->RemoveListener (this);

    connectionPopup = nullptr;

    // A firmware window left open would outlive this controller in the main view's collector,
    // though its page works on this controller's job and on the device manager's hub: the job
    // ends and the windows go while both are still there.
    if (firmwareUpdateWindow != nullptr || firmwareRecoveryWindow != nullptr)
    {
        SetBackgroundJob (nullptr);
        RemoveFromModalCollector (firmwareUpdateWindow.getComponent(), GetView());
        RemoveFromModalCollector (firmwareRecoveryWindow.getComponent(), GetView());
    }

    // Listeners are already off, so the sub-controllers and, with deviceManager, the family
    // managers can go in any order from here.
    deviceManager = nullptr;
    calibrationController = nullptr;
    contourController = nullptr;
    topBar = nullptr;
    leftSpeakerImages.clear();
    rightSpeakerImages.clear();
    // Also ends a job set without any firmware window open.
    SetBackgroundJob (nullptr);
}

//==============================================================================
void Main::SetModel (Models::Base* newModel)
{
    Base::SetModel (newModel);

    topBar->SetModel (newModel);
    contourController->SetModel (newModel);
    calibrationController->SetModel (newModel);
    deviceManager->SetModel (newModel);

    // Only an app-state model carries remembered speakers; other models stop after binding.
    if (dynamic_cast<Models::AppState*> (newModel) == nullptr)
        return;

    for (const auto& side : { AppStateIds::CurrentDeviceL, AppStateIds::CurrentDeviceR })
    {
        // A side with no remembered text keeps whatever the current-device map already holds.
        const auto text = Models::GetUserSetting (side, {});

        if (text.isEmpty())
            continue;

        HW::DeviceInfo device;
        device.FromString (text);

        // A remembered text that parses to an invalid device is logged and dropped rather than
        // stored.
        if (device.IsValid())
            deviceManager->GetCurrentDevices()[DeviceManager::SideKey (side)] = device;
        else
            DDBG ("Main: ignoring the remembered speaker " + text + " of " + side.toString());
    }
}

HW::DeviceInfo Main::GetSideDevice (const juce::Identifier& side) const
{
    // Reads the side's property from the model; with no model the default DeviceInfo comes back,
    // which PaintSpeakerPicture treats as no picture.
    if (auto* appModel = const_cast<Main*> (this)->GetModel())
        return HW::DeviceInfo::FromVar (appModel->GetProperty (side, {}));

    return {};
}

Windows::FirmwareUpdateWindow* Main::GetFirmwareUpdateWindow() const
{
    return static_cast<Windows::FirmwareUpdateWindow*> (firmwareUpdateWindow.getComponent());
}

Windows::FirmwareRecoveryWindow* Main::GetFirmwareRecoveryWindow() const
{
    return static_cast<Windows::FirmwareRecoveryWindow*> (firmwareRecoveryWindow.getComponent());
}

juce::Component* Main::FindWidget (const juce::String& id) const
{
    // Null before LoadLayout gives a builder, or when the layout holds no widget with that id.
    if (auto* panelBuilder = GetBuilder())
        return panelBuilder->FindComponent (id);

    return nullptr;
}

//==============================================================================
void Main::InitView()
{
    DDBG ("Initialising MainView");

    LoadLayout ("MainPanel.xml");

    auto* mainView = GetView();

    // With no view after loading, nothing below is set up.
    if (mainView == nullptr)
        return;

    mainView->addMouseListener (this, false);

    // Only direct ComboBox children are hooked, and with nested events on so their popups' clicks
    // reach this controller too.
    for (auto* child : mainView->getChildren())
        if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            child->addMouseListener (this, true);

    auto& menuEntries = deviceManager->GetSpeakerMenuItems();

    // Makes sure menu id 1 exists, as an empty device; an entry already there is kept.
    if (menuEntries.find (1) == menuEntries.end())
        menuEntries[1] = HW::DeviceInfo();

    if (auto* shared = SharedData::getInstance())
    {
        // The top bar gets its own owned view, pinned at 0,0 above the panel, and its widgets
        // dispatch through this controller.
        auto* topBarView = shared->CreateOwnedComponent ({});
        topBar->SetView (topBarView);
        topBarView->setVisible (true);
        mainView->addAndMakeVisible (topBarView);
        topBarView->toFront (false);
        topBarView->setTopLeftPosition (0, 0);
        AttachWidgets (*topBarView);
    }

    auto setMenuButton = [this] (const char* id, std::function<void (Plexa::LambdaButton*)> action)
    {
        // Only a LambdaButton can take the click action; a missing widget or one of another type
        // is logged and left inert.
        if (auto* button = dynamic_cast<Plexa::LambdaButton*> (FindWidget (id)))
            button->SetClickedFunction (std::move (action));
        else
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + id);
    };

    setMenuButton ("ComboButtonL", [this] (Plexa::LambdaButton* b) { ShowSpeakerSelectionPopupMenu (b, AppStateIds::CurrentDeviceL); });
    setMenuButton ("ComboButtonR", [this] (Plexa::LambdaButton* b) { ShowSpeakerSelectionPopupMenu (b, AppStateIds::CurrentDeviceR); });
    setMenuButton ("ComboButtonVoice", [this] (Plexa::LambdaButton* b) { ShowVoiceSelectionPopupMenu (b); });

    // The graph is sized from the view's width, so the layout must already be loaded.
    SetUpGraph();
    SetUpButtons();
    SetUpSliders();
    SetUpRemoteButtons();
    SetUpSpeakerPictures();

    if (auto* appModel = GetModel(); dynamic_cast<Models::AppState*> (appModel) != nullptr)
    {
        // Defaults when nothing is stored: link on, both delay locks off. These are written to the
        // model as wishes, not applied to speakers here.
        appModel->SetProperty (AppStateIds::WantLinkButtonOn, ReadFlagSetting (AppStateIds::LinkToggleState, "1"));
        appModel->SetProperty (AppStateIds::WantDelayLockL, ReadFlagSetting (AppStateIds::LockDelayL, "0"));
        appModel->SetProperty (AppStateIds::WantDelayLockR, ReadFlagSetting (AppStateIds::LockDelayR, "0"));
    }

    SetUpSubViews();
    SetUpMiniViewComponents();

    // Hidden last, after every set-up step has run.
    for (const auto* id : { "ResetSettingsL", "ResetSettingsR", "DebugButton", "SmoothingSlider" })
        if (auto* widget = FindWidget (id))
            widget->setVisible (false);
}

void Main::SetUpGraph()
{
    auto* mainView = GetView();
    auto* shared = SharedData::getInstance();

    auto graph = std::make_unique<Widgets::EQGraph>();
    graph->setComponentID ("EQGraph");
    // SharedData owns the graph; eqGraph is a raw pointer into it.
    eqGraph = static_cast<Widgets::EQGraph*> (shared->AddOwnedComponent (std::move (graph)));
    mainView->addAndMakeVisible (eqGraph);
    // 30 Hz to 20 kHz and a 12 dB range. The graph sits at y 145, the same y as the contour
    // sub-view in SetUpSubViews.
    eqGraph->SetFrequencyRange (30.0f, 20000.0f);
    eqGraph->SetDbRange (12);
    eqGraph->setBounds (0, 145, mainView->getWidth(), 335);

    if (auto* fonts = shared->GetFontCache())
    {
        const auto font = fonts->GetFont ("Fonts/Roboto-Regular.ttf").withHeight (12.0f);
        eqGraph->SetHandleFont (font);
        eqGraph->SetDbLabelFont (font);
        eqGraph->SetFrequencyLabelFont (font);
    }

    auto voice = std::make_unique<VoiceCurve>();
    voice->SetDeviceCode (137);
    voice->SetVoice (0);
    voice->SetSampleRate (96000.0f);
    voiceCurve = voice.get();

    auto responseL = std::make_unique<SmoothedResponseCurve>();
    auto responseR = std::make_unique<SmoothedResponseCurve>();
    // Both after curves keep the voice curve's pointer, so the voice curve must live as long as
    // they do; the graph ends up owning all five.
    auto afterL = std::make_unique<SmoothedAfterCurve> (voiceCurve);
    auto afterR = std::make_unique<SmoothedAfterCurve> (voiceCurve);

    for (auto* curve : std::initializer_list<SmoothedCurveBase*> { responseL.get(), responseR.get(), afterL.get(), afterR.get() })
        curve->SetSmoothing (thirdOctave);

    // Raw pointers are taken before ownership passes to the graph; they stay valid only while the
    // graph holds the curves.
    responseCurveL = responseL.get();
    responseCurveR = responseR.get();
    afterCurveL = afterL.get();
    afterCurveR = afterR.get();

    // The voice curve, id 0, is drawn at 2.0 and shown. Each measured curve is drawn at 1.5 and
    // starts hidden and disabled.
    eqGraph->AddCurve (0, voice.release());
    eqGraph->SetCurveColour (0, juce::Colour (voiceCurveColour));
    eqGraph->SetCurveThickness (0, 2.0f);
    eqGraph->SetCurveFilled (0, false);
    eqGraph->SetCurveHighlighted (0);

    // This order must match measuredCurves, because element i gets that entry's id and colour.
    std::unique_ptr<Widgets::EQGraph::CurveController> measured[] { std::move (responseL), std::move (responseR),
                                                                    std::move (afterL), std::move (afterR) };

    for (size_t i = 0; i < std::size (measuredCurves); ++i)
    {
        const auto id = measuredCurves[i].id;
        eqGraph->AddCurve (id, measured[i].release());
        eqGraph->SetCurveColour (id, juce::Colour (measuredCurves[i].colour));
        eqGraph->SetCurveThickness (id, 1.5f);
        eqGraph->SetCurveFilled (id, false);
        eqGraph->SetCurveHighlighted (id);
        eqGraph->SetCurveVisible (id, false);
        eqGraph->SetCurveEnabled (id, false);
    }
}

void Main::SetUpButtons()
{
    for (const auto* id : { "ContourButtonL", "ContourButtonR" })
    {
        if (auto* button = dynamic_cast<juce::Button*> (FindWidget (id)))
        {
            // The contour buttons latch on and off and show the on colour while latched.
            button->setClickingTogglesState (true);
            button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (contourButtonOnColour));
        }
        else
        {
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + id);
        }
    }

    for (const auto& curve : measuredCurves)
    {
        auto* button = dynamic_cast<juce::Button*> (FindWidget (curve.button));

        if (button == nullptr)
        {
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + curve.button);
            continue;
        }

        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (curve.colour));

        // GetBuilder is non-null here, since FindWidget just found a widget through it.
        auto painter = GetBuilder()->GetProperty (curve.button, "LambdaButtonTextPainter");

        if (painter.isValid())
            painter.setProperty ("BackgroundOnColor", juce::String::toHexString ((juce::int64) curve.colour).paddedLeft ('0', 8), nullptr);
    }
}

void Main::SetUpSliders()
{
    for (const auto* id : { "StandbySliderL", "StandbySliderR" })
    {
        auto* slider = dynamic_cast<juce::Slider*> (FindWidget (id));

        if (slider == nullptr)
        {
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + id);
            continue;
        }

        // Standby runs 0 to 120 in steps of 1 and starts at 60. It is set without notification, so
        // no value change is dispatched during set-up.
        slider->setRange (0.0, 120.0, 1.0);
        slider->setTextValueSuffix (" min");
        slider->setValue (60.0, juce::dontSendNotification);
        SetSliderLook (*slider);
    }

    for (const auto* id : { "DelaySliderL", "DelaySliderR" })
    {
        auto* slider = dynamic_cast<juce::Slider*> (FindWidget (id));

        if (slider == nullptr)
        {
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + id);
            continue;
        }

        // An interval of 0 makes the delay continuous from 0 to 10, shown with two decimals.
        slider->setRange (0.0, 10.0, 0.0);
        slider->setNumDecimalPlacesToDisplay (2);
        slider->setTextValueSuffix (" ms");
        slider->setValue (0.0, juce::dontSendNotification);
        SetSliderLook (*slider);
    }
}

void Main::SetUpRemoteButtons()
{
    for (int n = 1; n <= 4; ++n)
    {
        // The remote buttons report their mouse events here. Their labels let clicks fall through
        // to the button underneath.
        if (auto* button = FindWidget ("RemoteButton" + juce::String (n)))
            button->addMouseListener (this, false);
        else
            DDBG ("ERROR: MainPanel.xml lacks RemoteButton" + juce::String (n));

        if (auto* label = FindWidget ("RemoteLabel" + juce::String (n)))
            label->setInterceptsMouseClicks (false, false);
    }

    if (auto* first = dynamic_cast<juce::ImageButton*> (FindWidget ("RemoteButton1")))
    {
        // The lit image falls back from down to over to normal, so with only a normal image lit
        // and unlit look the same. If button 1 is missing or isn't an ImageButton, both images
        // stay empty.
        remoteOnImage = first->getDownImage();

        if (! remoteOnImage.isValid())
            remoteOnImage = first->getOverImage();

        if (! remoteOnImage.isValid())
            remoteOnImage = first->getNormalImage();

        remoteOffImage = first->getNormalImage();
    }
}

void Main::SetUpSpeakerPictures()
{
    // Without an image loader both maps stay empty, and every picture paints transparent.
    if (auto* loader = SharedData::getInstance()->GetImageLoader())
    {
        for (const auto& picture : speakerPictures)
        {
            leftSpeakerImages[picture.deviceCode] = loader->GetImage (picture.left);
            rightSpeakerImages[picture.deviceCode] = loader->GetImage (picture.right);
        }
    }

    for (const auto& [id, side] : { std::pair { "SpeakerImageL", AppStateIds::CurrentDeviceL },
                                    std::pair { "SpeakerImageR", AppStateIds::CurrentDeviceR } })
    {
        auto* button = dynamic_cast<Plexa::LambdaButton*> (FindWidget (id));

        if (button == nullptr)
        {
            DDBG (juce::String ("ERROR: MainPanel.xml lacks ") + id);
            continue;
        }

        // The picture buttons take no clicks. The paint lambda captures this, so the button must
        // not outlive the controller.
        button->setInterceptsMouseClicks (false, false);
        button->SetPaintFunction ([this, sideKey = side] (Plexa::LambdaButton* b, juce::Graphics& g)
                                  { PaintSpeakerPicture (g, *b, sideKey); });
        button->repaint();
    }
}

void Main::PaintSpeakerPicture (juce::Graphics& g, juce::Component& button, const juce::Identifier& side)
{
    const auto device = GetSideDevice (side);
    // The left map serves CurrentDeviceL; any other side id uses the right map.
    const auto& images = side == AppStateIds::CurrentDeviceL ? leftSpeakerImages : rightSpeakerImages;
    const auto found = images.find (device.deviceCode);

    // A picture is drawn only when the device is valid and its code has a valid image. Only this
    // path makes the button visible; the transparent path leaves its visibility as it was.
    if (device.IsValid() && found != images.end() && found->second.isValid())
    {
        g.drawImage (found->second, button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        button.setVisible (true);
        return;
    }

    g.fillAll (juce::Colours::transparentBlack);
}

void Main::SetUpSubViews()
{
    auto* mainView = GetView();
    auto* shared = SharedData::getInstance();

    // Sub-views are added hidden. The contour view goes at y 145 over the graph and the
    // calibration view at y 45.
    auto addHidden = [&] (Base& controller, int y)
    {
        auto* subView = shared->CreateOwnedComponent ({});
        controller.SetView (subView);
        mainView->addChildComponent (subView);
        subView->setTopLeftPosition (0, y);
    };

    addHidden (*contourController, 145);
    addHidden (*calibrationController, 45);
}

void Main::SetUpMiniViewComponents()
{
    auto* mainView = GetView();
    // A copy is taken because toFront reorders the parent's child list while the loop walks it.
    const auto children = mainView->getChildren();

    for (auto* child : children)
    {
        const auto id = child->getComponentID();

        if (! id.startsWith ("MiniView"))
            continue;

        DDBG ("Main: Setting up MiniView component: " + id);
        // Every MiniView widget is raised above the panel and starts hidden. The frame lets clicks
        // through, and the title reports mouse events here.
        child->toFront (false);
        child->setVisible (false);

        if (id == "MiniViewFrame")
            child->setInterceptsMouseClicks (false, false);
        else if (id == "MiniViewTopBarTitle")
            child->addMouseListener (this, false);
    }
}

} // namespace Corvane::Products::Calyra::Controllers
