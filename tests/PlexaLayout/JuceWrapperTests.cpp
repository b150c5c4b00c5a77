/*
 * Checks the JUCE widget wrappers: each test builds one node through the OneNode helper and checks
 * the JUCE widget, the defaults written back into the node, and what later property changes on the
 * live node do. Values are often set as text, malformed ones included, to show the wrappers parse
 * and limit them or keep the current setting rather than pass them through. Image files are
 * written into the helper's scratch folder before Build so their paths resolve when the wrapper
 * loads them.
 */
#include "Interface/Builder.h"
#include "Identifiers.h"
#include "JuceTestSupport.h"
#include "OneNodePanel.h"
#include "ValueForms.h"
#include "Wrappers/Juce/ComboBox.h"
#include "Wrappers/Juce/HyperlinkButton.h"
#include "Wrappers/Juce/ImageButton.h"
#include "Wrappers/Juce/ImageComponent.h"
#include "Wrappers/Juce/Label.h"
#include "Wrappers/Juce/Slider.h"

#include <gtest/gtest.h>

using Corvane::PlexaLayout::Interface::Builder;
using calyra::testing::MakeMouseEvent;
using calyra::testing::OneNode;
using calyra::testing::ScratchFolder;

namespace Ids = Corvane::PlexaLayout::Identifiers;

namespace
{

// Copies each property of the node into a set keyed by name, so defaults can be looked up
// regardless of the order they were added in.
juce::NamedValueSet Attributes (const juce::ValueTree& node)
{
    juce::NamedValueSet set;

    for (int i = 0; i < node.getNumProperties(); ++i)
        set.set (node.getPropertyName (i), node[node.getPropertyName (i)]);

    return set;
}
} // namespace

