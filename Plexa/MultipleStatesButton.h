#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/** A button that steps through a fixed list of states, each with its own eight drawables and an
    integer value, bound to a juce::Value. A click either steps to the next state or opens a pop-up
    that shows every state as a small button. The shown state follows the value only: a click
    writes the value, and the value's change switches the images. Message thread only. */
class MultipleStatesButton : public juce::Component,
                             private juce::Button::Listener,
                             private juce::Value::Listener
{
public:
    /** The eight drawables of a state, in the order of juce::DrawableButton::setImages: normal,
        over, down, disabled, normal-on, over-on, down-on, disabled-on (any may be null). */
    using Drawables = std::array<std::unique_ptr<juce::Drawable>, 8>;

    /** Told after every click, with the button. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void MultipleStatesButtonClicked (MultipleStatesButton* button) = 0;
    };

    class MenuItem;
    class PopupLookAndFeel;

    explicit MultipleStatesButton (const juce::String& name = {},
                                   juce::DrawableButton::ButtonStyle style = juce::DrawableButton::ImageFitted);
    ~MultipleStatesButton() override;

    /** Appends a state. Its value must not be -1: pop-up results carry value + 1, and 0 means
        "nothing chosen". */
    void AddState (int stateValue, Drawables drawables);

    int GetNumStates() const noexcept     { return static_cast<int> (states.size()); }
    int GetStateIndex() const noexcept    { return stateIndex; }

    /** Writes the next state's value (wrapping to the first) into the value. */
    void SelectNextState();

    /** Gives the inner button the drawables of the shown state, when there is one. */
    void UpdateImages();

    /** Opens the pop-up with one entry per state; choosing one writes its value. Does not wait. */
    void ShowPopup();

    /** Screen rectangles of a column of entries below or above the button, with spacing s. */
    juce::Rectangle<int> GetAreaBelow (int spacing) const;
    juce::Rectangle<int> GetAreaAbove (int spacing) const;

    /** The pop-up's target area for the button's screen rectangle: with placement 1 and room for
        the column below inside the user area, stretched up to its top (so the menu only fits
        below); with placement 2 and room above, stretched down to its bottom. Otherwise the
        framework places the menu around the button. */
    static juce::Rectangle<int> PopupTargetArea (juce::Rectangle<int> screenBounds, int numStates,
                                                 int placement, juce::Rectangle<int> userArea);

    juce::Value& GetValue() noexcept                 { return value; }
    juce::DrawableButton& GetButton() noexcept       { return button; }

    void SetShowsPopup (bool shouldShow) noexcept    { showsPopup = shouldShow; }
    bool GetShowsPopup() const noexcept              { return showsPopup; }

    /** 1: pop-up below the button, 2: above it, anything else: the framework's placement. */
    void SetPopupPlacement (int placement) noexcept  { popupPlacement = placement; }
    int GetPopupPlacement() const noexcept           { return popupPlacement; }

    void AddListener (Listener* listener)            { listeners.addIfNotAlreadyThere (listener); }
    void RemoveListener (Listener* listener)         { listeners.removeFirstMatchingValue (listener); }

    void resized() override;

private:
    struct StateItem
    {
        int value = 0;
        Drawables drawables;
    };

    void buttonClicked (juce::Button* clicked) override;
    void valueChanged (juce::Value& changed) override;

    static juce::Rectangle<int> AreaBelow (juce::Rectangle<int> screenBounds, int numStates, int spacing);
    static juce::Rectangle<int> AreaAbove (juce::Rectangle<int> screenBounds, int numStates, int spacing);

    std::vector<StateItem> states;
    int stateIndex = 0;
    juce::Value value;
    juce::DrawableButton button;
    bool showsPopup = false;
    int popupPlacement = 0;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultipleStatesButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleStatesButton)
};

/** One pop-up entry: a small button with one state's drawables and the owner's button style.
    Clicking it chooses the entry, which closes the menu with the entry's result. */
class MultipleStatesButton::MenuItem : public juce::PopupMenu::CustomComponent,
                                       private juce::Button::Listener
{
public:
    MenuItem (const MultipleStatesButton& owner, const Drawables& drawables);
    ~MenuItem() override;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void resized() override;

    juce::DrawableButton& GetButton() noexcept   { return button; }

private:
    void buttonClicked (juce::Button*) override   { triggerMenuItem(); }

    juce::DrawableButton button;
    int margin = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuItem)
};

/** The pop-up's look: a dark rounded panel of icons with a drop shadow. One instance for the
    whole program, made on the first pop-up and deleted when the framework shuts down. */
class MultipleStatesButton::PopupLookAndFeel : public juce::LookAndFeel_V2,
                                               public juce::DeletedAtShutdown
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xfe252422;

    PopupLookAndFeel();
    ~PopupLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    int getMenuWindowFlags() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (PopupLookAndFeel)
};

} // namespace Corvane::Plexa
