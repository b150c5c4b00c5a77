#include "Calyra_MainView.h"

namespace Corvane::Products::Calyra::Views
{

// The application's layout factory and look-and-feel are installed here once they exist; until
// then every widget gets the framework's look.
MainView::MainView()
    : tooltipWindow (std::make_unique<juce::TooltipWindow>())
{
    setOpaque (true);
    tooltipWindow->setOpaque (false);
}

MainView::~MainView()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    tooltipWindow = nullptr;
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
