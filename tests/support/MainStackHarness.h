#pragma once

// The application's objects as its start-up makes them (model, main view, main controller, main
// window), in the test process, on the resource pack built from Res/, with the real middleware
// and two simulated speakers in a fake device tree (a test may plug in more). Tests work the
// widgets as a user would and read the wire from the simulators. Needs a display (xvfb-run) and,
// for its speakers, the speaker_sim library; link calyra_app and speaker_sim and define
// CALYRA_TEST_PACK. A fixture that builds its own controllers uses the shell and the device side
// alone (device code 0, no Start).

#include "ControllerTestTiming.h"
#include "JuceTestSupport.h"
#include "SnapshotSupport.h"

#include "../Source/ProxyTestSupport.h"
#include "../Source/ShellTestSupport.h"

#include <Calyra_AppStateIds.h>
#include <Calyra_Application.h>
#include <Calyra_MainController.h>
#include <Calyra_MainView.h>
#include <SpeakerSim.h>

#include <memory>
#include <string>
#include <vector>

namespace calyra::testing
{

#ifdef CALYRA_TEST_OUTPUT_DIR
/** Where a main-stack suite leaves its PNGs (its build folder). */
inline const juce::File outputFolder { CALYRA_TEST_OUTPUT_DIR };
#endif

class MainStack
{
public:
    using Main = Corvane::Products::Calyra::Controllers::Main;
    using DeviceInfo = Corvane::HW::DeviceInfo;

    /** Two speakers of the device code ("SN-L" and "SN-R") at their family's supported firmware;
        device code 0 plays none (the model then stands in for the speakers). */
    explicit MainStack (int deviceCode = 137, const std::string& firmware = "")
    {
        env.SetResPath (juce::File (CALYRA_TEST_PACK));
        shared = env.Start();

        if (shared == nullptr || ! shared->IsInitialised() || ! tree.isValid())
            return;

        middleware = std::make_unique<proxy::RealMiddlewareOnFakeTree> (tree.roots());

        if (deviceCode != 0)
            PlugPair (deviceCode, "SN-L", "SN-R", firmware);
    }

    ~MainStack()
    {
        Stop();
        others.clear();
        left = nullptr;
        right = nullptr;
        middleware = nullptr;
    }

    /** Builds the application's objects in the order of its start-up, with short device waits. */
    bool Start()
    {
        if (shared == nullptr || middleware == nullptr || (left != nullptr && (! left->isRunning() || ! right->isRunning())))
            return false;

        using namespace Corvane::Products::Calyra;
        model = std::make_unique<Models::AppState>();
        view = shared->AddOwnedComponent (std::make_unique<Views::MainView>());

        const auto timing = calyra::testing::ShortControllerTiming();

        main = CalyraApplication::CreateMainController (*model, view, timing);
        window = CalyraApplication::CreateMainWindow ("Calyra under test", view);
        CalyraApplication::ConnectMainWindow (*main, *window);
        return true;
    }

    /** Takes the objects down in the order of the application's shutdown. */
    void Stop()
    {
        if (main == nullptr)
            return;

        Corvane::Products::Calyra::CalyraApplication::BeginShutdown (main.get(), model.get(), window);
        model = nullptr;
        main = nullptr;
    }

    /** A quit request as the application takes it (its window's close button): refused while a
        firmware job holds the quit block, otherwise the shutdown. True when the quit went ahead. */
    bool Quit()
    {
        if (main == nullptr || ! Corvane::Products::Calyra::CalyraApplication::AcceptQuitRequest (main.get()))
            return false;

        Stop();
        return true;
    }

    /** The speakers unplugged and two others of the device code plugged in, with the serial
        numbers given, at their family's supported firmware unless one is named. Between Stop and
        Start, this is what a fresh application finds. */
    void PlugPair (int deviceCode, const std::string& serialOfLeft, const std::string& serialOfRight,
                   const std::string& firmware = "")
    {
        left = nullptr;
        right = nullptr;
        serialL = serialOfLeft;
        serialR = serialOfRight;
        left = std::make_unique<calyra::sim::SpeakerSim> (deviceCode, serialL, tree);
        right = std::make_unique<calyra::sim::SpeakerSim> (deviceCode, serialR, tree);

        for (auto* speaker : { left.get(), right.get() })
            SetFirmware (*speaker, firmware.empty() ? SupportedFirmware (deviceCode) : firmware);
    }

