#pragma once

#include "Calyra_DeviceInfo.h"

#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra
{
namespace Models { class Base; }

namespace Widgets
{

/**
    The small popup that offers to put a newly connected speaker on the left or the right side.
    Built from its panel document; which connect buttons it offers follows the speakers the model
    already has. Its listener (the main controller) may delete it from Dismissed.
*/
class ModalConnectionComponent : public juce::Component,
                                 public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void ConnectToRight (const HW::DeviceInfo& device) = 0;
        virtual void ConnectToLeft (const HW::DeviceInfo& device) = 0;
        virtual void Dismissed() = 0;
    };

    ModalConnectionComponent (const HW::DeviceInfo& device, Models::Base& model, const juce::String& panelName);
    ~ModalConnectionComponent() override;

    /** A null listener or one already in the list is not added. */
    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    void buttonClicked (juce::Button* button) override;

    const HW::DeviceInfo& GetDevice() const noexcept   { return device; }

    /** The panel's builder, or null when the panel is missing. */
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    static constexpr const char* okButtonId = "OkButton";
    static constexpr const char* connectToRightId = "ConnectToRight";
    static constexpr const char* connectToLeftId = "ConnectToLeft";

private:
    void SetLabelText (const juce::String& id, const juce::String& text);
    void ShowSpeakerImage();
    void DecideButtons (Models::Base& model);
    void ShowButton (const juce::String& id, bool enabled);
    juce::Button* FindButton (const juce::String& id) const;

    std::unique_ptr<PlexaLayout::Interface::Builder> builder;
    HW::DeviceInfo device;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalConnectionComponent)
};

} // namespace Widgets
} // namespace Corvane::Products::Calyra
