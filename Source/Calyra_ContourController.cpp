/*
 * Drives the speaker contour panel. InitView loads "ContourPanel.xml", fills five combo boxes from
 * the current family's option tables, and builds an EQ graph with one curve per filter band, a
 * combined contour curve and dashed frequency-limit lines. One settings record is kept per speaker
 * family, and WithFamily picks the record from the device code. RefreshView copies the family's
 * settings from the AppState model into that record, then shows them in the combos and curves.
 * Combo choices and handle drags write into the record and reach listeners through
 * NotifySettingsChanged. While a handle is dragged, a timer paces those notifications. InitView
 * must run before the curves can be shown, and SetDevice triggers a refresh.
 */
#include "Calyra_ContourController.h"

#include "Calyra_AppState.h"
#include "Calyra_AppStateIds.h"
#include "Calyra_DeviceManager.h"
#include "Calyra_EqualizerCurves.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

#include <cmath>
#include <type_traits>

namespace Corvane::Products::Calyra::Controllers
{

namespace
{
const juce::Identifier showFiltersButtonId { "ShowFiltersButton" };
const juce::Identifier closeButtonId { "CloseButton" };
const juce::Identifier deskLabelId { "DESKLabel" };
// These five ids are the only ones GetValueTable maps to a value table, which is how combo changes
// are told apart from other widgets.
const juce::Identifier lfextComboId { "LFEXTComboBox" };
const juce::Identifier lfComboId { "LFComboBox" };
const juce::Identifier deskComboId { "DESKComboBox" };
const juce::Identifier midComboId { "MIDComboBox" };
const juce::Identifier hfComboId { "HFComboBox" };

constexpr float kFilterSampleRate = 96000.0f;
constexpr juce::uint32 kFilterColour = 0xffe0ffff;
constexpr juce::uint32 kContourColour = 0xff537ff7;
constexpr juce::uint32 kLimitColour = 0xff808080;
constexpr juce::uint32 kShowFiltersOnColour = 0xffcd5c5c;
// The graph spans the panel's full width, starting 30 px from its top and 305 px tall.
constexpr int kGraphTop = 30, kGraphHeight = 305;
// The active_preset value that turns the desk filters on; choosing "OFF" writes 0 instead.
constexpr std::uint8_t kDeskPreset = 2;

/** Each band's frequency limits in Hz. */
struct FrequencyLimits
{
    int band;
    float lower, upper;
};

// Used both to clamp dragged frequencies and to draw two dashed lines per band, e.g. MidBand at
// 500 Hz and 5000 Hz.
constexpr FrequencyLimits kContourFrequencyLimits[] = {
    { Contour::LowBand, 50.0f, 400.0f },
    { Contour::DeskBand, 100.0f, 500.0f },
    { Contour::MidBand, 500.0f, 5000.0f },
    { Contour::HighBand, 2000.0f, 15000.0f },
};

// Null for any band not listed, so ClampContourFrequency refuses it.
const FrequencyLimits* FindLimits (int band)
{
    for (const auto& limits : kContourFrequencyLimits)
        if (limits.band == band)
            return &limits;

    return nullptr;
}

/** What sets the families apart in the contour panel. */
template <typename Family>
struct ContourTraits;

// A DESK amount a gives the single desk filter −6 × a dB, e.g. 0.5 → −3 dB; the low frequency
// lives in hpf_frequency and its high-pass is always 4th-order.
template <>
struct ContourTraits<HW::CadrinFamily>
{
    static constexpr bool twoDeskFilters = false;
    static constexpr float desk1PerAmount = -6.0f;   // desk gain in dB for a DESK amount of 1

    template <typename S> static auto& LowFrequency (S& s)   { return s.hpf_frequency; }
    template <typename S> static auto& Desk1 (S& s)          { return s.desk_filter; }
    static int HighPassOrder (float) noexcept                { return 4; }
};

/** Gavet and Dolvek: two desk filters, which the DESK amount sets together. */
struct TwoDeskFilters
{
    static constexpr bool twoDeskFilters = true;

