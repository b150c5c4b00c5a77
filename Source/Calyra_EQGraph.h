#pragma once

#include "Calyra_ListenerSet.h"
#include "LambdaComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra::Widgets
{

/**
    The frequency-response graph: a logarithmic frequency grid with Hz/kHz labels, a dB grid with
    labels, curves identified by integer ids, and draggable handles with text boxes.

    Curves are computed elsewhere: each is a CurveController that owns its pixel points; the graph
    gives it its size and ranges and draws what it holds. The graph never moves a handle itself:
    a drag is reported to the listeners as a proposed frequency and gain, and the owner sets the
    handle's new position. Three layers keep repaints small: "Lines" (grid), "Graph" (curves) and
    "Handles" (handles and all mouse interaction). Message thread only.
*/
class EQGraph : public juce::Component
{
public:
    //==============================================================================
    /** The base of every curve: it owns its pixel points and knows its area and ranges.
        A subclass's Update computes one dB value per frequency of a ComputeLogFrequencies grid
        and hands them to MapCurveToPixels. */
    class CurveController
    {
    public:
        virtual ~CurveController() = default;

        virtual void ResetFrequencies() = 0;
        virtual void Update() = 0;

        void SetSize (int newWidth, int newHeight) noexcept   { width = newWidth; height = newHeight; }
        void SetFrequencyRange (float minimum, float maximum) noexcept;
        void SetDbRange (float minimum, float maximum) noexcept;
        void SetGraph (EQGraph* newGraph) noexcept            { graph = newGraph; }

        const std::vector<float>& GetXPixels() const noexcept   { return xPixels; }
        const std::vector<float>& GetYPixels() const noexcept   { return yPixels; }
        int GetWidth() const noexcept                           { return width; }
        int GetHeight() const noexcept                          { return height; }

        /** n frequencies evenly spaced on a logarithmic axis over the frequency range; n <= 0 gives none. */
        void ComputeLogFrequencies (std::vector<float>& out, int n) const;

        /** Turns one dB value per grid point into pixel points, then NotifyChanged. Points whose
            value or pixel is not finite are left out, so they never reach a path. */
        void MapCurveToPixels (const std::vector<float>& values);

        /** Tells the graph's listeners that this curve has new points. */
        void NotifyChanged();

    protected:
        int width = 0, height = 0;
        std::vector<float> xPixels, yPixels;
        float minFrequency = 20.0f, maxFrequency = 20000.0f;
        float minDb = -6.0f, maxDb = 6.0f;
        EQGraph* graph = nullptr;
    };

    /** One curve's appearance and its controller. */
    struct CurveInfo
    {
        juce::Colour colour { 0x00000000 };   // invisible until a colour is set
        float thickness = 1.0f;
        bool highlighted = false;
        bool enabled = true;
        bool visible = true;
        bool filled = true;
        bool dashed = false;
        std::unique_ptr<CurveController> controller;
    };

    /** One handle; its position always follows from frequency and gain. */
    struct HandleInfo
    {
        float frequency = 0.0f;
        float gain = 0.0f;
        juce::String label;
        bool visible = true;
    };

    /** Told about presses, drags and curve changes; every callback has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void HandleClicked (int /*handleId*/) {}
        virtual void HandleDragged (int /*handleId*/, juce::Point<float> /*frequencyAndGain*/) {}
        virtual void HandleDragStarted (int /*handleId*/) {}
        virtual void HandleDragEnded (int /*handleId*/) {}
        virtual void GraphDoubleClicked (juce::Point<int> /*position*/) {}
        virtual void GraphClicked (juce::Point<int> /*position*/) {}
        virtual void CurveChanged (int /*curveId*/) {}
        virtual void CurveUpdated (int /*curveId*/, CurveController*) {}
    };

    //==============================================================================
    EQGraph();
    ~EQGraph() override;

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    /** Adds the curve, or gives an existing id a new controller (deleting the old one) while it
        keeps its appearance; the controller is set up for the graph and updated. */
    void AddCurve (int id, CurveController* controller);
    void SetCurveColour (int id, juce::Colour colour);
    void SetCurveThickness (int id, float thickness);
    void SetCurveFilled (int id, bool filled);
    void SetCurveVisible (int id, bool visible);
    void SetCurveEnabled (int id, bool enabled);
    void SetCurveHighlighted (int id);
    void SetCurveDashed (int id);

    void AddHandle (int id, juce::Point<float> frequencyAndGain, const juce::String& label);
    juce::Point<float> GetHandlePosition (int id) const;
    void SetHandleFrequency (int id, float frequency);
    void SetHandleVisible (int id, bool visible);
    void SetHandleFont (const juce::Font& font);
    /** The text of a handle's box: its label, then the frequency ("LF - 999 Hz", "1.3 kHz"). */
    static juce::String GetHandleText (const HandleInfo& handle);

    void SetFrequencyLabelFont (const juce::Font& font);
    void SetDbLabelFont (const juce::Font& font);
    void SetFrequencyLabelColour (juce::Colour colour);
    void SetDbLabelColour (juce::Colour colour);
    void SetFrequencyLabelsVisible (bool shouldBeVisible);
    void SetDbLabelsVisible (bool shouldBeVisible);
    void SetFrequencyLabelsOnTop (bool onTop);
    void SetDbLabelsOnLeft (bool onLeft);

    void SetFrequencyRange (float minimum, float maximum);
    /** 12 gives +12 to -12 dB in steps of 3; any other value +6 to -6 in steps of 2. */
    void SetDbRange (int range);

    void RepaintCurves();
    void RepaintHandles();

    int FindCurveId (const CurveController* controller) const;
    void NotifyCurveUpdated (CurveController* controller);

    const CurveInfo* GetCurve (int id) const;
    const HandleInfo* GetHandle (int id) const;
    const juce::OwnedArray<juce::Label>& GetFrequencyLabels() const noexcept   { return frequencyLabels; }
    const juce::OwnedArray<juce::Label>& GetDbLabels() const noexcept          { return dbLabels; }
    juce::Component* GetLayer (const juce::String& name) const;
    int GetActiveHandle() const noexcept   { return activeHandle; }
    bool IsDragging() const noexcept       { return dragging; }

    //==============================================================================
    // Pixel mappings. A value that is not a number counts as the lower end of its range.
    static int FrequencyToX (float frequency, float minimum, float maximum, int start, int end);
    static float XToFrequency (float x, float minimum, float maximum, int start, int end);
    static int DbToY (float gain, float minimum, float maximum, int start, int end);
    static float YToDb (float y, float minimum, float maximum, int start, int end);

    int FrequencyToX (float frequency, int start, int end) const;
    float XToFrequency (float x, int start, int end) const;
    int DbToY (float gain, int start, int end) const;
    float YToDb (float y, int start, int end) const;

    /** Where a handle is drawn and hit, in "Handles" coordinates; false when its frequency or
        gain is not a number (such a handle is neither drawn nor hit). */
    bool GetHandlePixel (const HandleInfo& handle, juce::Point<int>& pixel) const;

    void resized() override;

