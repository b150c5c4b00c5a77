/*
 * Shows one of several image sets on an inner DrawableButton and keeps which set is shown in step
 * with a juce::Value. A click on the inner button does one of two things. It either writes the
 * next state's value, or it opens an asynchronous pop-up whose custom entries are small buttons,
 * one per state. Choosing an entry writes that state's value. Only valueChanged moves stateIndex
 * and refreshes the images, so every path ends in a write to the value. The pop-up's placement
 * comes from the button's screen rectangle and its display's user area, and one shared
 * look-and-feel object draws it.
 */
#include "MultipleStatesButton.h"

namespace Corvane::Plexa
{

//==============================================================================
MultipleStatesButton::MultipleStatesButton (const juce::String& name, juce::DrawableButton::ButtonStyle style)
    : juce::Component (name), button (name, style)
{
    addAndMakeVisible (button);
    button.addListener (this);
    // juce::Value tells its listeners on a later message, so the images change after a write, not
    // during it.
    value.addListener (this);
}

MultipleStatesButton::~MultipleStatesButton()
{
    value.removeListener (this);
    button.removeListener (this);
}

void MultipleStatesButton::AddState (int stateValue, Drawables drawables)
{
    jassert (stateValue != -1);
    // Adding a state leaves stateIndex and the images alone; they change only when the value next
    // changes or UpdateImages is called.
    states.push_back ({ stateValue, std::move (drawables) });
}

void MultipleStatesButton::SelectNextState()
{
    if (states.empty())
        return;

    // With 3 states, index 2 wraps to 0 and index 0 goes to 1. If the next state's value equals
    // the current one, the value does not change and no listener is told.
    const auto next = stateIndex + 1 < GetNumStates() ? stateIndex + 1 : 0;
    value = states[static_cast<size_t> (next)].value;
}

void MultipleStatesButton::UpdateImages()
{
    // Guards against an empty list, where stateIndex 0 names no state; the images then stay as
    // they were.
    if (! juce::isPositiveAndBelow (stateIndex, GetNumStates()))
        return;

    const auto& d = states[static_cast<size_t> (stateIndex)].drawables;
    // The drawables stay owned by the state; setImages gets raw pointers in the order normal,
    // over, down, disabled, then the four on-state images.
    button.setImages (d[0].get(), d[1].get(), d[2].get(), d[3].get(),
                      d[4].get(), d[5].get(), d[6].get(), d[7].get());
}

void MultipleStatesButton::resized()
{
    button.setBounds (getLocalBounds());
}

void MultipleStatesButton::buttonClicked (juce::Button* clicked)
{
    if (clicked != &button)
        return;

    // Listeners are told right after this, so with the pop-up they run before any choice has been
    // made.
    if (showsPopup)
        ShowPopup();
    else
        SelectNextState();

    // Last added first, so a listener may remove itself while being told.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->MultipleStatesButtonClicked (this);
}

void MultipleStatesButton::valueChanged (juce::Value& changed)
{
    if (! changed.refersToSameSourceAs (value))
        return;

    // A value no state has keeps the shown state; with equal values the last state wins.
    const auto wanted = static_cast<int> (value.getValue());

    // Searching from the end makes the last match win: values 5, 7, 5 with 5 wanted give
    // stateIndex 2.
    for (int i = GetNumStates(); --i >= 0;)
    {
        if (states[static_cast<size_t> (i)].value == wanted)
        {
            stateIndex = i;
            break;
        }
    }

    UpdateImages();
}

//==============================================================================
juce::Rectangle<int> MultipleStatesButton::AreaBelow (juce::Rectangle<int> b, int n, int s)
{
    // Example: b (100, 200, 40, 20), n 3 and s 1 give (99, 221, 40, 66), starting one spacing
    // below the button's bottom.
    return { b.getX() - s, b.getY() + b.getHeight() + s, b.getWidth(), (b.getHeight() + 2) * n };
}

juce::Rectangle<int> MultipleStatesButton::AreaAbove (juce::Rectangle<int> b, int n, int s)
{
    // With the same b, n and s this gives (99, 133, 40, 66), ending at 199, one spacing above the
    // button's top.
    return { b.getX() - s, b.getY() - (2 * s + b.getHeight()) * n - s, b.getWidth(), (b.getHeight() + 2 * s) * n };
}

juce::Rectangle<int> MultipleStatesButton::GetAreaBelow (int spacing) const
{
    return AreaBelow (getScreenBounds(), GetNumStates(), spacing);
}

juce::Rectangle<int> MultipleStatesButton::GetAreaAbove (int spacing) const
{
    return AreaAbove (getScreenBounds(), GetNumStates(), spacing);
}

juce::Rectangle<int> MultipleStatesButton::PopupTargetArea (juce::Rectangle<int> b, int n, int placement,
                                                            juce::Rectangle<int> userArea)
{
    // Grown by 2 in width and height, the same as a MenuItem's size with its margin of 1.
    const juce::Rectangle<int> area (b.getX() - 3, b.getY() - 1, b.getWidth() + 2, b.getHeight() + 2);

    // Example: b (100, 200, 40, 20), n 3 and user area (0, 0, 1920, 1080). The column below fits,
    // so the target becomes (97, 0, 42, 221), and the menu has room only below it.
    if (placement == 1 && userArea.contains (AreaBelow (b, n, 1)))
        return area.withTop (userArea.getY());

    if (placement == 2 && userArea.contains (AreaAbove (b, n, 1)))
        return area.withBottom (userArea.getBottom());

    return area;
}

void MultipleStatesButton::ShowPopup()
{
    if (states.empty())
        return;

    juce::PopupMenu menu;
    // The look is the shared singleton; getInstance creates it on first use.
    menu.setLookAndFeel (PopupLookAndFeel::getInstance());

    for (const auto& state : states)
        menu.addCustomItem (state.value + 1, std::make_unique<MenuItem> (*this, state.drawables));

    const auto screenBounds = getScreenBounds();
    // Falls back to the user areas of all displays when no display holds the button.
    auto userArea = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        userArea = display->userArea;

    // Entry height and minimum width follow the button, so each entry is the button's size.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (PopupTargetArea (screenBounds, GetNumStates(), popupPlacement, userArea))
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());