    template <typename S> static auto& Desk1 (S& s)   { return s.desk_filter1; }
    template <typename S> static auto& Desk2 (S& s)   { return s.desk_filter2; }
};

// An amount a gives −4 × a dB on the first desk filter and +a dB on the second, e.g. 0.5 → −2 dB
// and +0.5 dB.
template <>
struct ContourTraits<HW::GavetFamily> : TwoDeskFilters
{
    static constexpr float desk1PerAmount = -4.0f;
    static constexpr float desk2PerAmount = 1.0f;

    template <typename S> static auto& LowFrequency (S& s)   { return s.hpf_frequency; }
    // The 80 Hz setting is the speaker's gentle 4th-order roll-off; the others are 8th-order.
    static int HighPassOrder (float frequency) noexcept      { return frequency == 80.0f ? 4 : 8; }
};

// An amount a gives −3 × a dB and +4 × a dB; the low frequency is lf_ext_frequency and the
// high-pass is always 6th-order.
template <>
struct ContourTraits<HW::DolvekFamily> : TwoDeskFilters
{
    static constexpr float desk1PerAmount = -3.0f;
    static constexpr float desk2PerAmount = 4.0f;

    template <typename S> static auto& LowFrequency (S& s)   { return s.lf_ext_frequency; }
    static int HighPassOrder (float) noexcept                { return 6; }
};

/** The filter a handle drags in the family's record; the desk handle moves only Cadrin's single
    desk filter. Null for a band the family does not let the user drag. */
template <typename Family>
corvane::shared::Filter* DraggableFilter (typename Family::Settings& settings, int band)
{
    switch (band)
    {
        case Contour::LowBand:   return &settings.low_filter;
        case Contour::MidBand:   return &settings.mid_filter;
        case Contour::HighBand:  return &settings.high_filter;
        case Contour::DeskBand:
            if constexpr (ContourTraits<Family>::twoDeskFilters)
                return nullptr;
            else
                return &settings.desk_filter;
        default:                 return nullptr;
    }
}

// Item ids start at 1 because a JUCE combo box does not take item id 0; e.g. {0, 0.5, 1} becomes
// {1: 0, 2: 0.5, 3: 1}. Clearing first drops ids left over from a longer list.
void FillTable (std::map<int, float>& table, const std::vector<float>& values)
{
    table.clear();

    for (size_t i = 0; i < values.size(); ++i)
        table[(int) i + 1] = values[i];
}

// 5.0 reads "FULL"; any other value shows two decimals, e.g. 80 → "80.00".
juce::String LowExtensionText (float value)   { return value == 5.0f ? juce::String ("FULL") : juce::String (value, 2); }
juce::String GainText (float value)           { return juce::String (value, 2); }
// The amount is truncated to a percentage: 0.5 → "50 %", 0.333 → "33 %"; zero reads "OFF".
juce::String DeskText (float value)           { return value == 0.0f ? juce::String ("OFF") : juce::String ((int) (value * 100.0f)) + " %"; }

// The gain is passed apart from the filter so the desk sections can be drawn flat while keeping
// their stored gains.
void SetBand (BiquadFilterCurve* curve, int section, const corvane::shared::Filter& filter, float gain)
{
    curve->frequency[section] = filter.frequency;
    curve->gainDb[section] = gain;
    curve->q[section] = filter.q;
}
} // namespace

//==============================================================================
Contour::Contour() = default;

Contour::~Contour()
{
    // The timer is stopped first so that no notification fires while the controller is being torn
    // down.
    stopTimer();

    // The graph may be owned by the shared data and outlive this controller, so the listener is
    // removed if the graph still exists.
    if (auto* g = graph.getComponent())
        g->RemoveListener (this);
}

void Contour::AddListener (Listener* listener)
{
    listeners.Add (listener);
}

void Contour::SetDevice (const HW::DeviceInfo& newDevice)
{
    device = newDevice;
    RefreshView();
}

template <typename Function>
bool Contour::WithFamily (Function&& function)
{
    // Any family other than Cadrin or Gavet gets dolvekSettings. The result comes from
    // HW::WithFamily, and WidgetValueChanged only notifies listeners when it is true.
    return HW::WithFamily (device.deviceCode, [this, &function] (auto family)
    {
        using Family = decltype (family);

        if constexpr (std::is_same_v<Family, HW::CadrinFamily>)
            function (family, cadrinSettings);
        else if constexpr (std::is_same_v<Family, HW::GavetFamily>)
            function (family, gavetSettings);
        else
            function (family, dolvekSettings);
    });
}

// Logs on every lookup that fails, so one missing widget can produce repeated log lines.
juce::Component* Contour::FindWidget (const juce::Identifier& id) const
{
    auto* widget = GetBuilder() != nullptr ? GetBuilder()->FindComponent (id.toString()) : nullptr;

    // A damaged resource pack must not take the application down: the step that needs it is skipped.
    if (widget == nullptr)
        DDBG ("ERROR: ContourPanel.xml lacks " + id.toString());

    return widget;
}

// Null for any id that is not one of the five combo boxes.
const std::map<int, float>* Contour::GetValueTable (const juce::Identifier& comboBoxId) const
{
    if (comboBoxId == lfextComboId) return &lfextValues;
    if (comboBoxId == lfComboId)    return &lfValues;
    if (comboBoxId == deskComboId)  return &deskValues;
    if (comboBoxId == midComboId)   return &midValues;
    if (comboBoxId == hfComboId)    return &hfValues;
    return nullptr;
}

//==============================================================================
void Contour::InitView()
{
    DDBG ("Initialising Contour View");
    LoadLayout ("ContourPanel.xml");

    PopulateComboBoxes();

    if (auto* button = dynamic_cast<juce::Button*> (FindWidget (showFiltersButtonId)))
    {
        // The button toggles itself and starts off, so at first only the filled contour curve
        // shows; ShowFilters reads this toggle.
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (kShowFiltersOnColour));
        button->setToggleState (false, juce::dontSendNotification);
    }

