/*
 * Draws a 360-degree equirectangular image in an OpenGL-rendered component by filling the
 * component with a custom fragment shader. Each pixel becomes a point from -1 to 1 across the
 * bounds, and then a pinhole ray with the given half field of view and aspect. That ray is rotated
 * by the view matrix, and its longitude (atan of z over x) and latitude (asin of y) pick the
 * texel. Yaw and pitch in degrees set the view. A left drag and the mouse wheel change them
 * through a timer whose Tick applies the drag or lets a spin coast, slowed by the damping factor.
 * SetImage only marks the image dirty; the texture is made during paint.
 */
#include "OpenGL360ImageViewer.h"

#include <cmath>

namespace Corvane::Plexa
{

using namespace juce::gl;

namespace
{
constexpr float degreesToRadians = 0.017453292f;

// The framework declares "pixelPos" (the pixel's position in the graphics context) and
// "frontColour" ahead of this code.
const char* const panoramaProgram =
    "uniform vec2 uBoundsPos;\n"
    "uniform vec2 uBoundsInvSize;\n"
    "uniform float uAspectRatio;\n"
    "uniform float uTanHalfFOV;\n"
    "uniform mat3 uViewMat;\n"
    "uniform mat3 uPrevViewMat;\n"
    "uniform sampler2D uTexture;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = pixelPos - uBoundsPos;\n"
    "    vec2 xy = vec2 (2.0 * p.x * uBoundsInvSize.x - 1.0, 1.0 - 2.0 * p.y * uBoundsInvSize.y);\n"
    "    vec3 ray = uViewMat * normalize (vec3 (xy.x * uTanHalfFOV * uAspectRatio, xy.y * uTanHalfFOV, -1.0));\n"
    "    vec2 uv = vec2 (0.5 + atan (ray.z, ray.x) / (2.0 * 3.14159), 0.5 - asin (ray.y) / 3.14159);\n"
    "    vec4 texel = texture2D (uTexture, uv);\n"
    "    gl_FragColor = vec4 (texel.rgb, texel.a * frontColour.a);\n"
    "}\n";

struct Vector3
{
    float x, y, z;
};

Vector3 Cross (Vector3 a, Vector3 b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

Vector3 Normalise (Vector3 v)
{
    const auto length = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0.0f ? Vector3 { v.x / length, v.y / length, v.z / length } : v;
}
} // namespace

std::array<float, 9> ViewMatrix (float yawDegrees, float pitchDegrees)
{
    const auto yawRadians = yawDegrees * degreesToRadians;
    const auto pitchRadians = pitchDegrees * degreesToRadians;

    // The forward vector: yaw turns it in the x-z plane and pitch lifts it toward y.
    const auto f = Normalise ({ std::cos (yawRadians) * std::cos (pitchRadians), std::sin (pitchRadians),
                                std::sin (yawRadians) * std::cos (pitchRadians) });
    // Up is the world up with its part along f removed, via (f x up) x f, and r = u x f completes
    // the frame. At yaw 0 and pitch 0 this gives f (1,0,0), u (0,1,0) and r (0,0,-1). With f
    // straight up or down, f x up is zero, and so are u and r.
    const auto u = Normalise (Cross (Cross (f, { 0.0f, 1.0f, 0.0f }), f));
    const auto r = Normalise (Cross (u, f));

    // Stored row by row with r, u and f as columns, and uploaded with transpose set. The shader's
    // ray has z -1, so the centre pixel looks along -f.
    return { r.x, u.x, f.x,
             r.y, u.y, f.y,
             r.z, u.z, f.z };
}

float WrapDegrees (float degrees)
{
    // std::remainder gives -180 to 180: 370 becomes 10 and 190 becomes -170.
    return std::remainder (degrees, 360.0f);
}

float ClampPitch (float value, float minimum, float maximum)
{
    // The caller's limits apply first, then the fixed viewerPitchLimit bound.
    return juce::jlimit (-viewerPitchLimit, viewerPitchLimit, juce::jlimit (minimum, maximum, value));
}

juce::Point<int> TextureSizeFor (int width, int height, int maximum)
{
    const auto longer = std::max (width, height);

    // A maximum of 0 or less, as when the GL size query leaves it at 0, keeps the size as is.
    if (maximum <= 0 || longer <= maximum)
        return { width, height };

    if (width >= height)
        return { maximum, static_cast<int> (static_cast<juce::int64> (height) * maximum / width) };

    return { static_cast<int> (static_cast<juce::int64> (width) * maximum / height), maximum };
}

juce::Point<float> DragAngles (juce::Point<float> startAngles, juce::Point<float> dragStart, juce::Point<float> dragNow,
                               float fieldOfView, int width, int height)
{
    if (width <= 0 || height <= 0)
        return startAngles;

    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    // Both axes move by fieldOfView degrees per component height of drag, since (w / h) *
    // (fieldOfView / w) is fieldOfView / h. With fieldOfView 90 and height 450, a 45-pixel drag to
    // the right lowers yaw by 9 degrees.
    return { startAngles.x - (w / h) * (fieldOfView / w) * (dragNow.x - dragStart.x),
             startAngles.y - (dragNow.y - dragStart.y) * fieldOfView / h };
}

float SmoothVelocity (float change, float previous, bool first)
{
    // A change of 2 after a velocity of 1 gives 1.7; the first tick of a drag takes the change
    // alone.
    return first ? change : 0.7f * change + 0.3f * previous;
}

bool IsSpinOver (float yawVelocity, float pitchVelocity)
{
    // The threshold is in degrees per tick, checked on both axes.
    return std::abs (yawVelocity) < 0.003f && std::abs (pitchVelocity) < 0.003f;
}

//==============================================================================
OpenGL360ImageViewer::OpenGL360ImageViewer()
    : shader (std::make_unique<juce::OpenGLGraphicsContextCustomShader> (panoramaProgram))
{
    // Tick drives both dragging and coasting; only mouseDown and the wheel start the timer.
    timer.SetCallback ([this] { Tick(); });
    timer.SetInterval (defaultTimerIntervalMs);
    // Seeds the previous matrix so that the first frame already sends a matching one.
    previousViewMatrix = ViewMatrix (yaw, pitch);
}

OpenGL360ImageViewer::~OpenGL360ImageViewer()
{
    timer.Stop();

    // The texture can only go with its context current; the context deletes it otherwise.
    if (texture != 0 && juce::OpenGLContext::getCurrentContext() != nullptr)
        glDeleteTextures (1, &texture);
}

void OpenGL360ImageViewer::SetImage (const juce::Image& newImage)
{
    image = newImage;
    // The texture is made later, in SetUpFrame, where a GL context is current.
    imageDirty = true;
    repaint();
}

void OpenGL360ImageViewer::SetAngles (float newPitch, float newYaw)
{
    // Keeps the angles from before the change so Tick can measure the per-tick change for the spin
    // velocity.
    previousPitch = pitch;
    previousYaw = yaw;
    pitch = ClampPitch (newPitch, pitchMinimum, pitchMaximum);
    // Yaw is not limited here; WrapAngles brings it back to -180 to 180 at drag start and end.
    yaw = newYaw;
    repaint();
}

void OpenGL360ImageViewer::SetPitchLimits (float minimum, float maximum) noexcept
{
    // Swapped limits are put in order.
    pitchMinimum = std::min (minimum, maximum);
    pitchMaximum = std::max (minimum, maximum);
}

void OpenGL360ImageViewer::SetDamping (float factor) noexcept
{
    // Kept strictly between 0 and 1, so coasting always slows and never stops in one tick.
    damping = juce::jlimit (0.001f, 0.999f, factor);
}

void OpenGL360ImageViewer::WrapAngles()
{
    yaw = WrapDegrees (yaw);
    pitch = WrapDegrees (pitch);
}

void OpenGL360ImageViewer::Tick()
{
    if (dragging)
    {
        // Each tick recomputes the angles from the start angles and the total offset since
        // mouseDown, not from the last step.
        const auto angles = DragAngles ({ dragStartYaw, dragStartPitch }, dragStart, dragNow,
                                        fieldOfView, getWidth(), getHeight());
        SetAngles (angles.y, angles.x);

        const auto pitchChange = pitch - previousPitch;
        const auto yawChange = yaw - previousYaw;
        // Velocity comes from the clamped angles, so a drag held against a pitch limit leaves no
        // pitch speed.
        pitchVelocity = SmoothVelocity (pitchChange, pitchVelocity, firstTick);
        yawVelocity = SmoothVelocity (yawChange, yawVelocity, firstTick);
        firstTick = false;
        return;
    }

    // Once both speeds fall under the threshold, the timer stops, yaw speed is cleared and the
    // angles are wrapped.
    if (IsSpinOver (yawVelocity, pitchVelocity))
    {
        timer.Stop();
        yawVelocity = 0.0f;
        WrapAngles();
    }

    // Velocities are in degrees per tick; with damping 0.9, a speed of 1 becomes 0.9, then 0.81.
    SetAngles (pitch + pitchVelocity, yaw + yawVelocity);
    yawVelocity *= damping;
    pitchVelocity *= damping;
}

//==============================================================================
void OpenGL360ImageViewer::paint (juce::Graphics& g)
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
    {
        // Painted in software: whatever texture there was belongs to a context that is not here.
        imageDirty = true;
        texture = 0;
        return;
    }

