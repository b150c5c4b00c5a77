#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Corvane::Plexa
{

/** The four corners of a drawn quad in the target's pixels, y counted from the bottom. */
struct QuadCorners
{
    juce::Point<float> topRight, bottomRight, bottomLeft, topLeft;
};

/** The area a read-back takes: from the bottom-left corner, (right - left) by (top - bottom),
    times the context's rendering scale. */
juce::Rectangle<int> ReadBackArea (const QuadCorners&, double renderingScale);

/** Copies bottom-up BGRA rows (as the framebuffer gives them) into an ARGB image, top row first. */
juce::Image ImageFromBottomUpRows (const juce::uint8* pixels, int width, int height);

/**
    A component that drives an OpenGL context attached to a target component (usually its parent)
    and can read the area it rendered back into an image.

    The context's callbacks arrive, on the context's thread, at ContextCreated, Render and
    ContextClosing. A subclass draws in Render and calls ReadBackIfRequested at its end; its
    destructor must call AttachTo (nullptr) first, so that no callback reaches a half-destroyed
    object.

    Read-back: RequestReadBack asks the next render for its area; IsReadBackReady tells when the
    image is there and TakeReadBackImage takes it. With SetPausedWhileReadBackReady (true),
    rendering stops while a taken-back image waits, so that it shows the frame it was taken from.
*/
class OpenGLComponent : public juce::Component
{
public:
    OpenGLComponent();
    ~OpenGLComponent() override;

    /** Attaches the context to the target; the same target does nothing, none detaches. */
    virtual void AttachTo (juce::Component* target);
    virtual void SetPoint (juce::Point<int> point);
    virtual void ContextCreated() {}
    virtual void Render() {}
    virtual void ContextClosing() {}
    virtual void SetScale (float /*x*/, float /*y*/) {}

    juce::OpenGLContext& GetContext() noexcept        { return context; }
    juce::Component* GetTarget() const noexcept       { return target; }
    juce::Point<int> GetPoint() const noexcept        { return point; }

    void RequestReadBack() noexcept                   { readBackRequested.store (true); }
    bool IsReadBackReady() const noexcept             { return readBackReady.load(); }
    /** The last read-back (null before the first); clears the ready flag. */
    juce::Image TakeReadBackImage();
    void SetPausedWhileReadBackReady (bool shouldPause) noexcept   { pauseWhileReady.store (shouldPause); }

protected:
    /** Whether a read-back is asked for; a render reads it where it takes its geometry. */
    bool IsReadBackRequested() const noexcept { return readBackRequested.load(); }
    /** True while a ready read-back holds rendering. */
    bool IsRenderingPaused() const noexcept   { return pauseWhileReady.load() && readBackReady.load(); }

    /** On the context's thread, after drawing: reads the quad's area back when one was asked for. */
    void ReadBackIfRequested (const QuadCorners& corners);

    juce::OpenGLContext context;
    juce::Component* target = nullptr;
    juce::Point<int> point;

private:
    struct Forwarder;

    void Detach();

    std::unique_ptr<Forwarder> forwarder;
    std::atomic<bool> readBackRequested { false };
    std::atomic<bool> readBackReady { false };
    std::atomic<bool> pauseWhileReady { false };
    std::vector<juce::uint8> readBackPixels;
    juce::Image readBackImage;
    juce::CriticalSection readBackLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLComponent)
};

} // namespace Corvane::Plexa