    /** One more speaker of the device code plugged in beside the pair, at its family's supported
        firmware; it stays plugged in as long as the stack. */
    calyra::sim::SpeakerSim& PlugAnother (int deviceCode, const std::string& serial)
    {
        others.push_back (std::make_unique<calyra::sim::SpeakerSim> (deviceCode, serial, tree));
        SetFirmware (*others.back(), SupportedFirmware (deviceCode));
        return *others.back();
    }

    /** Both speakers listed by the device side. */
    bool WaitListed (int timeoutMs = 30000)
    {
        return PumpMessagesUntil ([this] { return Listed (serialL).IsValid() && Listed (serialR).IsValid(); }, timeoutMs);
    }

    DeviceInfo Listed (const std::string& serial) const
    {
        for (const auto& device : main->GetDeviceManager()->GetDeviceManagerBase()->GetConnectedDevices())
            if (device.serialNumber == serial)
                return device;

        return {};
    }

    /** Chooses the speaker in the side's speaker menu, as a click on the menu button would. */
    void Choose (const juce::Identifier& side, const std::string& serial)
    {
        PickMenuItemContaining ("SN: " + juce::String (serial));
        Click (side == Corvane::Products::Calyra::AppStateIds::CurrentDeviceL ? "ComboButtonL" : "ComboButtonR");
        main->pickMenuItem = nullptr;
    }

    /** The left speaker ("SN-L" unless plugged otherwise) and the right one ("SN-R") each
        chosen in its menu; true once both have identified. */
    bool ConnectBoth (int timeoutMs = 30000)
    {
        using Corvane::Products::Calyra::AppStateIds::CurrentDeviceL;
        using Corvane::Products::Calyra::AppStateIds::CurrentDeviceR;

        if (! WaitListed (timeoutMs))
            return false;

        Choose (CurrentDeviceL, serialL);
        Choose (CurrentDeviceR, serialR);

        return PumpMessagesUntil ([this]
        {
            return left->identifyCount() >= 1 && right->identifyCount() >= 1 && Side (CurrentDeviceL).IsValid()
                   && Side (CurrentDeviceR).IsValid();
        }, timeoutMs);
    }

    /** The next menu shown picks its first item whose text contains the text (0 when none). */
    void PickMenuItemContaining (const juce::String& text)
    {
        main->pickMenuItem = [text] (juce::Component*, const Corvane::Products::Calyra::PopupMenuRecord& root)
        {
            return FindItem (root, text);
        };
    }

    static int FindItem (const Corvane::Products::Calyra::PopupMenuRecord& node, const juce::String& text)
    {
        if (node.itemId != 0 && node.children.empty() && node.text.contains (text) && ! node.isSectionHeader)
            return node.itemId;

        for (const auto& child : node.children)
            if (const auto id = FindItem (*child, text))
                return id;

        return 0;
    }

    DeviceInfo Side (const juce::Identifier& side) const
    {
        return DeviceInfo::FromVar (model->GetProperty (side, {}));
    }

    /** A widget of the main panel, or of the top bar's panel. */
    template <typename Type = juce::Component>
    Type* Widget (const juce::String& id) const
    {
        if (auto* builder = main->GetBuilder())
            if (auto* found = dynamic_cast<Type*> (builder->FindComponent (id)))
                return found;

        if (auto* builder = main->GetTopBar()->GetBuilder())
            return dynamic_cast<Type*> (builder->FindComponent (id));

        return nullptr;
    }

    /** Clicks a button as the user would (its click, its toggle, its listeners). */
    bool Click (const juce::String& id)
    {
        auto* button = Widget<juce::Button> (id);

        if (button == nullptr)
            return false;

        button->triggerClick();
        DrainMessages (2000);
        return true;
    }

