#pragma once

#include "OpenGLComponent.h"

#include <array>
#include <mutex>

namespace Corvane::Plexa
{

/** The quad an image component draws: its corners in the target's pixels (y from the bottom)
    and its four vertices as x, y, z, u, v (normalised device coordinates and texture position). */
struct ImageQuad
{
    QuadCorners corners;
    std::array<float, 20> vertices {};
};

/** The quad for a component with the given bounds in its parent, drawn at the scale with the
    vertical offset into a target of the given size. */
ImageQuad BuildImageQuad (juce::Rectangle<int> bounds, float scaleX, float scaleY, int verticalOffset,
                          juce::Point<int> targetSize);

/**
    Draws one image as a textured quad with a shader program of its own, into the OpenGL context
    of the target it is attached to (see OpenGLComponent).

    SetImage may be called on the message thread at any time: the pixels are copied under a lock
    and uploaded at the next render (no worker thread is needed for that). The quad is rebuilt when the component's or the target's
    bounds change or the scale or point is set.
*/
class OpenGLImageComponent : public OpenGLComponent,
                             private juce::ComponentListener
{
public:
    /** Two triangles over the quad's corners (top-right, bottom-right, bottom-left, top-left). */
    static constexpr std::array<juce::uint32, 6> quadIndices { 0, 1, 3, 1, 2, 3 };

    OpenGLImageComponent();
    ~OpenGLImageComponent() override;

    /** Copies the image (as ARGB) to be drawn; a null image draws nothing. */
    void SetImage (const juce::Image& image);

    void AttachTo (juce::Component* target) override;
    void SetPoint (juce::Point<int> point) override;
    void ContextCreated() override;
    void Render() override;
    void ContextClosing() override;
    void SetScale (float x, float y) override;

    int GetVerticalOffset() const noexcept   { return verticalOffset; }

    void moved() override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void UpdateGeometry();

    // Pixels and geometry cross from the message thread to the context's thread under the lock.
    std::mutex lock;
    std::vector<juce::uint32> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::atomic<bool> uploaded { false };

    juce::Rectangle<int> bounds;
    juce::Rectangle<int> targetBounds;
    bool targetVisible = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int verticalOffset = 0;
    bool dirty = true;

    // The context's thread only.
    juce::uint32 texture = 0;
    juce::uint32 vertexBuffer = 0;
    juce::uint32 indexBuffer = 0;
    juce::uint32 program = 0;
    bool initialised = false;
    juce::Rectangle<int> lastTargetBounds;
    QuadCorners corners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLImageComponent)
};

} // namespace Corvane::Plexa
