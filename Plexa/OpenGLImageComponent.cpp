/*
 * Draws one ARGB image as a textured quad into the context of an attached target. On the message
 * thread SetImage copies pixels, and this component's callbacks and the target's listener
 * callbacks record bounds, visibility and scale, all under one mutex. On the context's thread
 * ContextCreated makes the texture, buffers and shader program; Render rebuilds the vertices when
 * geometry changed, uploads the pixels once per SetImage, draws two triangles and answers a
 * pending read-back. ContextClosing frees the objects and marks the image for upload into a later
 * context.
 */
#include "OpenGLImageComponent.h"

#include <cstring>
#include <iostream>

namespace Corvane::Plexa
{

using namespace juce::gl;

namespace
{
// Positions arrive already in normalised device coordinates, so they pass through unchanged.
const char* const vertexProgram =
    "attribute vec3 aPos;\n"
    "attribute vec2 aTexCord;\n"
    "varying vec2 texCord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4 (aPos, 1.0);\n"
    "    texCord = aTexCord;\n"
    "}\n";

// The texture's first row is the image's top row; sampling at 1 - v places it at the vertices with
// v = 1, the top ones BuildImageQuad makes.
const char* const fragmentProgram =
    "varying vec2 texCord;\n"
    "uniform sampler2D uTexture0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D (uTexture0, vec2 (texCord.x, 1.0 - texCord.y));\n"
    "}\n";

constexpr int infoLogLength = 2048;

/** Shader failures go to standard output, as the graphics driver's own messages do; work goes on. */
template <typename ReadLog>
void PrintFailure (const char* failure, ReadLog readLog)
{
    // The zeroed buffer prints as empty text when the driver writes no log; longer logs are cut at
    // infoLogLength.
    GLchar log[infoLogLength] = {};
    readLog (log);
    std::cout << failure << log << std::flush;
}

GLuint CompileShader (GLenum type, const char* source, const char* failure)
{
    const auto shader = glCreateShader (type);
    glShaderSource (shader, 1, &source, nullptr);
    glCompileShader (shader);

    GLint compiled = 0;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &compiled);

    if (compiled == 0)
        PrintFailure (failure, [shader] (GLchar* log) { glGetShaderInfoLog (shader, infoLogLength, nullptr, log); });

    // Returned even when compiling failed, so linking still runs and reports its own failure.
    return shader;
}
} // namespace

ImageQuad BuildImageQuad (juce::Rectangle<int> bounds, float sx, float sy, int offset, juce::Point<int> targetSize)
{
    const auto x = static_cast<float> (bounds.getX());
    const auto y = static_cast<float> (bounds.getY());
    const auto right = static_cast<float> (bounds.getRight());
    const auto bottom = static_cast<float> (bounds.getBottom());
    const auto o = static_cast<float> (offset);
    const auto tw = static_cast<float> (targetSize.x);
    const auto th = static_cast<float> (targetSize.y);

    ImageQuad quad;
    // Component y grows downward and the target's pixels upward, so each y is scaled, shifted by
    // the offset and subtracted from the target height.
    quad.corners.topRight = { right * sx, th - (y * sy + o) };
    quad.corners.bottomRight = { right * sx, th - (bottom * sy + o) };
    quad.corners.bottomLeft = { x * sx, th - (bottom * sy + o) };
    quad.corners.topLeft = { x * sx, th - (y * sy + o) };

    const juce::Point<float> points[] = { quad.corners.topRight, quad.corners.bottomRight,
                                          quad.corners.bottomLeft, quad.corners.topLeft };
    const float textureCoordinates[][2] = { { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 1.0f } };

    for (size_t i = 0; i < 4; ++i)
    {
        auto* vertex = quad.vertices.data() + i * 5;
        // Pixels map to -1 .. 1 through half the target size; e.g. bounds (10, 20, 100, 50) at
        // scale 1, offset 0, target 200 x 200: top-right (110, 180) becomes (0.1, 0.8),
        // bottom-left (10, 130) becomes (-0.9, 0.3).
        vertex[0] = points[i].x / (tw / 2.0f) - 1.0f;
        vertex[1] = points[i].y / (th / 2.0f) - 1.0f;
        vertex[2] = 0.0f;
        vertex[3] = textureCoordinates[i][0];
        vertex[4] = textureCoordinates[i][1];
    }

    return quad;
}

