/*
 * Routes an OpenGL context's renderer callbacks to overridable methods and reads a drawn quad's
 * area back into an image. AttachTo sets up the context once and attaches it to a target with
 * component painting and continuous repainting; Render-side code calls ReadBackIfRequested, which
 * turns the quad's corners into a scaled pixel rectangle, reads it with glReadPixels and flips the
 * bottom-up rows. Atomic flags and a lock let the message thread request, poll and take that image
 * while the context's thread fills it.
 */
#include "OpenGLComponent.h"

#include <cstring>

namespace Corvane::Plexa
{

using namespace juce::gl;

juce::Rectangle<int> ReadBackArea (const QuadCorners& corners, double scale)
{
    // Each coordinate is multiplied by the rendering scale and rounded; e.g. bottom-left (10, 20)
    // and top-right (110, 70) at scale 2 give x 20, y 40, width 200, height 100.
    const auto scaled = [scale] (float value) { return juce::roundToInt (value * scale); };

    return { scaled (corners.bottomLeft.x), scaled (corners.bottomLeft.y),
             scaled (corners.topRight.x - corners.bottomLeft.x), scaled (corners.topRight.y - corners.bottomLeft.y) };
}

juce::Image ImageFromBottomUpRows (const juce::uint8* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // Rows are packed with no padding; image row y takes source row height - 1 - y, so of 3 rows
    // the last one read becomes the top.
    const auto rowBytes = static_cast<size_t> (width) * 4;

    // BGRA bytes are the framework's ARGB pixels in memory on a little-endian machine.
    for (int y = 0; y < height; ++y)
        std::memcpy (data.getLinePointer (y), pixels + static_cast<size_t> (height - 1 - y) * rowBytes, rowBytes);

    return image;
}

//==============================================================================
struct OpenGLComponent::Forwarder : public juce::OpenGLRenderer
{
    explicit Forwarder (OpenGLComponent& o) : owner (o) {}

    void newOpenGLContextCreated() override   { owner.ContextCreated(); }
    void renderOpenGL() override              { owner.Render(); }
    void openGLContextClosing() override      { owner.ContextClosing(); }

    OpenGLComponent& owner;
};

OpenGLComponent::OpenGLComponent()
    : forwarder (std::make_unique<Forwarder> (*this))
{
}

OpenGLComponent::~OpenGLComponent()
{
    // Detaching first ends the context's use of the renderer before the read-back buffers are
    // cleared.
    Detach();

    const juce::ScopedLock guard (readBackLock);
    readBackPixels = {};
    readBackImage = {};
}

void OpenGLComponent::AttachTo (juce::Component* newTarget)
{
    if (newTarget == target)
        return;

    if (newTarget == nullptr)
    {
        Detach();
        return;
    }

    // Set only while no context exists or is attached; moving to another target keeps the options
    // from the first attach.
    if (context.getRawContext() == nullptr && ! context.isAttached())
    {
        context.setRenderer (forwarder.get());
        context.setContinuousRepainting (true);
        context.setComponentPaintingEnabled (true);
    }

    target = newTarget;
    context.attachTo (*newTarget);
}

void OpenGLComponent::Detach()
{
    // Stands in for releasing this thread's context through the platform: the framework's own
    // call releases it and forgets it as the current one.
    juce::OpenGLContext::deactivateCurrentContext();
    context.detach();
    context.setRenderer (nullptr);
    target = nullptr;
}

void OpenGLComponent::SetPoint (juce::Point<int> newPoint)
{
    point = newPoint;
}

juce::Image OpenGLComponent::TakeReadBackImage()
{
    const juce::ScopedLock guard (readBackLock);
    readBackReady.store (false);
    return readBackImage;
}

void OpenGLComponent::ReadBackIfRequested (const QuadCorners& corners)
{
    if (! readBackRequested.load())
        return;

    // Cleared first so a poller cannot take the previous image as the answer to this request.
    readBackReady.store (false);
    const auto area = ReadBackArea (corners, context.getRenderingScale());

    if (! area.isEmpty())
    {
        const juce::ScopedLock guard (readBackLock);
        readBackPixels.resize (static_cast<size_t> (area.getWidth()) * static_cast<size_t> (area.getHeight()) * 4);

        // With alignment 1 the rows arrive exactly width * 4 bytes apart, as the buffer size
        // assumes.
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (area.getX(), area.getY(), area.getWidth(), area.getHeight(), GL_BGRA, GL_UNSIGNED_BYTE,
                      readBackPixels.data());
        readBackImage = ImageFromBottomUpRows (readBackPixels.data(), area.getWidth(), area.getHeight());
    }

    readBackReady.store (true);
    readBackRequested.store (false);
}

} // namespace Corvane::Plexa
