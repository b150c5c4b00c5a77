#pragma once

#include <LambdaButton.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra::LookAndFeel
{

/**
    The application's look for every framework widget: the dark colour scheme, the Roboto fonts of
    the resource pack, and its own combo boxes, popup menus, tooltips, linear sliders, tabs and
    document-window title bars; everything else is the V4 dark look. One instance per process:
    the main view makes it the default look-and-feel, the message boxes set it on themselves, and
    the framework deletes it at shutdown. Message thread only.
*/
class CalyraLookAndFeel : public juce::LookAndFeel_V4,
                          public juce::DeletedAtShutdown
{
public:
    CalyraLookAndFeel();
    ~CalyraLookAndFeel() override;

    JUCE_DECLARE_SINGLETON (CalyraLookAndFeel, false)

    //==============================================================================
    juce::Path getTickShape (float height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                             bool isMouseDown) override;

    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    //==============================================================================
    /** The title-bar close button's paint function: a cross that inverts while held down. */
    static void PaintCloseButton (Plexa::LambdaButton* button, juce::Graphics& g);

    /** Where the combo box's chevron goes: a 10 by 10 box near the right edge, centred vertically. */
    static juce::Rectangle<float> ComboArrowBox (int width, int height) noexcept;

    /** The fonts, as the pack's font files measured in points (the default font when there is no pack). */
    const juce::Font& GetRegularFont() const noexcept        { return regularFont; }
    const juce::Font& GetMediumFont() const noexcept         { return mediumFont; }
    const juce::Font& GetRegularLargeFont() const noexcept   { return regularLargeFont; }

    /** The target of the most recent popup menu; null once that component is gone. */
    juce::Component* GetMenuTargetComponent() const noexcept  { return menuTargetComponent.getComponent(); }

    static constexpr int tabButtonWidth = 318;
    static constexpr juce::uint32 tickedTextColour = 0xffffba00;

private:
    juce::TextLayout LayoutTooltipText (const juce::String& text, juce::Colour colour) const;

    juce::Colour sliderThumbColour { 0xffffffffu };
    juce::Colour accentColour { 0xfff26522u };
    juce::Colour sliderBackgroundColour { 0xff323232u };
    juce::Font regularFont, mediumFont, regularLargeFont;
    // Popup menus outlive nothing they point at: a target deleted while its menu is open reads as none.
    juce::Component::SafePointer<juce::Component> menuTargetComponent;
    int tabWidth = tabButtonWidth;
    juce::Colour frontTabColour { 0xff1b1b1bu };
    juce::Colour otherTabColour { 0xff323232u };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalyraLookAndFeel)
};

} // namespace Corvane::Products::Calyra::LookAndFeel
