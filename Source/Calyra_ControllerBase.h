#pragma once

#include "Calyra_CustomWidget.h"
#include "Calyra_ModelBase.h"

#include <DragButton.h>
#include <Interface/Builder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra::Controllers
{

/**
    The base of every view controller: it builds its panel into a view, hears every widget of
    that view (buttons, sliders, labels, combo boxes, drag buttons, custom widgets) and funnels
    their events into WidgetValueChanged keyed by the widget's component ID, and listens to one
    model. Message thread only.

    A subclass implements InitView (normally LoadLayout plus widget set-up), RefreshView and
    WidgetValueChanged. Destruction deletes the panel's builder and its widgets but undoes no
    registration: a subclass whose model or attached widgets outlive it detaches itself first.
*/
class Base : public juce::Button::Listener,
             public juce::Label::Listener,
             public juce::ComboBox::Listener,
             public Plexa::DragButton::Listener,
             public CustomWidget::Listener,
             public Models::Base::Listener
{
public:
    Base();
    ~Base() override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    virtual void InitView() = 0;
    virtual void RefreshView() = 0;

    virtual Models::Base* GetModel()   { return model; }

    /** Moves the model listener from the old model (if any) to the new one (if any). */
    virtual void SetModel (Models::Base* newModel);

    /** Base's own: reports a slider with a component ID to WidgetValueChanged. */
    virtual void SliderValueChanged (juce::Slider* slider);
    virtual void SliderDragStarted (juce::Slider*) {}
    virtual void SliderDragEnded (juce::Slider*) {}

    /** Detaches the old view's widgets, then builds (InitView) and attaches the new one. */
    void SetView (juce::Component* newView);
    juce::Component* GetView() const noexcept   { return view; }

    /** Registers this controller with every direct child of the component; children already
        registered are not registered twice. Sliders report only to the last controller. */
    void AttachWidgets (juce::Component& component);
    void DetachWidgets (juce::Component& component);

    /** The builder of the panel last loaded, or null. */
    PlexaLayout::Interface::Builder* GetBuilder() const noexcept   { return builder.get(); }

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void DragButtonValueChanged (Plexa::DragButton* dragButton) override;
    void CustomWidgetValueChanged (CustomWidget* widget) override;

protected:
    virtual void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) = 0;

    /** Builds the named panel ("Panels/" + name) into the view, replacing the old panel. When the
        panel cannot be made the old one stays and the support log says why. */
    void LoadLayout (const juce::String& panelName);

    /** The support-log line every controller writes first in WidgetValueChanged. */
    static void LogWidgetValue (const char* prefix, const juce::Identifier& widgetId, const juce::var& newValue);

private:
    void Report (juce::Component* widget, const juce::var& value);

    juce::Component* view = nullptr;
    Models::Base* model = nullptr;
    std::unique_ptr<PlexaLayout::Interface::Builder> builder;

    JUCE_DECLARE_NON_COPYABLE (Base)
};

} // namespace Corvane::Products::Calyra::Controllers