TEST (JuceWrappers, NodesWithoutAttributesGainTheirDefaults)
{
    // A node type and every attribute a bare node of it should gain, with its value.
    struct Case
    {
        const char* type;
        std::vector<std::pair<const char*, juce::var>> defaults;
    };

    const std::vector<Case> cases = {
        { "ToggleButton", { { "ButtonToggleState", false }, { "ButtonTextLabel", "Insert text" } } },
        { "TextButton", { { "ButtonText", "Insert text" } } },
        { "HyperlinkButton", { { "LinkText", "Some Text" }, { "LinkURL", "" }, { "TextColor", "cc1111ee" },
                               { "TextJustification", 8 }, { "TextFont", "" }, { "TextFontSize", 12 },
                               { "ResizeFontIfNeeded", true } } },
        { "ImageButton", { { "EnableRightClick", 0 }, { "ButtonNormalImage", "" }, { "ButtonOverImage", "" },
                           { "ButtonDownImage", "" }, { "ButtonClickingToggleState", 1 }, { "RadioGroupId", 0 },
                           { "RadioGroupValue", 0 }, { "TriggerMode", false }, { "AlphaThreshold", 0.3 } } },
        { "ImageComponent", { { "ImagePath", "" }, { "DrawingMode", 0 } } },
        { "Slider", { { "SliderStyle", 0 }, { "SliderTextBoxStyle", 0 } } },
        { "Label", { { "LabelText", "Insert text" }, { "LabelTextJustification", 0 }, { "LabelFont", "" },
                     { "LabelFontSize", 12 }, { "LabelFontKerning", 0 }, { "LabelTextColor", "ffffffff" },
                     { "LabelBackgroundColor", "0" }, { "EditorTextColor", "ffffffff" },
                     { "EditorHighlightedTextColor", "ff000000" }, { "EditorHighlightColor", "ffffffff" },
                     { "EditorBackgroundColor", "0" }, { "EditorCaretColor", "ffffffff" },
                     { "EditorOutlineColor", "0" } } },
        { "ComboBox", { { "ComboOptions", "none" }, { "LabelTextJustification", 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // A node with no attributes at all, not even an Id or a position.
        OneNode one (juce::ValueTree (c.type));
        one.Build();

        const auto attributes = Attributes (one.Node());
        // Equal counts mean the wrapper adds these attributes and no others.
        EXPECT_EQ (attributes.size(), static_cast<int> (c.defaults.size()));

        for (const auto& [name, value] : c.defaults)
        {
            EXPECT_TRUE (attributes.contains (name)) << name;
            // Compared as text, so a number or bool given here matches a stored value whose text
            // form is the same.
            EXPECT_EQ (attributes[name].toString(), value.toString()) << name;
        }
    }
}

TEST (JuceWrappers, ToggleAndLabelDefaultsShowOnTheWidgets)
{
    OneNode toggleNode (juce::ValueTree ("ToggleButton"));
    toggleNode.Build();
    auto& toggle = toggleNode.Widget<juce::ToggleButton>();
    EXPECT_EQ (toggle.getButtonText(), "Insert text");
    EXPECT_FALSE (toggle.getToggleState());

    // A live change ticks it without a click notification.
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override   { ++count; }
        void buttonStateChanged (juce::Button*) override {}
        int count = 0;
    } clicks;

    toggle.addListener (&clicks);
    // The text 'true' is taken as a set toggle and applied at once from the live node.
    toggleNode.Node().setProperty (Ids::ButtonToggleState, "true", nullptr);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks.count, 0);
    // Removed before the test ends because clicks is destroyed before the button, which would
    // otherwise keep its address.
    toggle.removeListener (&clicks);

    OneNode labelNode (juce::ValueTree ("Label"));
    labelNode.Build();
    auto& label = labelNode.Widget<juce::Label>();
    EXPECT_EQ (label.getText(), "Insert text");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
    // The default '0' background gives fully transparent black.
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_NEAR (label.getFont().getHeightInPoints(), 12.0f, 0.01f);
}

TEST (JuceWrappers, LabelFontColoursAndJustification)
{
    OneNode one (juce::ValueTree ("Label"));
    one.Build();
    auto& label = one.Widget<juce::Label>();
    auto node = one.Node();

    node.setProperty (Ids::LabelFontSize, "20", nullptr);
    node.setProperty (Ids::LabelFontKerning, "0.1", nullptr);
    // The text values are parsed as numbers: 20 points and a kerning factor of 0.1.
    EXPECT_NEAR (label.getFont().getHeightInPoints(), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ (label.getFont().getExtraKerningFactor(), 0.1f);

    // A change of any one of the three rebuilds the whole font.
    node.setProperty (Ids::LabelFontSize, "16", nullptr);
    EXPECT_FLOAT_EQ (label.getFont().getExtraKerningFactor(), 0.1f);
    EXPECT_NEAR (label.getFont().getHeightInPoints(), 16.0f, 0.01f);

    // Sizes no font can have are limited, never handed to the framework.
    for (const auto* size : { "-5", "nan", "inf", "1e300", "abc" })
    {
        node.setProperty (Ids::LabelFontSize, size, nullptr);
        const auto points = label.getFont().getHeightInPoints();
        // Each bad size must come out finite and at most one point over the limit.
        EXPECT_TRUE (std::isfinite (points) && points <= Corvane::PlexaLayout::ValueForms::maxFontSize + 1.0f) << size;
    }

    // One attribute sets both the plain and the focused outline colour of the editor.
    node.setProperty (Ids::EditorOutlineColor, "ff00ff00", nullptr);
    EXPECT_EQ (label.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (label.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff00ff00));

    // An index of -1 gives flags 0 instead of keeping the 36 set by the index before it.
    for (const auto& [index, flags] : { std::pair { "20", 36 }, std::pair { "-1", 0 }, std::pair { "10", 34 } })
    {
        node.setProperty (Ids::LabelTextJustification, index, nullptr);
        EXPECT_EQ (label.getJustificationType().getFlags(), flags) << index;
    }
}

TEST (JuceWrappers, HyperlinkDefaultsAndJustification)
{
    OneNode one (juce::ValueTree ("HyperlinkButton"));
    one.Build();
    auto& link = one.Widget<juce::HyperlinkButton>();

    EXPECT_EQ (link.getButtonText(), "Some Text");
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xcc1111ee));

    // The link address is also used as the tooltip.
    one.Node().setProperty (Ids::LinkURL, "https://calyra.example/help", nullptr);
    EXPECT_EQ (link.getURL().toString (false), "https://calyra.example/help");
    EXPECT_EQ (link.getTooltip(), "https://calyra.example/help");

    // The framework keeps the link's font to itself: the font attributes are checked by drawing
    // (the snapshot), here only that odd values are taken without harm.
    for (const auto* value : { "15", "-1", "nan", "1e300" })
    {
        one.Node().setProperty (Ids::TextFontSize, value, nullptr);
        one.Node().setProperty (Ids::TextJustification, value, nullptr);
        // A non-empty size each pass so the snapshot is a real drawing; a valid image shows
        // drawing got through with that value.
        link.setSize (100, 20);
        EXPECT_TRUE (link.createComponentSnapshot (link.getLocalBounds()).isValid()) << value;
    }
}

