/*
 * Declares the shared juce::Identifier constants for layout-tree node types, widget and modifier
 * types, the two built-in widget libraries and widget attributes, so the builder, the wrappers and
 * the editor spell each name in one place. A node is matched by comparing its type or property
 * name with these constants. juce::Identifier compares by the identity of its pooled string, so a
 * document must use the exact, case-sensitive spelling. BuiltInWidgetTypes gives the ordered type
 * list of the Juce or Plexa library and an empty list for any other library name.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::PlexaLayout::Identifiers
{

// Node types of a layout document.
extern const juce::Identifier Panel;
extern const juce::Identifier CustomProperties;

// Widget types of the "Juce" library, in the order of the widget-type table.
extern const juce::Identifier ImageComponent;
// The Builder turns ImageComponent and each type below into the Wrappers::Juce wrapper class of
// the same name. A panel child whose type matches none of the listed types, and that no custom
// factory takes, is logged and skipped.
extern const juce::Identifier ComboBox;
extern const juce::Identifier HyperlinkButton;
extern const juce::Identifier ImageButton;
extern const juce::Identifier Label;
extern const juce::Identifier Slider;
extern const juce::Identifier TextButton;
extern const juce::Identifier ToggleButton;

// Widget types of the "Plexa" library, in the order of the widget-type table.
extern const juce::Identifier PlexaImageButton;
// Builder maps PlexaImageButton and each type below to a Wrappers::Plexa class, mostly named
// without the prefix: PlexaLedMeterPeak goes to LedMeterPeakWrapper, and PlexaComboBox keeps its
// full name. An installed custom factory is asked first and can take over any of them.
extern const juce::Identifier PlexaLambdaButton;
extern const juce::Identifier PlexaLambdaComponent;
extern const juce::Identifier PlexaLambdaSlider;
extern const juce::Identifier PlexaKnob;
extern const juce::Identifier PlexaSlider;
extern const juce::Identifier PlexaCentredLabel;
extern const juce::Identifier PlexaAnalogMeter;
extern const juce::Identifier PlexaLedMeterPeak;
extern const juce::Identifier PlexaMeterPeak;
extern const juce::Identifier PlexaLambdaMeter;
extern const juce::Identifier PlexaDragButton;
extern const juce::Identifier PlexaMultipleStatesImageButton;
extern const juce::Identifier PlexaComboBox;
extern const juce::Identifier PlexaRotatableKnob;
extern const juce::Identifier PlexaTunerOscilloscope;
extern const juce::Identifier PlexaTunerSeismograph;
extern const juce::Identifier PlexaSlicerButton;
extern const juce::Identifier PlexaSlicerSlider;
extern const juce::Identifier PlexaDelayGraph;
extern const juce::Identifier PlexaWaveDisplayer;

// Widget libraries.
extern const juce::Identifier JuceLibrary;    // "Juce"
// BuiltInWidgetTypes answers for these two names only; further libraries come from a custom
// factory's GetLibraryNames.
extern const juce::Identifier PlexaLibrary;   // "Plexa"

// Built-in modifier types.
extern const juce::Identifier PlexaKnobLookAndFeel;
// Builder::CreateModifier tries the custom factory first, then these three types,
// PlexaKnobLookAndFeel included, each made into the modifier class of the same name. Any other
// modifier type yields null.
extern const juce::Identifier PlexaSliderLookAndFeel;
extern const juce::Identifier PlexaDynamicSlider;

// Attributes every widget node has.
extern const juce::Identifier Id;
// Builder reads Id as text to find widgets and takes the first wrapper in build order whose Id
// matches. A later widget with a duplicate Id therefore cannot be reached by FindComponent,
// GetTree or GetProperty.
extern const juce::Identifier X;
extern const juce::Identifier Y;
// On the panel node itself, Width and Height also size the parent after Build, converted with
// ValueForms::ToInt, while the parent keeps its x and y.
extern const juce::Identifier Width;
extern const juce::Identifier Height;
extern const juce::Identifier Visible;

// Attributes of the framework widgets.
extern const juce::Identifier ImagePath;
extern const juce::Identifier DrawingMode;
extern const juce::Identifier ComboOptions;
extern const juce::Identifier LabelTextJustification;
extern const juce::Identifier LinkText;
extern const juce::Identifier LinkURL;
extern const juce::Identifier TextColor;
extern const juce::Identifier TextJustification;
extern const juce::Identifier TextFont;
extern const juce::Identifier TextFontSize;
extern const juce::Identifier ResizeFontIfNeeded;
extern const juce::Identifier EnableRightClick;
extern const juce::Identifier ButtonNormalImage;
extern const juce::Identifier ButtonOverImage;
extern const juce::Identifier ButtonDownImage;
extern const juce::Identifier ButtonClickingToggleState;
extern const juce::Identifier RadioGroupId;
extern const juce::Identifier RadioGroupValue;
extern const juce::Identifier TriggerMode;
extern const juce::Identifier AlphaThreshold;
extern const juce::Identifier LabelText;
extern const juce::Identifier LabelFont;
extern const juce::Identifier LabelFontSize;
extern const juce::Identifier LabelFontKerning;
extern const juce::Identifier LabelTextColor;
extern const juce::Identifier LabelBackgroundColor;
extern const juce::Identifier EditorTextColor;
extern const juce::Identifier EditorHighlightedTextColor;
extern const juce::Identifier EditorHighlightColor;
extern const juce::Identifier EditorBackgroundColor;
extern const juce::Identifier EditorCaretColor;
extern const juce::Identifier EditorOutlineColor;
extern const juce::Identifier SliderStyle;
extern const juce::Identifier SliderTextBoxStyle;
extern const juce::Identifier ButtonText;
extern const juce::Identifier ButtonToggleState;
extern const juce::Identifier ButtonTextLabel;

// Component properties the image button wrapper sets.
extern const juce::Identifier Value;
extern const juce::Identifier Trigger;

// Attributes of other widget types that the editor rows name.
extern const juce::Identifier OpacityOnOff;
extern const juce::Identifier OpacityOver;
extern const juce::Identifier OpacityDown;
extern const juce::Identifier OpacityDisabled;
extern const juce::Identifier ClickingToggleState;
extern const juce::Identifier ShadowOn;
extern const juce::Identifier MotionBlur;
extern const juce::Identifier IndicatorColor;
extern const juce::Identifier ShadowColor;
extern const juce::Identifier TextOffColour;
extern const juce::Identifier TextOnColour;
extern const juce::Identifier BackgroundOffColour1;
extern const juce::Identifier BackgroundOffColour2;
extern const juce::Identifier BackgroundOnColour1;
extern const juce::Identifier BackgroundOnColour2;
extern const juce::Identifier Editable;
extern const juce::Identifier DrawBackground;
extern const juce::Identifier DrawBorder;
extern const juce::Identifier DrawShadow;
extern const juce::Identifier DrawLight;
extern const juce::Identifier WaveColor;
extern const juce::Identifier ButtonColourOn;
extern const juce::Identifier ButtonColourOff;
extern const juce::Identifier RectangleColour;
extern const juce::Identifier ShowBorder;
extern const juce::Identifier SliderImagePath;

/** The widget types of a built-in library, in menu order (empty for any other name). */
juce::Array<juce::Identifier> BuiltInWidgetTypes (const juce::Identifier& library);

} // namespace Corvane::PlexaLayout::Identifiers
