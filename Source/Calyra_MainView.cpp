#include "Calyra_MainView.h"

#include "Calyra_LayoutFactory.h"
#include "Calyra_LookAndFeel.h"

#include <Interface/CustomFactory.h>

namespace Corvane::Products::Calyra::Views
{

//==============================================================================
// JUCE's tooltip window asks where the pointer is about eighteen times a second (its own timer and
// the desktop's, which polls for every global mouse listener) for as long as it exists: most of
// what the program cost while it sat idle beside other software. So it exists only while the
// pointer moves over the view (events reach this holder through the view, not globally) and
// while a tip shows, and rests a few seconds after the last event.
class MainView::TooltipHolder : private juce::MouseListener, private juce::Timer
{
public:
    explicit TooltipHolder (juce::Component& viewToWatch) : view (viewToWatch)
    {
        view.addMouseListener (this, true);
    }

    ~TooltipHolder() override
    {
        stopTimer();
        view.removeMouseListener (this);
    }

    juce::TooltipWindow* Get() const noexcept    { return window.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override                               { Wake(); }
    void mouseMove (const juce::MouseEvent&) override                                { Wake(); }
    void mouseDown (const juce::MouseEvent&) override                                { Wake(); }
    void mouseDrag (const juce::MouseEvent&) override                                { Wake(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { Wake(); }

    void Wake()
    {
        if (window == nullptr)
        {
            window = std::make_unique<juce::TooltipWindow>();
            window->setOpaque (false);
        }

        startTimer (tooltipRestMs);
    }

    void timerCallback() override
    {
        if (window != nullptr && window->isVisible())
            return;

        stopTimer();
        window = nullptr;
    }

    juce::Component& view;
    std::unique_ptr<juce::TooltipWindow> window;
};

//==============================================================================
// Before any panel is built: from here on every panel gets the application's painters, and
// every component without a look of its own the application's look.
MainView::MainView()
{
    PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
    juce::LookAndFeel::setDefaultLookAndFeel (LookAndFeel::CalyraLookAndFeel::getInstance());

    setOpaque (true);
    tooltips = std::make_unique<TooltipHolder> (*this);
}

MainView::~MainView()
{
    tooltips = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::TooltipWindow* MainView::GetTooltipWindow() const noexcept
{
    return tooltips->Get();
}

void MainView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
}

std::unique_ptr<juce::ComponentTraverser> MainView::createKeyboardFocusTraverser()
{
    return std::make_unique<DummyKeyboardTraverser>();
}

} // namespace Corvane::Products::Calyra::Views
