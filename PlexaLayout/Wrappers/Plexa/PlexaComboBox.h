#pragma once

#include "Wrappers/Base.h"

#include <memory>
#include <vector>

namespace Corvane::PlexaLayout::Wrappers::Plexa
{

/**
    "PlexaComboBox": a framework combo box drawn entirely by a look-and-feel of its own that reads
    the widget node whenever it draws: a background with selectively rounded corners, a free
    triangle arrow, popup texts and colours of its own, and SVG pictures in place of the text.
*/
class PlexaComboBox : public Base
{
public:
    /** Draws the box, its text box and its popup from the node's attributes at drawing time. */
    class ComboBoxLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ComboBoxLookAndFeel (juce::ComboBox* box, juce::ValueTree* widgetNode, ResourceManager* resourceManager);

        /** Reads every picture named in "ComboSVGOptions"; entry k belongs to item k, empty where
            a picture is missing or refused. */
        void LoadSvgOptions();
        juce::StringArray GetSvgOptionNames() const;
        juce::StringArray GetPopupCustomTexts() const;
        juce::String GetPopupText (const juce::String& itemText) const;
        juce::Font GetPopupFont (juce::ComboBox& box);
        const std::vector<std::unique_ptr<juce::DrawableComposite>>& GetPictures() const noexcept   { return pictures; }

        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;

    protected:
        /** The arrow in the box ("ArrowX", "ArrowY", "ArrowWidth", "ArrowHeight"): a filled
            triangle here; a look that builds on this one may draw it its own way. */
        virtual void DrawArrow (juce::Graphics& g, juce::Rectangle<float> arrowBox, juce::Colour colour);

    private:
        juce::var Get (const char* attribute) const   { return (*node)[attribute]; }
        juce::Font SizedFont (juce::Font font, juce::ComboBox& box) const;

        juce::ComboBox* comboBox;
        juce::ValueTree* node;
        ResourceManager* resourceManager;
        std::vector<std::unique_ptr<juce::DrawableComposite>> pictures;
    };

    PlexaComboBox (juce::ValueTree widgetNode, ResourceManager* resourceManager);
    ~PlexaComboBox() override;

    void valueTreePropertyChanged (juce::ValueTree& changedNode, const juce::Identifier& attribute) override;
    juce::Component* GetComponent() override   { return &comboBox; }
    juce::ComboBox* GetComboBox()               { return &comboBox; }
    ComboBoxLookAndFeel& GetLookAndFeel()       { return *lookAndFeel; }

    static PropertyComponents::Base* CreatePropertyComponent (const juce::ValueTree& widgetNode,
                                                              const juce::Identifier& attribute);

private:
    std::unique_ptr<ComboBoxLookAndFeel> lookAndFeel;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaComboBox)
};

} // namespace Corvane::PlexaLayout::Wrappers::Plexa
