#include "Calyra_MainView.h"

#include "Calyra_LayoutFactory.h"
#include "Calyra_LookAndFeel.h"

#include <Interface/CustomFactory.h>

namespace Corvane::Products::Calyra::Views
{

// Before any panel is built: from here on every panel gets the application's painters, and
// every component without a look of its own the application's look.
MainView::MainView()
    : tooltipWindow (std::make_unique<juce::TooltipWindow>())
{
    PlexaLayout::Interface::SetCustomFactory (std::make_unique<LookAndFeel::LayoutFactory>());
    juce::LookAndFeel::setDefaultLookAndFeel (LookAndFeel::CalyraLookAndFeel::getInstance());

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