    /** Drags a slider to the value with a mouse down, a move and an up on its thumb. */
    bool DragSlider (const juce::String& id, double value)
    {
        auto* slider = Widget<juce::Slider> (id);

        if (slider == nullptr)
            return false;

        slider->mouseDown (MakeMouseEvent (*slider, ThumbPosition (*slider), juce::ModifierKeys::leftButtonModifier));
        slider->setValue (value, juce::sendNotificationSync);
        slider->mouseUp (MakeMouseEvent (*slider, ThumbPosition (*slider), juce::ModifierKeys::leftButtonModifier, true));
        DrainMessages (2000);
        return true;
    }

    /** The frames of a message id a speaker has received since its last clear. */
    static std::vector<calyra::sim::ReceivedMessage> Frames (const calyra::sim::SpeakerSim& speaker, std::uint16_t messageId)
    {
        std::vector<calyra::sim::ReceivedMessage> found;

        for (const auto& message : speaker.received())
            if (message.messageId == messageId)
                found.push_back (message);

        return found;
    }

    /** The reads (GET requests) of a message id a speaker has received since its last clear. */
    static std::size_t Reads (const calyra::sim::SpeakerSim& speaker, std::uint16_t replyId)
    {
        std::size_t reads = 0;

        for (const auto& message : Frames (speaker, corvane::shared::msg::Request::id))
        {
            corvane::shared::msg::Request request;
            corvane::shared::Deserializer reader { message.body.data(), message.body.size(), 0 };

            if (reader.Read (request).ok() && request.reply_id == replyId)
                ++reads;
        }

        return reads;
    }

    /** The settings records a speaker was written since its last clear (reads carry no body), in
        order; Message is the family's settings message. */
    template <typename Message>
    static std::vector<decltype (Message::settings)> SettingsWritten (const calyra::sim::SpeakerSim& speaker)
    {
        std::vector<decltype (Message::settings)> written;

        for (const auto& message : Frames (speaker, Message::id))
        {
            if (message.body.empty())
                continue;

            auto decoded = corvane::shared::MakeMessage<Message>();
            corvane::shared::Deserializer reader { message.body.data(), message.body.size(), 0 };

            if (reader.Read (*decoded).ok() && reader.index == message.body.size())
                written.push_back (decoded->settings);
        }

        return written;
    }

    /** The window's content as a PNG in the folder. */
    void Snapshot (const juce::File& folder, const juce::String& name) const
    {
        SavePng (folder, name, PaintComponent (*view));
    }

    static std::string SupportedFirmware (int deviceCode)
    {
        if (deviceCode == 191) return "1.1.1";
        if (deviceCode == 182) return "1.0.5";
        return "1.4.1";
    }

    /** The version ("1.4.1") the speaker reports; false when it cannot be set. */
    static bool SetFirmware (calyra::sim::SpeakerSim& speaker, const std::string& version)
    {
        const auto parts = juce::StringArray::fromTokens (juce::String (version), ".", "");
        auto identity = speaker.state<corvane::shared::msg::BoardIdentity>();

        if (identity == nullptr || parts.size() != 3)
            return false;

        identity->firmware_version = { static_cast<std::uint8_t> (parts[0].getIntValue()),
                                       static_cast<std::uint8_t> (parts[1].getIntValue()),
                                       static_cast<std::uint8_t> (parts[2].getIntValue()) };
        speaker.setState (*identity);
        return true;
    }

    ShellEnvironment env;
    calyra::sim::FakeDeviceTree tree;
    std::unique_ptr<proxy::RealMiddlewareOnFakeTree> middleware;
    std::unique_ptr<calyra::sim::SpeakerSim> left, right;
    std::vector<std::unique_ptr<calyra::sim::SpeakerSim>> others;
    std::string serialL { "SN-L" }, serialR { "SN-R" };
    Corvane::Products::Calyra::SharedData* shared = nullptr;
    std::unique_ptr<Corvane::Products::Calyra::Models::AppState> model;
    juce::Component* view = nullptr;
    std::unique_ptr<Main> main;
    std::unique_ptr<Corvane::Products::Calyra::CalyraApplication::MainWindow> window;

private:
    static juce::Point<float> ThumbPosition (juce::Slider& slider)
    {
        const auto position = static_cast<float> (slider.getPositionOfValue (slider.getValue()));
        return slider.isHorizontal() ? juce::Point<float> (position, slider.getHeight() * 0.5f)
                                     : juce::Point<float> (slider.getWidth() * 0.5f, position);
    }
};

} // namespace calyra::testing
