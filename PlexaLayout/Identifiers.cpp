/*
 * Defines the juce::Identifier names a layout uses for widget types, libraries and properties, and
 * maps a library identifier to the widget types that library provides. Each name is spelled as its
 * variable, except JuceLibrary ("Juce") and PlexaLibrary ("Plexa"). These objects are built during
 * this file's dynamic initialization, so a static initializer in another file has no guaranteed
 * order relative to them and must not read them.
 */
#include "Identifiers.h"

namespace Corvane::PlexaLayout::Identifiers
{

// Panel and CustomProperties appear in neither library's widget list.
const juce::Identifier Panel ("Panel");
const juce::Identifier CustomProperties ("CustomProperties");
// These are the eight framework widget types that BuiltInWidgetTypes returns for JuceLibrary, in
// the same order.
const juce::Identifier ImageComponent ("ImageComponent");
const juce::Identifier ComboBox ("ComboBox");
const juce::Identifier HyperlinkButton ("HyperlinkButton");
const juce::Identifier ImageButton ("ImageButton");
const juce::Identifier Label ("Label");
const juce::Identifier Slider ("Slider");
const juce::Identifier TextButton ("TextButton");
const juce::Identifier ToggleButton ("ToggleButton");
// The twenty-one types from here to PlexaWaveDisplayer are, in this order, what BuiltInWidgetTypes
// returns for PlexaLibrary; a type added here must also be added there to be listed.
const juce::Identifier PlexaImageButton ("PlexaImageButton");
const juce::Identifier PlexaLambdaButton ("PlexaLambdaButton");
const juce::Identifier PlexaLambdaComponent ("PlexaLambdaComponent");
const juce::Identifier PlexaLambdaSlider ("PlexaLambdaSlider");
const juce::Identifier PlexaKnob ("PlexaKnob");
const juce::Identifier PlexaSlider ("PlexaSlider");
const juce::Identifier PlexaCentredLabel ("PlexaCentredLabel");
const juce::Identifier PlexaAnalogMeter ("PlexaAnalogMeter");
const juce::Identifier PlexaLedMeterPeak ("PlexaLedMeterPeak");
const juce::Identifier PlexaMeterPeak ("PlexaMeterPeak");
const juce::Identifier PlexaLambdaMeter ("PlexaLambdaMeter");
const juce::Identifier PlexaDragButton ("PlexaDragButton");
const juce::Identifier PlexaMultipleStatesImageButton ("PlexaMultipleStatesImageButton");
const juce::Identifier PlexaComboBox ("PlexaComboBox");
const juce::Identifier PlexaRotatableKnob ("PlexaRotatableKnob");
const juce::Identifier PlexaTunerOscilloscope ("PlexaTunerOscilloscope");
const juce::Identifier PlexaTunerSeismograph ("PlexaTunerSeismograph");
const juce::Identifier PlexaSlicerButton ("PlexaSlicerButton");
const juce::Identifier PlexaSlicerSlider ("PlexaSlicerSlider");
const juce::Identifier PlexaDelayGraph ("PlexaDelayGraph");
const juce::Identifier PlexaWaveDisplayer ("PlexaWaveDisplayer");
// These are the library names. Their text differs from the variable names, and BuiltInWidgetTypes
// compares its argument with these two.
const juce::Identifier JuceLibrary ("Juce");
const juce::Identifier PlexaLibrary ("Plexa");
// These three names sit beside the widget types but are in neither list, so BuiltInWidgetTypes
// never returns them.
const juce::Identifier PlexaKnobLookAndFeel ("PlexaKnobLookAndFeel");
const juce::Identifier PlexaSliderLookAndFeel ("PlexaSliderLookAndFeel");
const juce::Identifier PlexaDynamicSlider ("PlexaDynamicSlider");
// Property keys run from here to the end of the list; nothing in this file reads or writes them.
const juce::Identifier Id ("Id");
const juce::Identifier X ("X");
const juce::Identifier Y ("Y");
const juce::Identifier Width ("Width");
const juce::Identifier Height ("Height");
const juce::Identifier Visible ("Visible");
const juce::Identifier ImagePath ("ImagePath");
const juce::Identifier DrawingMode ("DrawingMode");
const juce::Identifier ComboOptions ("ComboOptions");
const juce::Identifier LabelTextJustification ("LabelTextJustification");
const juce::Identifier LinkText ("LinkText");
const juce::Identifier LinkURL ("LinkURL");
const juce::Identifier TextColor ("TextColor");
const juce::Identifier TextJustification ("TextJustification");
const juce::Identifier TextFont ("TextFont");
const juce::Identifier TextFontSize ("TextFontSize");
const juce::Identifier ResizeFontIfNeeded ("ResizeFontIfNeeded");
const juce::Identifier EnableRightClick ("EnableRightClick");
const juce::Identifier ButtonNormalImage ("ButtonNormalImage");
const juce::Identifier ButtonOverImage ("ButtonOverImage");
const juce::Identifier ButtonDownImage ("ButtonDownImage");
const juce::Identifier ButtonClickingToggleState ("ButtonClickingToggleState");
const juce::Identifier RadioGroupId ("RadioGroupId");
const juce::Identifier RadioGroupValue ("RadioGroupValue");
const juce::Identifier TriggerMode ("TriggerMode");
const juce::Identifier AlphaThreshold ("AlphaThreshold");
const juce::Identifier LabelText ("LabelText");
const juce::Identifier LabelFont ("LabelFont");
const juce::Identifier LabelFontSize ("LabelFontSize");
const juce::Identifier LabelFontKerning ("LabelFontKerning");
const juce::Identifier LabelTextColor ("LabelTextColor");
const juce::Identifier LabelBackgroundColor ("LabelBackgroundColor");
const juce::Identifier EditorTextColor ("EditorTextColor");
const juce::Identifier EditorHighlightedTextColor ("EditorHighlightedTextColor");
const juce::Identifier EditorHighlightColor ("EditorHighlightColor");
const juce::Identifier EditorBackgroundColor ("EditorBackgroundColor");
const juce::Identifier EditorCaretColor ("EditorCaretColor");
const juce::Identifier EditorOutlineColor ("EditorOutlineColor");
const juce::Identifier SliderStyle ("SliderStyle");
const juce::Identifier SliderTextBoxStyle ("SliderTextBoxStyle");
const juce::Identifier ButtonText ("ButtonText");
const juce::Identifier ButtonToggleState ("ButtonToggleState");
const juce::Identifier ButtonTextLabel ("ButtonTextLabel");
const juce::Identifier Value ("Value");
const juce::Identifier Trigger ("Trigger");
const juce::Identifier OpacityOnOff ("OpacityOnOff");
const juce::Identifier OpacityOver ("OpacityOver");
const juce::Identifier OpacityDown ("OpacityDown");
const juce::Identifier OpacityDisabled ("OpacityDisabled");
const juce::Identifier ClickingToggleState ("ClickingToggleState");
const juce::Identifier ShadowOn ("ShadowOn");
const juce::Identifier MotionBlur ("MotionBlur");
const juce::Identifier IndicatorColor ("IndicatorColor");
const juce::Identifier ShadowColor ("ShadowColor");
// This name is spelled Colour, unlike TextColor and IndicatorColor above. Identifiers match only
// exact text, so a lookup must use each spelling as it stands.
const juce::Identifier TextOffColour ("TextOffColour");
const juce::Identifier TextOnColour ("TextOnColour");
const juce::Identifier BackgroundOffColour1 ("BackgroundOffColour1");
const juce::Identifier BackgroundOffColour2 ("BackgroundOffColour2");
const juce::Identifier BackgroundOnColour1 ("BackgroundOnColour1");
const juce::Identifier BackgroundOnColour2 ("BackgroundOnColour2");
const juce::Identifier Editable ("Editable");
const juce::Identifier DrawBackground ("DrawBackground");
const juce::Identifier DrawBorder ("DrawBorder");
const juce::Identifier DrawShadow ("DrawShadow");
const juce::Identifier DrawLight ("DrawLight");
const juce::Identifier WaveColor ("WaveColor");
const juce::Identifier ButtonColourOn ("ButtonColourOn");
const juce::Identifier ButtonColourOff ("ButtonColourOff");
const juce::Identifier RectangleColour ("RectangleColour");
const juce::Identifier ShowBorder ("ShowBorder");
// This is the last property key; BuiltInWidgetTypes below lists types only, never these keys.
const juce::Identifier SliderImagePath ("SliderImagePath");

// Returns a fresh array on each call. Any identifier other than the two library names gives an
// empty array, which the caller cannot tell apart from a library with no widgets.
juce::Array<juce::Identifier> BuiltInWidgetTypes (const juce::Identifier& library)
{
    // The comparison is by identifier, so only the exact text "Juce" matches.
    if (library == JuceLibrary)
        return { ImageComponent, ComboBox, HyperlinkButton, ImageButton, Label, Slider, TextButton, ToggleButton };

    // This is checked after Juce, but the two names differ, so the order of the checks does not
    // change the result.
    if (library == PlexaLibrary)
        return { PlexaImageButton, PlexaLambdaButton, PlexaLambdaComponent, PlexaLambdaSlider, PlexaKnob, PlexaSlider,
                 PlexaCentredLabel, PlexaAnalogMeter, PlexaLedMeterPeak, PlexaMeterPeak, PlexaLambdaMeter,
                 PlexaDragButton, PlexaMultipleStatesImageButton, PlexaComboBox, PlexaRotatableKnob,
                 PlexaTunerOscilloscope, PlexaTunerSeismograph, PlexaSlicerButton, PlexaSlicerSlider,
                 PlexaDelayGraph, PlexaWaveDisplayer };

    // An unknown or null identifier gives an empty array.
    return {};
}

} // namespace Corvane::PlexaLayout::Identifiers
