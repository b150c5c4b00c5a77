/*
 * Computes the size limits and the content transform of a scaled interface and applies them to a
 * window. The ScaleMath functions take every desktop reading as an argument and return plain
 * numbers. ScaleManager gathers those readings from the attached component, its parent
 * ResizableWindow, the window frame and the display under it. Once the component sits in a
 * ResizableWindow, componentParentHierarchyChanged installs the manager as that window's
 * constrainer. From then on, user resizes pass through checkBounds and then
 * componentMovedOrResized, which transforms the content and reports the scale. The content stays
 * at the design size, and only its transform changes.
 */
#include "ScaleManager.h"

namespace Corvane::Plexa
{

namespace ScaleMath
{
int VerticalReserve (bool standalone) noexcept
{
    return standalone ? 0 : 100;
}

juce::Rectangle<int> UsableArea (juce::Rectangle<int> userArea, juce::Rectangle<int> totalArea) noexcept
{
    return (userArea.getWidth() <= 0 || userArea.getHeight() <= 0) ? totalArea : userArea;
}

bool FillsDisplay (int width, int height, juce::Rectangle<int> userArea, juce::Rectangle<int> totalArea) noexcept
{
    // Only exact matches count: a component one pixel short of the user area is not filling it.
    return (width == userArea.getWidth() && height == userArea.getHeight())
        || (width == totalArea.getWidth() && height == totalArea.getHeight());
}

std::optional<Constraints> ComputeConstraints (const ConstraintInput& in) noexcept
{
    Constraints out;
    // Frame pixels are added after scaling, because the window border does not scale. A design of
    // 800×600, scales from 0.5 to 2 and a 0×30 frame give limits from 400×330 to 1600×1230.
    auto minW = juce::roundToInt (in.designWidth * (double) in.minScale) + in.frameWidth;
    auto minH = juce::roundToInt (in.designHeight * (double) in.minScale) + in.frameHeight;
    auto maxW = juce::roundToInt (in.designWidth * (double) in.maxScale) + in.frameWidth;
    auto maxH = juce::roundToInt (in.designHeight * (double) in.maxScale) + in.frameHeight;

    // A design height of 0 would make the aspect ratio infinite.
    if (minW <= 0 || in.designHeight <= 0 || in.designHeight + in.frameHeight <= 0)
        return std::nullopt;

    // The aspect ratio includes the frame, about 800/630 ≈ 1.27 in that example, so it governs the
    // whole window.
    const auto aspect = (double) (in.designWidth + in.frameWidth) / (double) (in.designHeight + in.frameHeight);
    out.scaleX = in.scaleX;
    out.scaleY = in.scaleY;

    // A component that fills its display keeps its limits. Any other attached component is held to
    // the display height, less the reserve when hosted.
    if (in.attached && ! in.fillingDisplay)
    {
        const auto available = in.displayArea.getHeight() - VerticalReserve (in.standalone);

        // If even the minimum is too tall, the window is pinned to the single size that fits.
        if (minH > available)
        {
            minH = maxH = available;
            minW = maxW = juce::roundToInt (available * aspect);
            out.scaleY = (float) available / (float) in.designHeight;
            out.scaleX = (float) minW / (float) in.designWidth;
            out.changed = true;
        }

        // In the example, with 1000 usable pixels and a scaleY of 2, 1200 > 1000. So maxH becomes
        // 1000, maxW becomes round(1000 × 1.27) = 1270, and the scales become 1.5875 and about
        // 1.667.
        if (juce::roundToInt (in.designHeight * (double) out.scaleY) > available)
        {
            maxH = available;
            maxW = juce::roundToInt (available * aspect);
            out.scaleX = (float) maxW / (float) in.designWidth;
            out.scaleY = (float) available / (float) in.designHeight;
            out.changed = true;
        }
    }

    // No limit ends up negative, and no maximum ends up below its minimum.
    out.minWidth = juce::jmax (minW, 0);
    out.minHeight = juce::jmax (minH, 0);
    out.maxWidth = juce::jmax (out.minWidth, maxW);
    out.maxHeight = juce::jmax (out.minHeight, maxH);
    out.aspect = juce::jmax (aspect, 0.0);
    return out;
}

std::optional<Fit> ComputeFit (int w, int h, int designWidth, int designHeight,
                               bool fillingDisplay, bool standalone) noexcept
{
    // A width of 128 or less, or a zero height, leaves the scale alone.
    if (w <= 128 || h == 0 || designWidth <= 0 || designHeight <= 0)
        return std::nullopt;

    const auto a = (double) designWidth / (double) designHeight;
    const auto r = (double) w / (double) h;
    const auto dw = (float) designWidth, dh = (float) designHeight;
    Fit fit;

    // The content takes the largest size at the design aspect that fits, centred. For 1920×1080
    // with an 800×600 design, 1920/1.333 = 1440 > 1080, so the fit is 1440×1080 at offset (240, 0)
    // with a scale of 1.8.
    if (fillingDisplay)
    {
        auto fh = juce::roundToInt (w / a);
        auto fw = w;

        if (fh > h)
        {
            fh = h;
            fw = juce::roundToInt (h * a);
        }

        fit.scaleX = (float) fw / dw;
        fit.scaleY = (float) fh / dh;
        fit.offset = { (w - fw) / 2, (h - fh) / 2 };
    }
    else if (h > w || (a > r && ! standalone))
    {
        // The width fills and the height follows, centred vertically. 800×700 with an 800×600
        // design gives a scale of 1 and an offset of (0, 50).
        const auto fh = juce::roundToInt (w / a);
        fit.scaleX = (float) w / dw;
        fit.scaleY = (float) fh / dh;
        fit.offset = { 0, (h - fh) / 2 };
    }
    else if (r > a)
    {
        // The height fills and the content is centred horizontally. 1000×600 gives a width of 800,
        // a scale of 1 and an offset of (100, 0).
        const auto fw = juce::roundToInt (h * a);
        fit.scaleX = (float) fw / dw;
        fit.scaleY = (float) h / dh;
        fit.offset = { (w - fw) / 2, 0 };
    }
    else
    {
        // Each axis scales on its own here. In a stand-alone window, 800×700 gives scales of 1 and
        // about 1.167.
        fit.scaleX = (float) w / dw;
        fit.scaleY = (float) h / dh;
    }

    return fit;
}

int HeightLimit (int limitsHeight, bool standalone, bool attached, juce::Rectangle<int> userArea) noexcept
{
    if (standalone || ! attached)
        return limitsHeight;

    // When hosted, 100 pixels stay free, so a user area 1040 high gives a limit of 940.
    return juce::jmax (0, userArea.getHeight() - 100);
}

juce::Rectangle<int> CapHeight (juce::Rectangle<int> bounds, int heightLimit, double aspect) noexcept
{
    // The width follows the aspect and the position is kept. Bounds 1100 high, with a limit of 940
    // and an aspect of 1.333, become 1253×940.
    if (bounds.getHeight() > heightLimit)
        bounds.setSize (juce::roundToInt (heightLimit * aspect), heightLimit);

    return bounds;
}
} // namespace ScaleMath

//==============================================================================
ScaleManager::~ScaleManager()
{
    // A window that outlives the scaler must not keep it as its constrainer.
    if (auto* window = AttachedWindow())
        if (window->getConstrainer() == this)
            window->setConstrainer (nullptr);

    // Unregistering keeps the component from calling back into a destroyed manager.
    if (attached != nullptr)
        attached->removeComponentListener (this);

    listeners.clear();
}

// The program is a stand-alone application and is not built with the audio plug-in module, so
// the plug-in editor cases (a host-resizable editor given this constrainer, the host's smaller
// height budget) only matter through the stand-alone flag.
bool ScaleManager::IsStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

juce::ResizableWindow* ScaleManager::AttachedWindow() const
{
    // Only a ResizableWindow parent counts. Any other parent gives null, and the code paths that
    // use a window then skip it.
    return attached != nullptr ? dynamic_cast<juce::ResizableWindow*> (attached->getParentComponent()) : nullptr;
}

const juce::Displays::Display* ScaleManager::DisplayUnderAttached (bool screenCoordinates) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Without an attached component, the primary display is used.
    if (attached == nullptr)
        return displays.getPrimaryDisplay();

