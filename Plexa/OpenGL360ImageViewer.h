#pragma once

#include "Timer.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>

namespace Corvane::Plexa
{

/** The pitch can never reach the poles, where the view's up vector is undefined. */
constexpr float viewerPitchLimit = 89.999f;

/** The viewer's 3 x 3 view matrix for the angles (degrees), row by row: (r.x, u.x, f.x),
    (r.y, u.y, f.y), (r.z, u.z, f.z) with f the forward, u the up and r the right vector. */
std::array<float, 9> ViewMatrix (float yawDegrees, float pitchDegrees);

/** The angle brought into -180 .. 180 by the floating remainder by 360. */
float WrapDegrees (float degrees);

/** The pitch kept within the configured limits and within +-89.999. */
float ClampPitch (float pitch, float minimum, float maximum);

/** The size an image is uploaded at: unchanged, or with its longer side brought down to the
    maximum texture size and the other in proportion (truncated). */
juce::Point<int> TextureSizeFor (int width, int height, int maximumTextureSize);

/** A drag's angles (x: yaw, y: pitch): field of view / viewer height degrees per pixel on both axes. */
juce::Point<float> DragAngles (juce::Point<float> startAngles, juce::Point<float> dragStart, juce::Point<float> dragNow,
                               float fieldOfView, int width, int height);

/** The velocity after a tick that changed the angle by `change`: the change itself on a drag's
    first tick, else 0.7 of it plus 0.3 of the previous velocity. */
float SmoothVelocity (float change, float previous, bool firstTick);

/** True when both velocities are below 0.003 degrees per tick, where a spin ends. */
bool IsSpinOver (float yawVelocity, float pitchVelocity);

/**
    Shows an equirectangular 360-degree image through OpenGL; the user turns the view by dragging
    (with inertia when released) and spins it with the mouse wheel.

    At the start: a 90-degree field of view, pitch limits of -90 and 90 degrees (so +-89.999
    holds), a damping of 0.95 and a 16 ms timer; SetImage marks the image for upload.

    It draws only when painted through an OpenGL context (a context attached, with component
    painting, to this component or one of its parents); painted without one it draws nothing and
    uploads its image again at the next painting with a context. Everything runs on the message
    thread (the context paints components while holding the message-thread lock).
*/
class OpenGL360ImageViewer : public juce::Component
{
public:
    static constexpr float defaultFieldOfView = 90.0f;
    static constexpr int defaultTimerIntervalMs = 16;
    static constexpr float defaultDamping = 0.95f;

    OpenGL360ImageViewer();
    ~OpenGL360ImageViewer() override;

    /** The image to show; uploaded at the next painting with a context. */
    void SetImage (const juce::Image& image);

    /** Sets pitch (clamped) and yaw in degrees and repaints. */
    void SetAngles (float pitch, float yaw);
    float GetPitch() const noexcept   { return pitch; }
    float GetYaw() const noexcept     { return yaw; }
    float GetYawVelocity() const noexcept     { return yawVelocity; }
    float GetPitchVelocity() const noexcept   { return pitchVelocity; }

    void SetFieldOfView (float degrees) noexcept   { fieldOfView = degrees; }
    float GetFieldOfView() const noexcept          { return fieldOfView; }
    /** Narrows the pitch range; +-89.999 always holds as well. */
    void SetPitchLimits (float minimum, float maximum) noexcept;
    /** The share of its velocity a spin keeps per tick, kept strictly between 0 and 1 (at 1 or
        more it would never stop). */
    void SetDamping (float factor) noexcept;
    float GetDamping() const noexcept   { return damping; }
    void SetTimerInterval (int milliseconds)   { timer.SetInterval (milliseconds); }
    bool IsSpinning() const noexcept    { return timer.isTimerRunning(); }

    /** The texture holding the image; 0 when none is uploaded. */
    juce::uint32 GetTexture() const noexcept   { return texture; }
    bool IsImageDirty() const noexcept          { return imageDirty; }

    /** One timer tick (the timer calls it; public so a host can step a spin). */
    void Tick();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void SetUpFrame (juce::OpenGLShaderProgram&);
    void UploadImage();
    void WrapAngles();

    std::unique_ptr<juce::OpenGLGraphicsContextCustomShader> shader;
    Timer timer;
    juce::Image image;
    bool imageDirty = true;
    juce::uint32 texture = 0;
    float fieldOfView = defaultFieldOfView;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float pitchMinimum = -90.0f;
    float pitchMaximum = 90.0f;
    float damping = defaultDamping;
    float previousPitch = 0.0f;
    float previousYaw = 0.0f;
    float yawVelocity = 0.0f;
    float pitchVelocity = 0.0f;
    bool firstTick = false;
    bool dragging = false;
    juce::Point<float> dragStart, dragNow;
    float dragStartYaw = 0.0f;
    float dragStartPitch = 0.0f;
    std::array<float, 9> previousViewMatrix {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGL360ImageViewer)
};

} // namespace Corvane::Plexa