    // The custom fill and SetUpFrame change the active unit, the texture binding and the blend
    // settings. These are saved here and restored after the fill, so the framework's own drawing
    // finds them as it left them.
    GLint activeUnit = 0, boundTexture = 0;
    GLint sourceRgb = 0, destinationRgb = 0, sourceAlpha = 0, destinationAlpha = 0;
    GLint equationRgb = 0, equationAlpha = 0;

    glGetIntegerv (GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture (GL_TEXTURE0);
    glGetIntegerv (GL_TEXTURE_BINDING_2D, &boundTexture);
    const auto blendWasOn = glIsEnabled (GL_BLEND) != GL_FALSE;
    glGetIntegerv (GL_BLEND_SRC_RGB, &sourceRgb);
    glGetIntegerv (GL_BLEND_DST_RGB, &destinationRgb);
    glGetIntegerv (GL_BLEND_SRC_ALPHA, &sourceAlpha);
    glGetIntegerv (GL_BLEND_DST_ALPHA, &destinationAlpha);
    glGetIntegerv (GL_BLEND_EQUATION_RGB, &equationRgb);
    glGetIntegerv (GL_BLEND_EQUATION_ALPHA, &equationAlpha);

    // Set on each paint so that SetUpFrame runs with the program once it is active, before the
    // rectangle is filled.
    shader->onShaderActivated = [this] (juce::OpenGLShaderProgram& program) { SetUpFrame (program); };
    shader->fillRect (g.getInternalContext(), getLocalBounds());

    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, static_cast<GLuint> (boundTexture));
    glBlendFuncSeparate (static_cast<GLenum> (sourceRgb), static_cast<GLenum> (destinationRgb),
                         static_cast<GLenum> (sourceAlpha), static_cast<GLenum> (destinationAlpha));
    glBlendEquationSeparate (static_cast<GLenum> (equationRgb), static_cast<GLenum> (equationAlpha));