    auto* panelView = GetView();

    if (panelView == nullptr)
        return;

    // On a second InitView the old graph stops reporting to this controller before a new graph
    // replaces it.
    if (auto* old = graph.getComponent())
        old->RemoveListener (this);

    auto newGraph = std::make_unique<Widgets::EQGraph>();
    newGraph->setComponentID ("EQGraph");
    auto* shared = SharedData::getInstanceWithoutCreating();

    // With shared data, the shared data owns the graph and any graph owned here from an earlier
    // run is dropped; without it, this controller keeps ownership in ownGraph.
    if (shared != nullptr)
    {
        graph = dynamic_cast<Widgets::EQGraph*> (shared->AddOwnedComponent (std::move (newGraph)));
        ownGraph.reset();
    }
    else
    {
        ownGraph = std::move (newGraph);
        graph = ownGraph.get();
    }

    auto& g = *graph;
    panelView->addAndMakeVisible (g);
    g.SetFrequencyRange (30.0f, 20000.0f);
    g.SetDbRange (6);
    g.setBounds (0, kGraphTop, panelView->getWidth(), kGraphHeight);

    if (auto* cache = shared != nullptr ? shared->GetFontCache() : nullptr)
    {
        const auto labelFont = cache->GetFont ("Fonts/Roboto-Regular.ttf, 12");
        g.SetDbLabelFont (labelFont);
        g.SetFrequencyLabelFont (labelFont);
        g.SetHandleFont (cache->GetFont ("Fonts/Roboto-Regular.ttf, 10"));
    }

    const auto addFilterCurve = [&g] (int id, Widgets::EQGraph::CurveController* curve)
    {
        g.AddCurve (id, curve);
        g.SetCurveColour (id, juce::Colour (kFilterColour));
    };

    const auto makeBiquad = [] (int sections, int type1, int type2)
    {
        auto* curve = new BiquadFilterCurve (sections);
        curve->sampleRate = kFilterSampleRate;
        curve->type[0] = type1;
        curve->type[1] = type2;
        return curve;
    };

    // A band's curve, then its handle, so curves and handles keep the order of the bands.
    const auto addBand = [&] (int id, int type, const char* label)
    {
        auto* curve = makeBiquad (1, type, BiquadFilterCurve::Peaking);
        addFilterCurve (id, curve);
        // Each band handle starts at frequency 0 and gain 4, and ShowSettings later moves it to
        // the band's frequency.
        g.AddHandle (id, { 0.0f, 4.0f }, label);
        return curve;
    };

