/*
 * Builds the connection popup from its panel document through the shared data's builder, fills its
 * labels and speaker image from the device, and chooses which connect buttons to reveal from the
 * left and right devices the model already holds. Clicks arrive in buttonClicked, which calls
 * ConnectToRight or ConnectToLeft on every listener with a copy of the device and then Dismissed;
 * the OK button only dismisses. The constructor and destructor walk the same button list, so
 * listener registration stays paired. When no panel can be built, nothing is filled or wired and
 * FindButton returns null for every id.
 */
#include "Calyra_ModalConnectionComponent.h"

#include "Calyra_AppStateIds.h"
#include "Calyra_ModelBase.h"
#include "Calyra_SharedData.h"
#include "Calyra_SpeakerModels.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Widgets
{

namespace
{
// Both image states get the same path, so the speaker picture does not change with the button
// state.
const juce::Identifier buttonOffPath { "ButtonOffPath" };
const juce::Identifier buttonOnPath { "ButtonOnPath" };

// The one list the constructor registers on and the destructor unregisters from; a button added
// here is wired both ways.
const char* const buttonIds[] = { ModalConnectionComponent::okButtonId,
                                  ModalConnectionComponent::connectToRightId,
                                  ModalConnectionComponent::connectToLeftId };
} // namespace

ModalConnectionComponent::ModalConnectionComponent (const HW::DeviceInfo& newDevice, Models::Base& model,
                                                    const juce::String& panelName)
    : device (newDevice)
{
    // Without a shared data instance the builder stays null and the early return below applies.
    if (auto* shared = SharedData::getInstance())
        builder = shared->CreatePanelBuilder (this, panelName);

    if (builder == nullptr)
    {
        DDBG ("ModalConnectionComponent: ERROR: no panel " + panelName);
        return;
    }

    // The builder can only be non-null if the instance existed above, so this second getInstance
    // call has an object to use.
    builder->SetImageLoader (SharedData::getInstance()->GetImageLoader());
    builder->Build();

    // Each id must match a label in the panel; a missing one is logged and the rest are still
    // filled.
    SetLabelText ("DeviceID", GetSpeakerModelName (device.deviceCode));
    SetLabelText ("SerialNumber", juce::String::fromUTF8 (device.serialNumber.c_str()));
    SetLabelText ("fwVersion", device.fwVersion.text);
    ShowSpeakerImage();

    // Listeners are added after Build, because FindButton can only find buttons the builder has
    // created.
    for (const auto* id : buttonIds)
        if (auto* button = FindButton (id))
            button->addListener (this);

    // Buttons stay as the panel built them unless DecideButtons reveals them.
    DecideButtons (model);
}

ModalConnectionComponent::~ModalConnectionComponent()
{
    for (const auto* id : buttonIds)
        if (auto* button = FindButton (id))
            button->removeListener (this);

    // The button listeners are removed before the builder is reset, because FindButton reaches the
    // buttons through the builder.
    listeners.clear();
    builder = nullptr;
}

juce::Button* ModalConnectionComponent::FindButton (const juce::String& id) const
{
    // Null when there is no builder, no component with that id, or a component that is not a
    // Button.
    return builder != nullptr ? builder->FindComponentAs<juce::Button> (id) : nullptr;
}

void ModalConnectionComponent::SetLabelText (const juce::String& id, const juce::String& text)
{
    // Reaches the builder without a null check; only the constructor calls this, after it has
    // checked the builder.
    if (auto* label = builder->FindComponentAs<juce::Label> (id))
        label->setText (text, juce::dontSendNotification);
    else
        DDBG ("ModalConnectionComponent: ERROR: the panel has no label " + id);
}

void ModalConnectionComponent::ShowSpeakerImage()
{
    auto tree = builder->GetTree ("SpeakerImage");

    // An invalid tree means the panel has no node with that id.
    if (! tree.isValid())
    {
        DDBG ("ModalConnectionComponent: ERROR: the panel has no widget SpeakerImage");
        return;
    }

    const auto path = GetSpeakerImagePath (device);
    // Written into the widget's node, not onto a component.
    tree.setProperty (buttonOffPath, path, nullptr);
    tree.setProperty (buttonOnPath, path, nullptr);
}

void ModalConnectionComponent::ShowButton (const juce::String& id, bool enabled)
{
    if (auto* button = FindButton (id))
    {
        button->setVisible (true);
        // Visible but disabled shows the side as taken without letting it be chosen.
        button->setEnabled (enabled);
    }
    else
    {
        DDBG ("ModalConnectionComponent: ERROR: the panel has no button " + id);
    }
}

// Trace: left holds the same model with another serial, so Right is enabled, Left shown disabled,
// OK shown; left holds another model or the same serial, so nothing is revealed; nothing placed,
// so both sides and OK are enabled. Left is checked first, so when both sides are valid the right
// device is never consulted.
void ModalConnectionComponent::DecideButtons (Models::Base& model)
{
    // An absent property reads as the empty var passed as default.
    const auto left = HW::DeviceInfo::FromVar (model.GetProperty (AppStateIds::CurrentDeviceL, {}));
    const auto right = HW::DeviceInfo::FromVar (model.GetProperty (AppStateIds::CurrentDeviceR, {}));

    // Only a second speaker of the model already placed is offered the other side.
    const auto offersOtherSide = [this] (const HW::DeviceInfo& placed)
    {
        return placed.deviceCode == device.deviceCode && placed.serialNumber != device.serialNumber;
    };

    if (left.IsValid())
    {
        if (! offersOtherSide (left))
            return;

        ShowButton (connectToRightId, true);
        ShowButton (connectToLeftId, false);
    }
    else if (right.IsValid())
    {
        if (! offersOtherSide (right))
            return;

        ShowButton (connectToRightId, false);
        ShowButton (connectToLeftId, true);
    }
    else
    {
        ShowButton (connectToRightId, true);
        ShowButton (connectToLeftId, true);
    }

    ShowButton (okButtonId, true);
}

void ModalConnectionComponent::AddListener (Listener* listener)
{
    // JUCE's ListenerList adds a listener only if it is not already in the list.
    if (listener != nullptr)
        listeners.add (listener);
}

void ModalConnectionComponent::RemoveListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void ModalConnectionComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // A listener may delete this popup (the main controller does from Dismissed): the walk stops
    // as soon as it is gone, and nothing of it is touched afterwards.
    const juce::Component::BailOutChecker checker (this);
    // The id is read before any listener runs, while the button is still sure to exist.
    const auto id = button->getComponentID();
    // A copy, so listeners still get the device if the popup is deleted during the walk.
    const auto chosen = device;

    // Clicking ConnectToLeft calls ConnectToLeft on each listener, then Dismissed if the popup
    // survived; an unknown id returns without Dismissed.
    if (id == connectToRightId)
        listeners.callChecked (checker, [&] (Listener& l) { l.ConnectToRight (chosen); });
    else if (id == connectToLeftId)
        listeners.callChecked (checker, [&] (Listener& l) { l.ConnectToLeft (chosen); });
    else if (id != okButtonId)
        return;

    // A connect handler that deleted the popup stops Dismissed from being sent.
    if (checker.shouldBailOut())
        return;

    listeners.callChecked (checker, [] (Listener& l) { l.Dismissed(); });
}

} // namespace Corvane::Products::Calyra::Widgets