    // SetUpFrame switched blending on, so it is switched off again only if it was off before.
    if (! blendWasOn)
        glDisable (GL_BLEND);

    glActiveTexture (static_cast<GLenum> (activeUnit));
}

void OpenGL360ImageViewer::resized()
{
    repaint();
}

void OpenGL360ImageViewer::SetUpFrame (juce::OpenGLShaderProgram& program)
{
    glEnable (GL_TEXTURE_2D);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Colours blend by source alpha, while the destination alpha keeps the larger of the two.
    glBlendEquationSeparate (GL_FUNC_ADD, GL_MAX);

    auto* context = juce::OpenGLContext::getCurrentContext();
    auto area = getLocalBounds().toFloat();

    // pixelPos counts physical pixels of the context's target component, so the bounds are moved
    // into the target's space and scaled. Example: at scale 2, a 100x50 viewer at (10, 20) in the
    // target gives uBoundsPos (20, 40) and uBoundsInvSize (0.005, 0.01).
    if (context != nullptr)
    {
        if (auto* target = context->getTargetComponent(); target != nullptr && (target == this || target->isParentOf (this)))
            area = target->getLocalArea (this, area);

        area = area * static_cast<float> (context->getRenderingScale());
    }

    program.setUniform ("uBoundsPos", area.getX(), area.getY());
    program.setUniform ("uBoundsInvSize", 1.0f / area.getWidth(), 1.0f / area.getHeight());
    program.setUniform ("uAspectRatio", static_cast<float> (getWidth()) / static_cast<float> (getHeight()));
    program.setUniform ("uTanHalfFOV", std::tan (fieldOfView * degreesToRadians * 0.5f));
    // Unit 0 matches the unit made active and bound below.
    program.setUniform ("uTexture", 0);

    const auto matrix = ViewMatrix (yaw, pitch);
    juce::OpenGLShaderProgram::Uniform (program, "uViewMat").setMatrix3 (matrix.data(), 1, GL_TRUE);
    juce::OpenGLShaderProgram::Uniform (program, "uPrevViewMat").setMatrix3 (previousViewMatrix.data(), 1, GL_TRUE);
    // Remembered so that the next frame sends this frame's matrix as uPrevViewMat.
    previousViewMatrix = matrix;

    glActiveTexture (GL_TEXTURE0);

    // The upload happens here because the context is current while the shader is being activated.
    if (imageDirty)
        UploadImage();

    if (texture != 0)
        glBindTexture (GL_TEXTURE_2D, texture);
}

void OpenGL360ImageViewer::UploadImage()
{
    // Cleared first so that an invalid image is not tried again on every frame.
    imageDirty = false;

    if (texture != 0)
    {
        glDeleteTextures (1, &texture);
        texture = 0;
    }

    if (! image.isValid())
        return;

    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are read byte-packed, with no row padding assumed beyond the row length set below.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);