    // Curves are added in band order; ShowFilters toggles every id from HighPassCurveId to
    // HighBand, so the filter curves' ids must fall in that range.
    highPassCurve = new ButterHighPassCurve();
    highPassCurve->SetSampleRate (kFilterSampleRate);
    addFilterCurve (HighPassCurveId, highPassCurve);

    lowCurve = addBand (LowBand, BiquadFilterCurve::LowShelf, "LF - ");
    deskCurve = addBand (DeskBand, BiquadFilterCurve::Peaking, "DESK - ");

    // A two-section curve for the families with two desk filters, hidden until ShowSettings swaps
    // it in for the DeskBand curve.
    deskPairCurve = makeBiquad (2, BiquadFilterCurve::Peaking, BiquadFilterCurve::Peaking);
    addFilterCurve (DeskPairCurveId, deskPairCurve);
    g.SetCurveEnabled (DeskPairCurveId, false);
    g.SetCurveVisible (DeskPairCurveId, false);

    midCurve = addBand (MidBand, BiquadFilterCurve::Peaking, "MID - ");
    highCurve = addBand (HighBand, BiquadFilterCurve::HighShelf, "HF - ");

    // The combined response, drawn thicker and highlighted; ShowFilters fills it only while the
    // individual filter curves are hidden.
    contourCurve = new ContourCurve();
    contourCurve->SetSampleRate (kFilterSampleRate);
    g.AddCurve (ContourCurveId, contourCurve);
    g.SetCurveColour (ContourCurveId, juce::Colour (kContourColour));
    g.SetCurveThickness (ContourCurveId, 2.5f);
    g.SetCurveFilled (ContourCurveId, false);
    g.SetCurveHighlighted (ContourCurveId);

    for (const auto& limits : kContourFrequencyLimits)
    {
        // Each band gets two lines, with ids LowerLimitBase + band and UpperLimitBase + band.
        for (auto [id, frequency] : { std::pair<int, float> { LowerLimitBase + limits.band, limits.lower },
                                      std::pair<int, float> { UpperLimitBase + limits.band, limits.upper } })
        {
            g.AddCurve (id, new FreqLimitLine (frequency));
            g.SetCurveColour (id, juce::Colour (kLimitColour));
            g.SetCurveFilled (id, false);
            g.SetCurveDashed (id);
        }
    }

    g.AddListener (this);
}

void Contour::PopulateComboBoxes()
{
    // All five tables are emptied before the family fills them, so when no family is chosen every
    // combo ends up with no items.
    for (auto* table : { &lfextValues, &lfValues, &deskValues, &midValues, &hfValues })
        table->clear();

    WithFamily ([this] (auto family, auto&)
    {
        const auto options = FamilySettings::Options (family);
        FillTable (lfextValues, options.lowExtension);
        FillTable (lfValues, options.lowGain);
        FillTable (deskValues, options.deskAmounts);
        FillTable (midValues, options.midGain);
        FillTable (hfValues, options.highGain);
    });

    using TextOf = juce::String (*) (float);
    const std::tuple<const juce::Identifier&, const std::map<int, float>&, TextOf> combos[] = {
        { lfextComboId, lfextValues, LowExtensionText },
        { lfComboId, lfValues, GainText },
        { deskComboId, deskValues, DeskText },
        { midComboId, midValues, GainText },
        { hfComboId, hfValues, GainText },
    };

    for (const auto& [id, table, textOf] : combos)
    {
        auto* comboBox = dynamic_cast<juce::ComboBox*> (FindWidget (id));

        if (comboBox == nullptr)
            continue;

        // Cleared without notification so that rebuilding the items is not reported as a user
        // choice.
        comboBox->clear (juce::dontSendNotification);

        for (const auto& [itemId, value] : table)
            comboBox->addItem (textOf (value), itemId);
    }
}

