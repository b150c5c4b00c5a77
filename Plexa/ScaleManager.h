#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Corvane::Plexa
{

/**
    The arithmetic of the interface scaler, free of any window, display or application state:
    everything the scaler reads from the desktop is passed in, so the rules can be checked for
    any screen and frame without a window manager.
*/
namespace ScaleMath
{
    /** Pixels kept free below the window when the code runs inside a plug-in host. */
    int VerticalReserve (bool standalone) noexcept;

    /** The area of a display that the window may use: its user area, or its total area when the
        user area is empty in either direction. */
    juce::Rectangle<int> UsableArea (juce::Rectangle<int> userArea, juce::Rectangle<int> totalArea) noexcept;

    /** True when a component of this size covers the display's user area or its total area. */
    bool FillsDisplay (int width, int height, juce::Rectangle<int> userArea, juce::Rectangle<int> totalArea) noexcept;

    struct ConstraintInput
    {
        int designWidth = 1, designHeight = 1;
        float minScale = 1.0f, maxScale = 1.0f;
        float scaleX = 1.0f, scaleY = 1.0f;
        int frameWidth = 0, frameHeight = 0;        // left + right and top + bottom of the window frame
        bool attached = false;                      // a component is attached
        bool fillingDisplay = false;                // the attached component fills its display
        juce::Rectangle<int> displayArea;           // UsableArea of the display under the attached component
        bool standalone = true;
    };

    struct Constraints
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        double aspect = 0.0;
        bool changed = false;                       // the display capped the size: scale and window follow
        float scaleX = 1.0f, scaleY = 1.0f;         // the scale factors to store afterwards
    };

    /** The window's size limits; nothing when the minimum width comes out at 0 or less. */
    std::optional<Constraints> ComputeConstraints (const ConstraintInput& input) noexcept;

    struct Fit
    {
        float scaleX = 1.0f, scaleY = 1.0f;
        juce::Point<int> offset;
    };

    /** The transform of the content for an attached component of this size; nothing when the size
        must not change the scale (128 pixels wide or less, or no height). */
    std::optional<Fit> ComputeFit (int width, int height, int designWidth, int designHeight,
                                   bool fillingDisplay, bool standalone) noexcept;

    /** The height cap of an interactive resize: the new bounds, limited to the height limit with
        the width following the aspect ratio. */
    juce::Rectangle<int> CapHeight (juce::Rectangle<int> bounds, int heightLimit, double aspect) noexcept;

    /** The height limit of an interactive resize: the limits' height, or inside a plug-in host the
        height of the display's user area less 50 pixels at every side. */
    int HeightLimit (int limitsHeight, bool standalone, bool attached, juce::Rectangle<int> userArea) noexcept;
} // namespace ScaleMath

/**
    Shows an interface laid out at one design size at whatever size the user gives the window.

    It listens to the attached component (the window's content), keeps the window's size limits
    and aspect ratio in step with the design size and the screen, and transforms the content
    component so that it fills the attached one, centred where the proportions differ.
    Message thread only.
*/
class ScaleManager : public juce::ComponentListener,
                     public juce::ComponentBoundsConstrainer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void ResizeStarted() {}
        virtual void ScaleChanged() {}
        virtual void DesignSizeChanged() {}
        virtual void ScaleUpdated (float /*scaleX*/, float /*scaleY*/) {}
    };

    ScaleManager() = default;
    ~ScaleManager() override;

    void SetComponent (juce::Component* componentToAttach);
    void SetContentComponent (juce::Component* content);
    void SetDesignSize (int width, int height);
    void SetScale (float newScaleX, float newScaleY);
    void SetMinScale (float scale);
    void SetMaxScale (float scale);

    float GetScaleX() const noexcept   { return scaleX; }
    float GetScaleY() const noexcept   { return scaleY; }
    int GetScaledWidth() const noexcept;
    int GetScaledHeight() const noexcept;
    float GetDisplayScale() const;

    void AddListener (Listener* listener);
    void RemoveListener (Listener* listener);

    void UpdateConstraints();

    // juce::ComponentListener
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    // juce::ComponentBoundsConstrainer
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
    void resizeStart() override;
    void resizeEnd() override;

private:
    bool IsFillingDisplay (const juce::Component& component) const;
    const juce::Displays::Display* DisplayUnderAttached (bool screenCoordinates) const;
    juce::ResizableWindow* AttachedWindow() const;
    static bool IsStandalone();

    template <typename Call>
    void CallListeners (Call&& call)
    {
        // Last registered first; a listener may remove itself during the call.
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                call (*listeners.getUnchecked (i));
    }

    juce::Component* content = nullptr;
    juce::Component* attached = nullptr;
    juce::Array<Listener*> listeners;
    int designWidth = 1, designHeight = 1;
    float minScale = 1.0f, maxScale = 1.0f;
    float scaleX = 1.0f, scaleY = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleManager)
};

} // namespace Corvane::Plexa