    const auto centre = screenCoordinates ? attached->getScreenBounds().getCentre()
                                          : attached->getBounds().getCentre();

    // JUCE 7.0.5 deprecates getMainDisplay: the primary display stands in where no display is found.
    if (auto* display = displays.getDisplayForPoint (centre))
        return display;

    return displays.getPrimaryDisplay();
}

bool ScaleManager::IsFillingDisplay (const juce::Component& component) const
{
    if (attached == nullptr)
        return false;

    // A full-screen peer counts as filling, whatever its size.
    if (auto* window = AttachedWindow())
        if (auto* peer = window->getPeer())
            if (peer->isFullScreen())
                return true;

    // The centre is taken in the parent's coordinates, as the window's own bounds are.
    const auto* display = DisplayUnderAttached (false);

    return display != nullptr
        && ScaleMath::FillsDisplay (component.getWidth(), component.getHeight(), display->userArea, display->totalArea);
}

int ScaleManager::GetScaledWidth() const noexcept
{
    // A design width of 800 at a scale of 1.5 gives 1200.
    return juce::roundToInt (designWidth * (double) scaleX);
}

int ScaleManager::GetScaledHeight() const noexcept
{
    return juce::roundToInt (designHeight * (double) scaleY);
}

float ScaleManager::GetDisplayScale() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    // Only a visible component's position picks the display. Otherwise, or when that position is
    // on no display, the primary display's scale is used, and 1 when there is no display at all.
    if (attached != nullptr && attached->isVisible())
        display = displays.getDisplayForPoint (attached->getScreenBounds().getCentre());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    return display != nullptr ? (float) display->scale : 1.0f;
}