private:
    void RebuildFrequencyLabels();
    void AddFrequencyLabel (double frequency);
    void LayoutCurves();
    void ApplyDbLabelLook();

    void PaintGrid (juce::Graphics& g, juce::Component& layer);
    void PaintCurves (juce::Graphics& g, juce::Component& layer);
    void PaintHandles (juce::Graphics& g);

    void HandlesMouseDown (const juce::MouseEvent& e);
    void HandlesMouseDrag (const juce::MouseEvent& e);
    void HandlesMouseUp (const juce::MouseEvent& e);
    juce::Point<float> MouseToValue (const juce::MouseEvent& e) const;

    /** Handles in hit and paint order: ascending id, visible ones before hidden ones, so a hidden
        handle never takes a press from a visible one it overlaps. */
    std::vector<std::pair<int, const HandleInfo*>> HandlesInOrder() const;

    template <typename Setter>
    void ChangeCurve (int id, Setter&& setter);

    float UpperFrequency() const noexcept   { return juce::jmax (maxFrequency, minFrequency); }
    float UpperDb() const noexcept          { return juce::jmax (maxDb, minDb); }

    juce::Font handleFont;
    // Not juce::ListenerList: GCC 12 flags its 7.0.5 iterator (-Wdangling-pointer); this walks
    // the same way, last added first, skipping a listener removed during the walk.
    ListenerSet<Listener> listeners;
    juce::OwnedArray<Plexa::LambdaComponent> layers;
    Plexa::LambdaComponent* linesLayer = nullptr;
    Plexa::LambdaComponent* graphLayer = nullptr;
    Plexa::LambdaComponent* handlesLayer = nullptr;
    int gridMarginX = 30, gridMarginY = 20;
    int curveMarginX = 30, curveMarginY = 20;
    std::map<int, std::unique_ptr<CurveInfo>> curves;
    std::map<int, std::unique_ptr<HandleInfo>> handles;
    std::vector<double> labelFrequencies { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    float minFrequency = 20.0f, maxFrequency = 20000.0f;
    float minDb = -6.0f, maxDb = 6.0f;
    juce::Array<int> dbGridValues;
    juce::Colour gridColour { 0xff424242 };
    bool frequencyLabelsVisible = true, frequencyLabelsOnTop = false;
    juce::Font frequencyLabelFont { 12.0f };
    juce::Colour frequencyLabelColour { 0xff808080 };
    juce::OwnedArray<juce::Label> frequencyLabels;
    bool dbLabelsVisible = true, dbLabelsOnLeft = false;
    juce::Font dbLabelFont { 12.0f };
    juce::Colour dbLabelColour { 0xff808080 };
    juce::OwnedArray<juce::Label> dbLabels;
    bool dragging = false;
    int activeHandle = -1;
    int grabOffsetX = 0, grabOffsetY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraph)
};

} // namespace Corvane::Products::Calyra::Widgets