TEST (JuceWrappers, SliderStylesAndOutOfRangeValues)
{
    OneNode one (juce::ValueTree ("Slider"));
    one.Build();
    auto& slider = one.Widget<juce::Slider>();
    auto node = one.Node();

    // The defaults 0 and 0 pick the first entry of each JUCE enumeration.
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    // Index 2 of the text box enumeration is TextBoxRight, and the text box is editable.
    node.setProperty (Ids::SliderTextBoxStyle, 2, nullptr);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE (slider.isTextBoxEditable());

    // 12 is ThreeValueVertical, the last slider style, so 13 is the first style rejected below.
    node.setProperty (Ids::SliderStyle, "12", nullptr);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::ThreeValueVertical);

    // Values the framework's enumerations do not have keep the current setting.
    for (const auto* value : { "13", "-1", "2147483647", "99999999999" })
    {
        node.setProperty (Ids::SliderStyle, value, nullptr);
        node.setProperty (Ids::SliderTextBoxStyle, value, nullptr);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::ThreeValueVertical) << value;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight) << value;
    }

    // The last text box position, TextBoxBelow, is 4: 5 is rejected and 4 taken.
    node.setProperty (Ids::SliderTextBoxStyle, "5", nullptr);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    node.setProperty (Ids::SliderTextBoxStyle, "4", nullptr);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
}

TEST (JuceWrappers, ComboBoxItemLists)
{
    struct Case
    {
        const char* options;
        std::vector<std::pair<const char*, int>> items;
    };

    // As the cases show, items are split at spaces and commas dropped, so 'one,two' is one item
    // 'onetwo', while double quotes keep a space inside an item. An empty piece, between two
    // spaces or from a lone comma, uses up an id without an item, which is why 'b' gets id 3
    // twice. Ids count from 1, and an empty list gives no items.
    const std::vector<Case> cases = {
        { "none", { { "none", 1 } } },
        { "one, two, \"three four\"", { { "one", 1 }, { "two", 2 }, { "three four", 3 } } },
        { "a , b", { { "a", 1 }, { "b", 3 } } },
        { "a  b", { { "a", 1 }, { "b", 3 } } },
        { "one,two", { { "onetwo", 1 } } },
        { "a, b, ", { { "a", 1 }, { "b", 2 } } },
        { "\"x y\", z", { { "x y", 1 }, { "z", 2 } } },
        { "", {} },
    };

    OneNode one (juce::ValueTree ("ComboBox"));
    one.Build();
    auto& box = one.Widget<juce::ComboBox>();
    // The wrapped box does not take keyboard focus.
    EXPECT_FALSE (box.getWantsKeyboardFocus());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options);
        // Other items are filled and the first selected before each case, so every case also
        // checks that refilling clears the old selection.
        one.Node().setProperty (Ids::ComboOptions, "previous, items", nullptr);
        box.setSelectedItemIndex (0, juce::dontSendNotification);
        one.Node().setProperty (Ids::ComboOptions, c.options, nullptr);

        // ASSERT stops the case before the item loop could index past the expected list.
        ASSERT_EQ (box.getNumItems(), static_cast<int> (c.items.size()));
        EXPECT_EQ (box.getSelectedId(), 0) << "nothing selected after filling";

        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.items[static_cast<size_t> (i)].first);
            EXPECT_EQ (box.getItemId (i), c.items[static_cast<size_t> (i)].second);
        }
    }
}