void ScaleManager::AddListener (Listener* listener)
{
    // Null and duplicate listeners are ignored, so each listener hears an event at most once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ScaleManager::RemoveListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void ScaleManager::SetComponent (juce::Component* componentToAttach)
{
    // The old component stops reporting before the new one is attached.
    if (attached != nullptr)
        attached->removeComponentListener (this);

    attached = componentToAttach;

    // Detaching only detaches: the constraints stay as the last component left them.
    if (attached == nullptr)
        return;

    attached->addComponentListener (this);
    UpdateConstraints();
}

void ScaleManager::SetContentComponent (juce::Component* newContent)
{
    content = newContent;

    if (content == nullptr)
        return;

    // The content always keeps the design size; only its transform scales it.
    content->setSize (designWidth, designHeight);

    // Runs the fit as though the attached component had just been resized, so new content appears
    // at the right scale at once.
    if (attached != nullptr)
        componentMovedOrResized (*attached, false, true);
}

void ScaleManager::SetDesignSize (int width, int height)
{
    // The window drops this constrainer first, so no resize is checked against stale limits while
    // the size changes.
    if (auto* window = AttachedWindow())
        if (window->getConstrainer() == this)
            window->setConstrainer (nullptr);

    designWidth = width;
    designHeight = height;

    auto* component = attached;
    // Detaching and reattaching re-registers the listener and recomputes the limits with the new
    // design size.
    SetComponent (nullptr);

    if (content != nullptr)
        content->setSize (designWidth, designHeight);

    SetComponent (component);

    // This reinstalls the constrainer and either refits the component or gives it the new scaled
    // size.
    if (component != nullptr)
        componentParentHierarchyChanged (*component);

    CallListeners ([] (Listener& l) { l.DesignSizeChanged(); });
}

void ScaleManager::SetScale (float newScaleX, float newScaleY)
{
    scaleX = newScaleX;
    scaleY = newScaleY;
    UpdateConstraints();
    // Listeners hear the scale only after UpdateConstraints, which may have lowered it to fit the
    // display.
    CallListeners ([this] (Listener& l) { l.ScaleUpdated (scaleX, scaleY); });
}

void ScaleManager::SetMinScale (float scale)
{
    minScale = scale;
    UpdateConstraints();
}

void ScaleManager::SetMaxScale (float scale)
{
    maxScale = scale;
    UpdateConstraints();
}

void ScaleManager::UpdateConstraints()
{
    ScaleMath::ConstraintInput in;
    in.designWidth = designWidth;
    in.designHeight = designHeight;
    in.minScale = minScale;
    in.maxScale = maxScale;
    in.scaleX = scaleX;
    in.scaleY = scaleY;
    in.standalone = IsStandalone();
    in.attached = attached != nullptr;

    if (auto* window = AttachedWindow())
    {
        auto* peer = window->getPeer();

        // A window without a peer of its own takes the frame size from its parent's peer.
        if (peer == nullptr && window->getParentComponent() != nullptr)
            peer = window->getParentComponent()->getPeer();

        // JUCE 7.0.5: getFrameSize is deprecated; an unknown frame (no window manager) counts as none.
        if (peer != nullptr)
            if (const auto frame = peer->getFrameSizeIfPresent())
            {
                in.frameWidth = frame->getLeftAndRight();
                in.frameHeight = frame->getTopAndBottom();
            }
    }

    if (attached != nullptr)
    {
        in.fillingDisplay = IsFillingDisplay (*attached);

        if (const auto* display = DisplayUnderAttached (true))
            in.displayArea = ScaleMath::UsableArea (display->userArea, display->totalArea);
    }

    const auto result = ScaleMath::ComputeConstraints (in);

    // When the input is refused, the previous limits and scale stay as they were.
    if (! result)
        return;

    // The scales are stored first, so GetScaledWidth and GetScaledHeight already reflect any
    // display cap.
    scaleX = result->scaleX;
    scaleY = result->scaleY;

    setMinimumSize (result->minWidth, result->minHeight);
    setMaximumSize (result->maxWidth, result->maxHeight);
    setFixedAspectRatio (result->aspect);
    // Keeps 100 pixels of the window on screen past whichever edge it is dragged over.
    setMinimumOnscreenAmounts (100, 100, 100, 100);

    // After a display cap, the current bounds are forced into the new limits: the window's bounds
    // if there is a window, otherwise those of a top-level attached component.
    if (attached != nullptr && result->changed)
    {
        if (auto* window = AttachedWindow())
            checkComponentBounds (window);
        else if (attached->getParentComponent() == nullptr)
            checkComponentBounds (attached);
    }
}

void ScaleManager::componentMovedOrResized (juce::Component& component, bool /*wasMoved*/, bool wasResized)
{
    // A move alone does not change the fit, and without content there is nothing to transform.
    if (content == nullptr || ! wasResized)
        return;

    const auto fit = ScaleMath::ComputeFit (component.getWidth(), component.getHeight(), designWidth, designHeight,
                                            IsFillingDisplay (component), IsStandalone());

    // A size that ComputeFit refuses keeps the previous transform.
    if (! fit)
        return;

    scaleX = fit->scaleX;
    scaleY = fit->scaleY;
    // The scale is applied before the translation, so the offset is in the attached component's
    // pixels.
    content->setTransform (juce::AffineTransform::scale (scaleX, scaleY)
                               .translated ((float) fit->offset.x, (float) fit->offset.y));
    CallListeners ([this] (Listener& l) { l.ScaleUpdated (scaleX, scaleY); });
}

void ScaleManager::componentParentHierarchyChanged (juce::Component& component)
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (component.getParentComponent());

    if (window == nullptr)
        return;

    // This is read before UpdateConstraints, which can resize the window through
    // checkComponentBounds.
    const auto filling = IsFillingDisplay (component);
    UpdateConstraints();
    window->setConstrainer (this);

    // A component that fills its display keeps its size and is refitted. Any other is set to the
    // scaled design size, and that resize refits it through componentMovedOrResized.
    if (filling)
        componentMovedOrResized (component, false, true);
    else
        component.setSize (GetScaledWidth(), GetScaledHeight());
}

void ScaleManager::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                bool isStretchingBottom, bool isStretchingRight)
{
    // An edge drag is a user resize, while a plain move sets none of these flags.
    const auto stretching = isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight;

    if (stretching)
        UpdateConstraints();

    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);

    if (! stretching)
        return;

    // When no component is attached, this stays empty, and HeightLimit does not read it.
    juce::Rectangle<int> userArea;

    if (attached != nullptr)
        if (const auto* display = DisplayUnderAttached (false))
            userArea = display->userArea;

    const auto limit = ScaleMath::HeightLimit (limits.getHeight(), IsStandalone(), attached != nullptr, userArea);
    // The height cap runs after the base check and keeps the aspect ratio that check used.
    bounds = ScaleMath::CapHeight (bounds, limit, getFixedAspectRatio());
}

void ScaleManager::resizeStart()
{
    // ResizeStarted and ScaleChanged bracket one interactive resize, and ScaleUpdated events may
    // come between them.
    CallListeners ([] (Listener& l) { l.ResizeStarted(); });
}

void ScaleManager::resizeEnd()
{
    CallListeners ([] (Listener& l) { l.ScaleChanged(); });
}

} // namespace Corvane::Plexa
