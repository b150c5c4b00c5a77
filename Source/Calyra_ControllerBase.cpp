/*
 * Connects a controller to one model and one view: SetModel moves its model registration, SetView
 * builds the panel through InitView and then registers with the panel's direct children, and every
 * widget callback funnels through Report into WidgetValueChanged. Widgets without a component ID
 * are never reported.
 */
#include "Calyra_ControllerBase.h"

#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra::Controllers
{

Base::Base() = default;

Base::~Base() = default;

void Base::SetModel (Models::Base* newModel)
{
    // Leaving the old model first keeps the controller registered with one model at most; passing
    // the current model removes and re-adds it.
    if (model != nullptr)
        model->RemoveListener (this);

    model = newModel;

    if (model != nullptr)
        model->AddListener (this);
}

void Base::SetView (juce::Component* newView)
{
    // Only debug builds stop here; otherwise a null view detaches the old widgets and leaves the
    // controller without a view.
    jassert (newView != nullptr);

    if (view != nullptr)
        DetachWidgets (*view);

    view = newView;

    if (view == nullptr)
        return;

    // InitView comes first because it normally loads the panel, and AttachWidgets only sees the
    // children that exist when it runs.
    InitView();
    AttachWidgets (*view);
}

void Base::LoadLayout (const juce::String& panelName)
{
    if (view == nullptr || panelName.isEmpty())
        return;

    // Without the shared-data singleton no builder can be made, and the branch below keeps the
    // current panel.
    auto* shared = SharedData::getInstanceWithoutCreating();
    auto newBuilder = shared != nullptr ? shared->CreatePanelBuilder (view, panelName) : nullptr;

    if (newBuilder == nullptr)
    {
        DDBG ("ERROR: Unable to load panel layout " + panelName + ", keeping the current panel");
        return;
    }

    // The old builder is deleted by this assignment, only once a replacement exists.
    builder = std::move (newBuilder);
    builder->SetImageLoader (shared->GetImageLoader());
    builder->Build();
}

void Base::AttachWidgets (juce::Component& component)
{
    // Only direct children are visited, so widgets nested in sub-components stay unattached. A
    // child matching several of the types below is registered once per match.
    for (int i = 0; i < component.getNumChildComponents(); ++i)
    {
        auto* child = component.getChildComponent (i);

        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // Removing before adding keeps a repeated AttachWidgets from registering twice.
            button->removeListener (this);
            button->addListener (this);
        }

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // Through the virtual slots, so a subclass's overrides hear them.
            slider->onDragStart = [this, slider] { SliderDragStarted (slider); };
            slider->onValueChange = [this, slider] { SliderValueChanged (slider); };
            slider->onDragEnd = [this, slider] { SliderDragEnded (slider); };
        }

        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->removeListener (this);
            label->addListener (this);
        }

        if (auto* comboBox = dynamic_cast<juce::ComboBox*> (child))
        {
            comboBox->removeListener (this);
            comboBox->addListener (this);
        }

        if (auto* dragButton = dynamic_cast<Plexa::DragButton*> (child))
            dragButton->AddListener (this);

        if (auto* widget = dynamic_cast<CustomWidget*> (child))
            widget->AddListener (this);
    }
}

void Base::DetachWidgets (juce::Component& component)
{
    for (int i = 0; i < component.getNumChildComponents(); ++i)
    {
        auto* child = component.getChildComponent (i);

        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->removeListener (this);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // The slots capture this, so a slider that outlives the controller would otherwise
            // call into a deleted object.
            slider->onDragStart = nullptr;
            slider->onValueChange = nullptr;
            slider->onDragEnd = nullptr;
        }

        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->removeListener (this);

        if (auto* comboBox = dynamic_cast<juce::ComboBox*> (child))
            comboBox->removeListener (this);

        if (auto* dragButton = dynamic_cast<Plexa::DragButton*> (child))
            dragButton->RemoveListener (this);

        if (auto* widget = dynamic_cast<CustomWidget*> (child))
            widget->RemoveListener (this);
    }
}

void Base::Report (juce::Component* widget, const juce::var& value)
{
    const auto id = widget->getComponentID();

    // An empty ID drops the event. Example: a combo box with ID "LFComboBox" and item 3 selected
    // arrives as WidgetValueChanged ("LFComboBox", box, 3).
    if (id.isEmpty())
        return;

    WidgetValueChanged (juce::Identifier (id), widget, value);
}

void Base::buttonClicked (juce::Button* button)
{
    Report (button, button->getToggleState());
}

void Base::SliderValueChanged (juce::Slider* slider)
{
    Report (slider, slider->getValue());
}

void Base::labelTextChanged (juce::Label* label)
{
    Report (label, label->getText());
}

void Base::comboBoxChanged (juce::ComboBox* comboBox)
{
    // Item id, not the index; JUCE gives 0 when no item is selected.
    Report (comboBox, comboBox->getSelectedId());
}

void Base::DragButtonValueChanged (Plexa::DragButton* dragButton)
{
    Report (dragButton, static_cast<double> (dragButton->GetValue()));
}

void Base::CustomWidgetValueChanged (CustomWidget* widget)
{
    Report (widget, widget->GetValue());
}

void Base::LogWidgetValue (const char* prefix, const juce::Identifier& widgetId, const juce::var& newValue)
{
    // The prefix is joined with no separator, so callers end it with their own space.
    DDBG (juce::String (prefix) + "aWidgetID: " + widgetId.toString() + " aNewValue: " + newValue.toString());
}

} // namespace Corvane::Products::Calyra::Controllers
