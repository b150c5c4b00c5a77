#pragma once

#include "Calyra_ControllerBase.h"
#include "Calyra_DeviceInfo.h"
#include "Calyra_EQGraph.h"
#include "Calyra_ListenerSet.h"
#include "Calyra_SpeakerFamilies.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace Corvane::Products::Calyra::Models
{
class AppState;
}

namespace Corvane::Products::Calyra::Controllers
{

class BiquadFilterCurve;
class ButterHighPassCurve;
class ContourCurve;

/**
    The controller of the contour panel ("ContourPanel.xml"): the tone controls of one speaker on
    an EQ graph (one curve per filter, their sum, the bands' frequency limits, handles for the LF,
    MID and HF frequencies) with five combo boxes for the gains and the low-frequency extension.

    It edits its own copy of the speaker's settings and hands that copy to its listeners (the main
    controller, which sends it to the speaker). Handle drags are throttled: the copy goes out when
    a drag starts, at every tick of the drag timer while it lasts (changed or not) and when it
    ends; a combo-box change goes out at once. The graph never moves a handle by itself: a drag
    stores the clamped frequency in the copy, and the refresh it triggers moves the handle.

    The main controller creates it, registers as its listener, binds it to the application-state
    model (SetModel) and a view (SetView builds the panel), and calls SetDevice whenever the view
    opens for a speaker. Message thread only: widget events, graph callbacks and the timer all
    arrive there.
*/
class Contour : public Base,
                public Widgets::EQGraph::Listener,
                public juce::Timer
{
public:
    using CadrinSettings = HW::CadrinFamily::Settings;
    using GavetSettings = HW::GavetFamily::Settings;
    using DolvekSettings = HW::DolvekFamily::Settings;

    /** Receives the settings copy of the speaker shown, one overload per family; every slot empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void ContourSettingsChanged (const HW::DeviceInfo&, const DolvekSettings&) {}
        virtual void ContourSettingsChanged (const HW::DeviceInfo&, const GavetSettings&) {}
        virtual void ContourSettingsChanged (const HW::DeviceInfo&, const CadrinSettings&) {}
    };

    /** Bands, handle ids and filter curve ids coincide. */
    enum Band { LowBand = 1, DeskBand = 2, MidBand = 4, HighBand = 5 };

    /** Curve ids besides the bands': the low-frequency filter, the pair of desk filters and the sum.
        The limit lines are 100 + band (lower) and 200 + band (upper). */
    enum CurveId { HighPassCurveId = 0, DeskPairCurveId = 3, ContourCurveId = 6,
                   LowerLimitBase = 100, UpperLimitBase = 200 };

    /** The period of the drag timer in milliseconds. */
    static constexpr int kDragTimerPeriodMs = 500;

    Contour();
    ~Contour() override;

    /** Adds the listener unless it is null or already there; listeners are told last added first. */
    void AddListener (Listener* listener);

    /** Copies the speaker (code, serial number, firmware version), then RefreshView. */
    void SetDevice (const HW::DeviceInfo& newDevice);
    const HW::DeviceInfo& GetDevice() const noexcept   { return device; }

    void InitView() override;
    void RefreshView() override;

    /** Every tick while a handle is dragged: the copy goes out, changed or not. */
    void timerCallback() override;

    void HandleClicked (int handleId) override;
    void HandleDragged (int handleId, juce::Point<float> frequencyAndGain) override;
    void HandleDragStarted (int handleId) override;
    void HandleDragEnded (int handleId) override;
    void GraphDoubleClicked (juce::Point<int> position) override;
    void GraphClicked (juce::Point<int> position) override;

    /** Hands the copy of the device's family to every listener, last added first, when forced or
        when no drag is in progress. A device of no known family calls nothing. */
    void NotifySettingsChanged (bool force);

    /** Whether a handle drag is in progress (the main controller skips its checks then). */
    bool IsDragging() const noexcept   { return isTimerRunning(); }
    int GetDraggedHandle() const noexcept   { return draggedHandle; }

    /** The drag timer's period; tests set a long one and call timerCallback themselves. */
    void SetDragTimerPeriod (int milliseconds) noexcept   { dragTimerPeriodMs = milliseconds; }

    /** The graph InitView made, or null. */
    Widgets::EQGraph* GetGraph() const noexcept   { return graph.getComponent(); }

    const CadrinSettings& GetCadrinSettings() const noexcept   { return cadrinSettings; }
    const GavetSettings& GetGavetSettings() const noexcept     { return gavetSettings; }
    const DolvekSettings& GetDolvekSettings() const noexcept   { return dolvekSettings; }

    /** The value behind each item id of a combo box ("LFEXTComboBox", "LFComboBox", ...). */
    const std::map<int, float>* GetValueTable (const juce::Identifier& comboBoxId) const;

protected:
    void WidgetValueChanged (juce::Identifier widgetId, juce::Component* component, juce::var newValue) override;

private:
    /** Calls fn (family tag, own settings copy) for the device's family; false for no known family. */
    template <typename Function>
    bool WithFamily (Function&& function);

    void PopulateComboBoxes();
    template <typename Family>
    void RefreshFromModel (Family, typename Family::Settings& settings, const Models::AppState& appState);
    template <typename Family>
    void ShowSettings (Family, const typename Family::Settings& settings);
    template <typename Family>
    void ComboValueChosen (Family, typename Family::Settings& settings, const juce::Identifier& widgetId, float value);
    template <typename Family>
    bool ClampContourFrequency (Family, typename Family::Settings& settings, int band, float frequency);

    void ShowFilters();
    void SelectComboItem (const juce::Identifier& comboBoxId, float value);

    /** The panel's widget of that id; logs when the panel lacks it. */
    juce::Component* FindWidget (const juce::Identifier& id) const;

    HW::DeviceInfo device;
    CadrinSettings cadrinSettings {};
    GavetSettings gavetSettings {};
    DolvekSettings dolvekSettings {};
    int draggedHandle = -1;
    int dragTimerPeriodMs = kDragTimerPeriodMs;
    // Not juce::ListenerList: GCC 12 flags its 7.0.5 iterator (-Wdangling-pointer); this walks
    // the same way, last added first, skipping a listener removed during the walk.
    ListenerSet<Listener> listeners;
    std::map<int, float> lfextValues, lfValues, deskValues, midValues, hfValues;

    // The shared data owns the graph; it may outlive or predecease this controller.
    juce::Component::SafePointer<Widgets::EQGraph> graph;
    std::unique_ptr<Widgets::EQGraph> ownGraph;   // only when there is no shared data to hold it
    ButterHighPassCurve* highPassCurve = nullptr;
    BiquadFilterCurve* lowCurve = nullptr;
    BiquadFilterCurve* deskCurve = nullptr;
    BiquadFilterCurve* deskPairCurve = nullptr;
    BiquadFilterCurve* midCurve = nullptr;
    BiquadFilterCurve* highCurve = nullptr;
    ContourCurve* contourCurve = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Contour)
};

} // namespace Corvane::Products::Calyra::Controllers