//==============================================================================
OpenGLImageComponent::OpenGLImageComponent() = default;

OpenGLImageComponent::~OpenGLImageComponent()
{
    // The context's callbacks must stop before this object's members go.
    AttachTo (nullptr);
}

void OpenGLImageComponent::SetImage (const juce::Image& image)
{
    // Converted and copied before the lock is taken, so the context's thread waits only for the
    // swap.
    std::vector<juce::uint32> copy;
    int width = 0, height = 0;

    if (image.isValid())
    {
        const auto argb = image.convertedToFormat (juce::Image::ARGB);
        width = argb.getWidth();
        height = argb.getHeight();
        copy.resize (static_cast<size_t> (width) * static_cast<size_t> (height));

        const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            std::memcpy (copy.data() + static_cast<size_t> (y) * static_cast<size_t> (width),
                         data.getLinePointer (y), static_cast<size_t> (width) * 4);
    }

    const std::lock_guard<std::mutex> guard (lock);
    pixels = std::move (copy);
    pixelWidth = width;
    pixelHeight = height;
    // Stored false under the same lock as the pixels, so the next Render uploads exactly these; a
    // null image leaves the vector empty and Render draws nothing.
    uploaded.store (false);
}

void OpenGLImageComponent::AttachTo (juce::Component* newTarget)
{
    if (newTarget == target)
        return;

    // The listener follows the target: removed from the old one before the base class replaces the
    // pointer, added to the new one after.
    if (target != nullptr)
        target->removeComponentListener (this);

    OpenGLComponent::AttachTo (newTarget);

    if (target != nullptr)
        target->addComponentListener (this);

    UpdateGeometry();
}

void OpenGLImageComponent::SetPoint (juce::Point<int> newPoint)
{
    OpenGLComponent::SetPoint (newPoint);

    // The scale is read and the lock released before SetScale, which locks the same non-recursive
    // mutex; SetScale then recomputes the offset from the new point.
    float x, y;
    {
        const std::lock_guard<std::mutex> guard (lock);
        x = scaleX;
        y = scaleY;
    }

    SetScale (x, y);
}

void OpenGLImageComponent::SetScale (float x, float y)
{
    const std::lock_guard<std::mutex> guard (lock);
    scaleX = x;
    scaleY = y;
    // The point's y at the vertical scale, truncated: y 15 at scale 1.5 gives 22.
    verticalOffset = static_cast<int> (static_cast<float> (point.y) * y);
    dirty = true;
}

void OpenGLImageComponent::moved()                 { UpdateGeometry(); }
void OpenGLImageComponent::resized()               { UpdateGeometry(); }
void OpenGLImageComponent::componentMovedOrResized (juce::Component&, bool, bool)   { UpdateGeometry(); }
void OpenGLImageComponent::componentVisibilityChanged (juce::Component&)            { UpdateGeometry(); }

void OpenGLImageComponent::componentBeingDeleted (juce::Component& deleted)
{
    // Detaching here keeps the target pointer and listener from outliving the target.
    if (&deleted == target)
        AttachTo (nullptr);
}

void OpenGLImageComponent::UpdateGeometry()
{
    const std::lock_guard<std::mutex> guard (lock);

    // A moved or resized component is drawn at its new place.
    if (getBounds() != bounds)
        dirty = true;

    // Only this component's own bounds mark the quad dirty; a change of the target's bounds is
    // caught in Render against lastTargetBounds.
    bounds = getBounds();
    targetBounds = target != nullptr ? target->getBounds() : juce::Rectangle<int>();
    targetVisible = target != nullptr && target->isVisible();
}