//==============================================================================
void Contour::RefreshView()
{
    DDBG ("Refreshing Contour View");

    // With no valid device the combos and settings are left untouched, but filter visibility and
    // repaints still happen.
    if (device.IsValid())
    {
        PopulateComboBoxes();

        // Nothing is read unless the bound model is an AppState.
        if (const auto* appState = dynamic_cast<Models::AppState*> (GetModel()))
            WithFamily ([this, appState] (auto family, auto& settings)
            {
                // The record is refreshed from the model first, so the view always shows the
                // model's latest values.
                RefreshFromModel (family, settings, *appState);
                ShowSettings (family, settings);
            });
    }

    ShowFilters();

    if (auto* g = graph.getComponent())
    {
        g->RepaintCurves();
        g->RepaintHandles();
    }
}

template <typename Family>
void Contour::RefreshFromModel (Family family, typename Family::Settings& settings, const Models::AppState& appState)
{
    const auto* cached = appState.template GetDeviceSettings<Family> (device);

    // When the model has no settings for this device, the current record is kept unchanged.
    if (cached == nullptr)
        return;

    // The band being dragged keeps the user's frequency; the speaker's report lags behind it.
    if (isTimerRunning() && draggedHandle != -1)
    {
        // The dragged filter's frequency is saved before the record is overwritten, then clamped
        // back in with the band's limits.
        const auto* dragged = DraggableFilter<Family> (settings, draggedHandle);
        const auto remembered = dragged != nullptr ? dragged->frequency : 0.0f;
        settings = *cached;

        if (dragged != nullptr)
            ClampContourFrequency (family, settings, draggedHandle, remembered);
    }
    else
    {
        settings = *cached;
    }
}

template <typename Family>
void Contour::ShowSettings (Family, const typename Family::Settings& settings)
{
    using Traits = ContourTraits<Family>;
    const bool deskOn = settings.active_preset == kDeskPreset;
    const float lowFrequency = Traits::LowFrequency (settings);
    const int order = Traits::HighPassOrder (lowFrequency);
    const auto& desk1 = Traits::Desk1 (settings);

    SelectComboItem (lfextComboId, lowFrequency);
    SelectComboItem (lfComboId, settings.low_filter.gain_db);
    // The amount is recovered from the first desk gain, e.g. Cadrin at −3 dB → −3 / −6 = 0.5,
    // which selects "50 %".
    SelectComboItem (deskComboId, deskOn ? desk1.gain_db / Traits::desk1PerAmount : 0.0f);
    SelectComboItem (midComboId, settings.mid_filter.gain_db);
    SelectComboItem (hfComboId, settings.high_filter.gain_db);

    if (auto* deskLabel = FindWidget (deskLabelId))
        deskLabel->setVisible (deskOn);

    // Without a graph the combos still update, but the curves are skipped.
    auto* g = graph.getComponent();

    if (g == nullptr)
        return;

    highPassCurve->SetOrder (order);
    highPassCurve->SetFrequency (lowFrequency);
    highPassCurve->Update();

    for (auto [band, curve, filter] : { std::tuple { LowBand, lowCurve, &settings.low_filter },
                                        std::tuple { MidBand, midCurve, &settings.mid_filter },
                                        std::tuple { HighBand, highCurve, &settings.high_filter } })
    {
        SetBand (curve, 0, *filter, filter->gain_db);
        curve->Update();
        g->SetHandleFrequency (band, filter->frequency);
    }

    // With the desk preset off the speaker ignores the desk filters; their gains are kept for later.
    const float desk1Gain = deskOn ? desk1.gain_db : 0.0f;
    corvane::shared::Filter desk2 { 1000.0f, 0.0f, 1.0f };   // neutral for a single desk filter
    float desk2Gain = 0.0f;

    // Families with two desk filters show the two-section curve and hide the single DeskBand
    // curve; Cadrin does the reverse.
    if constexpr (Traits::twoDeskFilters)
    {
        desk2 = Traits::Desk2 (settings);
        desk2Gain = deskOn ? desk2.gain_db : 0.0f;

        SetBand (deskPairCurve, 0, desk1, desk1Gain);
        SetBand (deskPairCurve, 1, desk2, desk2Gain);
        deskPairCurve->Update();
        g->SetCurveEnabled (DeskPairCurveId, true);
        g->SetCurveVisible (DeskPairCurveId, true);
        g->SetCurveEnabled (DeskBand, false);
        g->SetCurveVisible (DeskBand, false);
    }
    else
    {
        SetBand (deskCurve, 0, desk1, desk1Gain);
        deskCurve->Update();
        g->SetCurveEnabled (DeskPairCurveId, false);
        g->SetCurveVisible (DeskPairCurveId, false);
        g->SetCurveEnabled (DeskBand, true);
        g->SetCurveVisible (DeskBand, true);
    }

    // The desk handle is hidden for every family, so no desk drag can start from the graph.
    g->SetHandleVisible (DeskBand, false);

    contourCurve->SetHighPass (lowFrequency, order);
    contourCurve->SetLowShelf (settings.low_filter.frequency, settings.low_filter.q, settings.low_filter.gain_db);
    contourCurve->SetMidPeak (settings.mid_filter.frequency, settings.mid_filter.q, settings.mid_filter.gain_db);
    contourCurve->SetHighShelf (settings.high_filter.frequency, settings.high_filter.q, settings.high_filter.gain_db);
    // For Cadrin the second desk section is the neutral filter with gain 0, so it adds nothing to
    // the contour.
    contourCurve->SetDeskFilters (desk1.frequency, desk1.q, desk1Gain, desk2.frequency, desk2.q, desk2Gain);
    contourCurve->Update();
}

