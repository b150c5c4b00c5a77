#pragma once

#include "Calyra_ListenerSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra
{

namespace Controllers
{

/**
    The base of application widgets that carry a value of their own and report it to the view
    controllers as the framework's buttons, labels and combo boxes do.

    A subclass calls NotifyValueChanged with itself whenever the user changes its value; the
    controller base registers with every custom widget among its view's children and turns that
    call into its WidgetValueChanged. Message thread only.
*/
class CustomWidget : public juce::Component
{
public:
    /** Told about a custom widget's events; every callback has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Free for subclasses; nothing in the application sends it. */
        virtual void CustomWidgetFirstCallback() {}
        /** Free for subclasses; nothing in the application sends it. */
        virtual void CustomWidgetSecondCallback() {}
        /** The widget's value changed through the user. */
        virtual void CustomWidgetValueChanged (CustomWidget*) {}
    };

    CustomWidget() = default;
    ~CustomWidget() override = default;

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    virtual juce::var GetValue() = 0;
    virtual void SetValue (juce::var value) = 0;

    // Each walks the listeners from the last added to the first, skipping any removed meanwhile.
    virtual void NotifyFirstCallback();
    virtual void NotifySecondCallback();
    virtual void NotifyValueChanged (CustomWidget* widget);

private:
    // Not juce::ListenerList: GCC 12 flags its 7.0.5 iterator (-Wdangling-pointer); this walks
    // the same way, last added first, skipping a listener removed during the walk.
    ListenerSet<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomWidget)
};

} // namespace Controllers

namespace Widgets
{

/**
    A read-only text panel that shows the string form of the last value given to it. It never
    reports a value of its own: GetValue is void and SetValue does not notify.
*/
class MessageDump : public Controllers::CustomWidget
{
public:
    MessageDump() = default;
    ~MessageDump() override = default;

    juce::var GetValue() override;
    void SetValue (juce::var value) override;

    const juce::String& GetText() const noexcept   { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageDump)
};

} // namespace Widgets

} // namespace Corvane::Products::Calyra