//==============================================================================
void OpenGLImageComponent::ContextCreated()
{
    glGenTextures (1, &texture);
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The indices never change, so they are uploaded once here; vertices come in Render.
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, sizeof (quadIndices), quadIndices.data(), GL_DYNAMIC_DRAW);

    const auto vertex = CompileShader (GL_VERTEX_SHADER, vertexProgram, "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n");
    const auto fragment = CompileShader (GL_FRAGMENT_SHADER, fragmentProgram, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n");

    program = glCreateProgram();
    glAttachShader (program, vertex);
    glAttachShader (program, fragment);
    glLinkProgram (program);

    GLint linked = 0;
    glGetProgramiv (program, GL_LINK_STATUS, &linked);

    if (linked == 0)
        PrintFailure (" Link_FAILED\n", [this] (GLchar* log) { glGetProgramInfoLog (program, infoLogLength, nullptr, log); });

    glDeleteShader (vertex);
    glDeleteShader (fragment);
    glUseProgram (program);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);

    // initialised is the context thread's own; dirty is shared, so it is set under the lock,
    // making Render fill the new vertex buffer.
    initialised = true;
    const std::lock_guard<std::mutex> guard (lock);
    dirty = true;
}

void OpenGLImageComponent::Render()
{
    // Held through the quad rebuild and the texture upload, so a SetImage or geometry change
    // cannot swap pixels, bounds or scale midway.
    std::unique_lock<std::mutex> guard (lock);

    if (! targetVisible || IsRenderingPaused() || ! initialised || pixels.empty())
        return;

    glUseProgram (program);

    // Rebuilt when the target's bounds changed or a setter marked it dirty; corners keeps the
    // pixel-space quad for read-backs.
    if (targetBounds != lastTargetBounds || dirty)
    {
        const auto quad = BuildImageQuad (bounds, scaleX, scaleY, verticalOffset,
                                          { targetBounds.getWidth(), targetBounds.getHeight() });
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData (GL_ARRAY_BUFFER, sizeof (float) * quad.vertices.size(), quad.vertices.data(), GL_DYNAMIC_DRAW);
        corners = quad.corners;
        lastTargetBounds = targetBounds;
        dirty = false;
    }

    glUniform1i (glGetUniformLocation (program, "uTexture0"), 0);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture);

    // SetImage stores false; the first render after it swaps in true and uploads, so each image is
    // uploaded once.
    if (! uploaded.exchange (true))
    {
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Mipmapped minification relies on the levels glGenerateMipmap builds right after the
        // upload.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, pixelWidth, pixelHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap (GL_TEXTURE_2D);
    }

    // Taken with the geometry: a request made after a move must not be answered by a frame
    // that began before it, with the old area.
    const auto quadCorners = corners;
    const auto readBackWanted = IsReadBackRequested();
    // Drawing uses none of the shared state, so the message thread is let in again before it.
    guard.unlock();

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    const auto position = static_cast<GLuint> (glGetAttribLocation (program, "aPos"));
    const auto textureCoordinate = static_cast<GLuint> (glGetAttribLocation (program, "aTexCord"));
    // Each vertex is 5 floats: position from float 0, texture coordinates from float 3.
    glVertexAttribPointer (position, 3, GL_FLOAT, GL_FALSE, 5 * sizeof (float), nullptr);
    glEnableVertexAttribArray (position);
    glVertexAttribPointer (textureCoordinate, 2, GL_FLOAT, GL_FALSE, 5 * sizeof (float),
                           reinterpret_cast<const void*> (3 * sizeof (float)));
    glEnableVertexAttribArray (textureCoordinate);

    glDrawElements (GL_TRIANGLES, static_cast<GLsizei> (quadIndices.size()), GL_UNSIGNED_INT, nullptr);

    // Leave the state as the framework's own painting expects it.
    glDisableVertexAttribArray (position);
    glDisableVertexAttribArray (textureCoordinate);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture (GL_TEXTURE_2D, 0);
    glUseProgram (0);

    // After drawing and unbinding, so the framebuffer read holds this frame's quad at the corners
    // taken with the geometry.
    if (readBackWanted)
        ReadBackIfRequested (quadCorners);
}

void OpenGLImageComponent::ContextClosing()
{
    // A new context starts without this texture, so the image must be uploaded again there.
    uploaded.store (false);
    glDeleteTextures (1, &texture);
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
    glDeleteProgram (program);
    // Name 0 is ignored by the glDelete calls, so a repeated close deletes nothing; initialised
    // false stops Render until ContextCreated runs again.
    texture = vertexBuffer = indexBuffer = program = 0;
    initialised = false;
}

} // namespace Corvane::Plexa