void Contour::SelectComboItem (const juce::Identifier& comboBoxId, float value)
{
    const auto* table = GetValueTable (comboBoxId);
    auto* comboBox = dynamic_cast<juce::ComboBox*> (FindWidget (comboBoxId));

    if (table == nullptr || comboBox == nullptr)
        return;

    // The first item whose value matches exactly is selected; if none matches, the current
    // selection stays.
    for (const auto& [itemId, itemValue] : *table)
    {
        if (itemValue == value)
        {
            comboBox->setSelectedId (itemId, juce::dontSendNotification);
            return;
        }
    }
}

void Contour::ShowFilters()
{
    auto* g = graph.getComponent();
    auto* button = dynamic_cast<juce::Button*> (FindWidget (showFiltersButtonId));

    if (g == nullptr || button == nullptr)
        return;

    const bool show = button->getToggleState();

    // Toggles every curve id in the range HighPassCurveId to HighBand, which includes the desk
    // pair curve.
    for (int id = HighPassCurveId; id <= HighBand; ++id)
        g->SetCurveVisible (id, show);

    g->SetCurveFilled (ContourCurveId, ! show);
}

//==============================================================================
void Contour::WidgetValueChanged (juce::Identifier widgetId, juce::Component*, juce::var newValue)
{
    LogWidgetValue ("Contour: Received WidgetValueChanged: ", widgetId, newValue);

    if (widgetId == closeButtonId)
    {
        // Closing only clears the model's visibility flag; hiding the view is left to whoever
        // watches that property.
        if (auto* boundModel = GetModel())
            boundModel->SetProperty (AppStateIds::ContourViewVisible, false);

        return;
    }

    if (widgetId == showFiltersButtonId)
    {
        ShowFilters();

        if (auto* g = graph.getComponent())
            g->RepaintCurves();

        return;
    }

    const auto* table = GetValueTable (widgetId);

    if (table == nullptr)
        return;

    // Items and tables are built together, so an id without a value is not a user's choice.
    const auto entry = table->find ((int) newValue);

    if (entry == table->end())
        return;

    const float value = entry->second;

    // Not forced, so during a drag the choice waits for the next timer tick to be sent.
    if (WithFamily ([&] (auto family, auto& settings) { ComboValueChosen (family, settings, widgetId, value); }))
        NotifySettingsChanged (false);
}