    GLint maximumSize = 0;
    glGetIntegerv (GL_MAX_TEXTURE_SIZE, &maximumSize);

    // JUCE's ARGB pixels lie in memory as B, G, R, A on little-endian machines, which GL_BGRA with
    // GL_UNSIGNED_BYTE reads.
    auto upload = image.convertedToFormat (juce::Image::ARGB);
    const auto size = TextureSizeFor (upload.getWidth(), upload.getHeight(), maximumSize);

    if (size.x != upload.getWidth() || size.y != upload.getHeight())
    {
        // Scaled in software; max keeps each side at least 1 pixel when a thin image's short side
        // rounds to 0.
        juce::Image scaled (juce::Image::ARGB, std::max (1, size.x), std::max (1, size.y), true, juce::SoftwareImageType());
        juce::Graphics g (scaled);
        g.drawImage (upload, scaled.getBounds().toFloat());
        upload = scaled;
    }

    const juce::Image::BitmapData data (upload, juce::Image::BitmapData::readOnly);
    // The row length in pixels lets GL step over any padding at row ends. It is reset to 0
    // afterwards so later uploads are not affected.
    glPixelStorei (GL_UNPACK_ROW_LENGTH, data.lineStride / data.pixelStride);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, data.width, data.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, data.data);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
}

//==============================================================================
void OpenGL360ImageViewer::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press starts a drag.
    if (! e.mods.isLeftButtonDown())
        return;

    firstTick = true;
    dragging = true;
    yawVelocity = 0.0f;
    // The start angles are taken after wrapping, so the drag works from values in -180 to 180.
    dragStart = dragNow = e.position;
    WrapAngles();
    dragStartYaw = yaw;
    dragStartPitch = pitch;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // The timer samples the drag position; mouseDrag only stores it.
    timer.Start();
}

void OpenGL360ImageViewer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragNow = e.position;
}

void OpenGL360ImageViewer::mouseUp (const juce::MouseEvent&)
{
    // The timer keeps running, so the last drag velocity coasts until IsSpinOver stops it.
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    WrapAngles();
}

void OpenGL360ImageViewer::mouseExit (const juce::MouseEvent&)
{
    // Leaving ends the drag like a release, but without wrapping.
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void OpenGL360ImageViewer::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    timer.Start();
    // Replaces any spin with a yaw speed of 30 degrees per tick per unit of deltaY, which then
    // decays by the damping factor.
    yawVelocity = wheel.deltaY * 30.0f;
}

} // namespace Corvane::Plexa