    // The menu may outlive the button: write the choice only while the button is there.
    menu.showMenuAsync (options, [safeThis = juce::WeakReference<MultipleStatesButton> (this)] (int result)
    {
        // result - 1 undoes the id offset; 0 means the menu closed without a choice.
        if (result != 0 && safeThis != nullptr)
            safeThis->value = result - 1;
    });
}

//==============================================================================
MultipleStatesButton::MenuItem::MenuItem (const MultipleStatesButton& owner, const Drawables& d)
    : juce::PopupMenu::CustomComponent (false),
      button (owner.getName(), owner.button.getStyle())
{
    button.setImages (d[0].get(), d[1].get(), d[2].get(), d[3].get(),
                      d[4].get(), d[5].get(), d[6].get(), d[7].get());
    button.setWantsKeyboardFocus (false);
    button.addListener (this);
    addAndMakeVisible (button);
    // With margin 1, an owner of 40x20 gives an entry of 42x22.
    setSize (owner.getWidth() + 2 * margin, owner.getHeight() + 2 * margin);
}

MultipleStatesButton::MenuItem::~MenuItem()
{
    button.removeListener (this);
}

void MultipleStatesButton::MenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Reports the size set in the constructor, so the menu lays the entry out at that size.
    idealWidth = getWidth();
    idealHeight = getHeight();
}

void MultipleStatesButton::MenuItem::resized()
{
    const auto w = juce::jmax (0, getWidth() - 2 * margin);
    const auto h = juce::jmax (0, getHeight() - 2 * margin);
    // Centres the button inside the margin; jmax keeps the size from going negative on a tiny
    // entry.
    button.setBounds (getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h);
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (MultipleStatesButton::PopupLookAndFeel)

MultipleStatesButton::PopupLookAndFeel::PopupLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (backgroundArgb));
}

MultipleStatesButton::PopupLookAndFeel::~PopupLookAndFeel()
{
    // Clears the singleton pointer, so a later getInstance builds a new object rather than
    // returning this deleted one.
    clearSingletonInstance();
}

void MultipleStatesButton::PopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    // The half-pixel inset puts the 1-pixel outline on whole pixels, and the width and height are
    // shrunk by 1 to keep it inside the window.
    const juce::Rectangle<float> area (0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)),
                                       static_cast<float> (juce::jmax (0, height - 1)));
    g.setColour (background);
    g.fillRoundedRectangle (area, 5.0f);
    // The outline is the background colour at half alpha.
    g.setColour (background.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

void MultipleStatesButton::PopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                bool, bool, bool, bool, bool,
                                                                const juce::String&, const juce::String&,
                                                                const juce::Drawable* icon, const juce::Colour*)
{
    // Only the icon is drawn; text, tick and highlight are ignored, and custom entries paint
    // themselves as components.
    if (icon != nullptr)
        icon->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

int MultipleStatesButton::PopupLookAndFeel::getMenuWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow;
}

} // namespace Corvane::Plexa