TEST (JuceWrappers, ImageButtonImagesAndFallbacks)
{
    OneNode one (juce::ValueTree ("ImageButton"));
    // WriteImage puts a picture into the scratch folder and gives its path.
    const auto red = one.WriteImage ("red.png", juce::Colours::red);
    const auto blue = one.WriteImage ("blue.png", juce::Colours::blue);
    // Set before Build, so the first build already loads it.
    one.Node().setProperty (Ids::ButtonNormalImage, red, nullptr);
    one.Build();
    auto& button = one.Widget<juce::ImageButton>();

    // Only the normal image: it serves every state.
    ASSERT_TRUE (button.getNormalImage().isValid());
    EXPECT_EQ (button.getNormalImage().getPixelAt (1, 1), juce::Colours::red);
    // Equal pixel-data pointers show the over and down states share the normal image rather than
    // holding copies.
    EXPECT_EQ (button.getOverImage().getPixelData(), button.getNormalImage().getPixelData());
    EXPECT_EQ (button.getDownImage().getPixelData(), button.getNormalImage().getPixelData());

    one.Node().setProperty (Ids::ButtonDownImage, blue, nullptr);
    EXPECT_EQ (button.getDownImage().getPixelAt (1, 1), juce::Colours::blue);

    // Without an over path the hover shows the normal image chosen in the same update, never the
    // one it showed before.
    const auto green = one.WriteImage ("green.png", juce::Colours::green);
    one.Node().setProperty (Ids::ButtonNormalImage, green, nullptr);
    EXPECT_EQ (button.getNormalImage().getPixelAt (1, 1), juce::Colours::green);
    EXPECT_EQ (button.getOverImage().getPixelAt (1, 1), juce::Colours::green);
    // Back to red so the next checks start from a known normal image.
    one.Node().setProperty (Ids::ButtonNormalImage, red, nullptr);

    // An empty path keeps what the button had.
    one.Node().setProperty (Ids::ButtonNormalImage, "", nullptr);
    EXPECT_EQ (button.getNormalImage().getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (button.getDownImage().getPixelAt (1, 1), juce::Colours::blue);

    // A path naming nothing gives a null image, never a fault.
    one.Node().setProperty (Ids::ButtonNormalImage, "no/such.png", nullptr);
    EXPECT_FALSE (button.getNormalImage().isValid());

    // ButtonClickingToggleState defaults to 1, so clicks toggle the button.
    EXPECT_TRUE (button.getClickingTogglesState());
    one.Node().setProperty (Ids::RadioGroupValue, "4", nullptr);
    one.Node().setProperty (Ids::TriggerMode, "yes", nullptr);
    // RadioGroupValue and TriggerMode land in the component's property set under 'Value' and
    // 'Trigger'; the text 'yes' counts as true.
    EXPECT_EQ (static_cast<int> (button.getProperties()["Value"]), 4);
    EXPECT_TRUE (static_cast<bool> (button.getProperties()["Trigger"]));
}

TEST (JuceWrappers, ImageButtonAlphaThreshold)
{
    OneNode one (juce::ValueTree ("ImageButton"));
    // Left half alpha 76 (the byte of 0.3), right half alpha 77.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    // 0.3 * 255 = 76.5, so 76 is below the threshold and 77 above it.
    image.clear ({ 0, 0, 10, 10 }, juce::Colours::red.withAlpha (static_cast<juce::uint8> (76)));
    image.clear ({ 10, 0, 10, 10 }, juce::Colours::red.withAlpha (static_cast<juce::uint8> (77)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto path = juce::String ("ImageButtonAlphaThreshold/half.png");
    // The PNG bytes are written under this path in the helper's scratch folder.
    one.folder.Write (path, out.getMemoryBlock());

    one.Node().setProperty (Ids::ButtonNormalImage, path, nullptr);
    // The button is the image's size, so each half covers 10 pixels of it.
    one.Node().setProperty (Ids::Width, 20, nullptr);
    one.Node().setProperty (Ids::Height, 10, nullptr);
    one.Build();
    auto& button = one.Widget<juce::ImageButton>();

    // The framework places the image when it paints.
    button.createComponentSnapshot (button.getLocalBounds());

    // The left half, alpha 76, misses; the right half, alpha 77, hits.
    EXPECT_FALSE (static_cast<juce::Component&> (button).hitTest (5, 5));
    EXPECT_TRUE (static_cast<juce::Component&> (button).hitTest (15, 5));

    // With threshold 0 even the alpha-76 half hits.
    one.Node().setProperty (Ids::AlphaThreshold, 0, nullptr);
    EXPECT_TRUE (static_cast<juce::Component&> (button).hitTest (5, 5));

    // Thresholds outside 0 to 1, or not numbers, are limited.
    for (const auto* threshold : { "5", "-2", "nan" })
    {
        one.Node().setProperty (Ids::AlphaThreshold, threshold, nullptr);
        EXPECT_NO_FATAL_FAILURE (static_cast<juce::Component&> (button).hitTest (15, 5));
    }

    one.Node().setProperty (Ids::AlphaThreshold, "5", nullptr);
    // '5' is limited at the top, so even the alpha-77 half now misses.
    EXPECT_FALSE (static_cast<juce::Component&> (button).hitTest (15, 5));
}

TEST (JuceWrappers, ImageButtonRightClick)
{
    OneNode one (juce::ValueTree ("ImageButton"));
    one.Node().setProperty (Ids::Visible, 1, nullptr);
    one.Build();
    auto& button = one.Widget<Corvane::PlexaLayout::Wrappers::Juce::RightClickAwareImageButton>();
    // Off so a click only counts and leaves the toggle state alone.
    button.setClickingTogglesState (false);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Sends a right-button press and release straight to the button's handlers, returning whether
    // it was down in between.
    const auto press = [&] {
        button.mouseDown (MakeMouseEvent (button, { 1.0f, 1.0f }, right));
        const auto down = button.isDown();
        button.mouseUp (MakeMouseEvent (button, { 1.0f, 1.0f }, right));
        return down;
    };

    // By default a right click neither presses the button nor fires onClick.
    EXPECT_FALSE (press());
    EXPECT_EQ (clicks, 0);

    // The text '1' enables right clicks, which then press and click like a left click.
    one.Node().setProperty (Ids::EnableRightClick, "1", nullptr);
    EXPECT_TRUE (press());
    EXPECT_EQ (clicks, 1);
}

TEST (JuceWrappers, ImageComponentPlacementAndClearing)
{
    OneNode one (juce::ValueTree ("ImageComponent"));
    const auto path = one.WriteImage ("wide.png", juce::Colours::green, 20, 10);
    one.Node().setProperty (Ids::ImagePath, path, nullptr);
    one.Build();
    auto& image = one.Widget<juce::ImageComponent>();

    EXPECT_TRUE (image.getImage().isValid());
    // DrawingMode 0 gives centred placement.
    EXPECT_EQ (image.getImagePlacement(), juce::RectanglePlacement (juce::RectanglePlacement::centred));

    // Mode 1 stretches, 2 centres, and the non-number 'x' ends centred.
    for (const auto& [mode, placement] : { std::pair { "1", juce::RectanglePlacement::stretchToFit },
                                           std::pair { "2", juce::RectanglePlacement::centred },
                                           std::pair { "x", juce::RectanglePlacement::centred } })
    {
        one.Node().setProperty (Ids::DrawingMode, mode, nullptr);
        EXPECT_EQ (image.getImagePlacement(), juce::RectanglePlacement (placement)) << mode;
    }

    // An empty path clears this image, unlike the image button, which keeps its images.
    one.Node().setProperty (Ids::ImagePath, "", nullptr);
    EXPECT_FALSE (image.getImage().isValid());
}

TEST (JuceWrappers, ImagesFollowTheLoader)
{
    OneNode one (juce::ValueTree ("ImageComponent"));
    const auto path = one.WriteImage ("reloaded.png", juce::Colours::green);
    one.Node().setProperty (Ids::ImagePath, path, nullptr);
    one.Build();

    // The only node, so its wrapper is at index 0; the cast reaches the reload methods.
    auto& wrapper = *dynamic_cast<Corvane::PlexaLayout::Wrappers::Juce::ImageComponent*> (one.builder.GetWrappers().getUnchecked (0));
    auto& image = one.Widget<juce::ImageComponent>();
    // Emptied first so each reload has to put the image back.
    image.setImage ({});
    // Both ImagesReloaded and ReloadImages load the picture again from the node's path.
    wrapper.ImagesReloaded();
    EXPECT_TRUE (image.getImage().isValid());

    image.setImage ({});
    wrapper.ReloadImages();
    EXPECT_TRUE (image.getImage().isValid());
}