template <typename Family>
void Contour::ComboValueChosen (Family, typename Family::Settings& settings, const juce::Identifier& widgetId, float value)
{
    using Traits = ContourTraits<Family>;

    if (widgetId == lfextComboId)
    {
        // Writes the family's own low-frequency field: hpf_frequency for Cadrin and Gavet,
        // lf_ext_frequency for Dolvek.
        Traits::LowFrequency (settings) = value;
    }
    else if (widgetId == lfComboId)
    {
        settings.low_filter.gain_db = value;
    }
    else if (widgetId == midComboId)
    {
        settings.mid_filter.gain_db = value;
    }
    else if (widgetId == hfComboId)
    {
        settings.high_filter.gain_db = value;
    }
    else if (widgetId == deskComboId)
    {
        // "OFF" switches the preset off and keeps the gains, so turning it on again restores them.
        if (value == 0.0f)
        {
            settings.active_preset = 0;
            return;
        }

        settings.active_preset = kDeskPreset;
        // E.g. Dolvek at amount 0.5 sets the first desk filter to −1.5 dB and the second to +2 dB.
        Traits::Desk1 (settings).gain_db = Traits::desk1PerAmount * value;

        if constexpr (Traits::twoDeskFilters)
            Traits::Desk2 (settings).gain_db = Traits::desk2PerAmount * value;
    }
}

//==============================================================================
void Contour::HandleClicked (int handleId)
{
    // The position stays empty when there is no graph.
    juce::String position;

    if (auto* g = graph.getComponent())
        position = g->GetHandlePosition (handleId).toString();

    DDBG ("Handle " + juce::String (handleId) + " received mouse click" + " Pos: " + position);
}

void Contour::GraphClicked (juce::Point<int> position)
{
    DDBG ("Graph received mouse click at " + position.toString());
}

void Contour::GraphDoubleClicked (juce::Point<int> position)
{
    DDBG ("Graph received mouse double click at " + position.toString());
}

void Contour::HandleDragStarted (int handleId)
{
    DDBG ("Handle " + juce::String (handleId) + " drag started");
    // The speaker gets the settings as they were before the drag, then the timer paces it.
    NotifySettingsChanged (true);
    startTimer (dragTimerPeriodMs);
    // The timer starts before draggedHandle is set, and RefreshFromModel checks both before
    // keeping the dragged frequency.
    draggedHandle = handleId;
}

void Contour::HandleDragged (int handleId, juce::Point<float> frequencyAndGain)
{
    DDBG ("Handle " + juce::String (handleId) + " received mouse drag" + " Pos: " + frequencyAndGain.toString());

    // Only the frequency moves; the handles stay on their line whatever gain the pointer proposes.
    WithFamily ([&] (auto family, auto& settings) { ClampContourFrequency (family, settings, handleId, frequencyAndGain.x); });

    // While the timer runs this call sends nothing, so during a drag listeners hear only from the
    // timer.
    NotifySettingsChanged (false);
    // Redraws at once, re-reading the model while keeping the dragged band's frequency.
    RefreshView();
}

void Contour::HandleDragEnded (int handleId)
{
    DDBG ("Handle " + juce::String (handleId) + " drag ended");
    draggedHandle = -1;
    stopTimer();
    // A forced final notification, so the last dragged position reaches listeners after the timer
    // has stopped.
    NotifySettingsChanged (true);
}

void Contour::timerCallback()
{
    // Each tick sends the record as it currently stands, pacing updates during a drag to
    // dragTimerPeriodMs.
    NotifySettingsChanged (true);
}

template <typename Family>
bool Contour::ClampContourFrequency (Family, typename Family::Settings& settings, int band, float frequency)
{
    auto* filter = DraggableFilter<Family> (settings, band);
    const auto* limits = FindLimits (band);

    if (filter == nullptr || limits == nullptr)
        return false;

    // A proposal that is not a number counts as the lower end, as the graph's mappings do, so no
    // NaN ever reaches the speaker.
    filter->frequency = ! (frequency >= limits->lower) ? limits->lower : juce::jmin (frequency, limits->upper);
    return true;
}

void Contour::NotifySettingsChanged (bool force)
{
    // A forced call skips the timer gate; an unforced one is dropped while a drag's timer is
    // running.
    if (! force && isTimerRunning())
        return;

    WithFamily ([this] (auto, const auto& settings)
    {
        // Each listener receives the device and the record of the device's family.
        listeners.Walk ([this, &settings] (Listener& listener) { listener.ContourSettingsChanged (device, settings); });
    });
}

} // namespace Corvane::Products::Calyra::Controllers
