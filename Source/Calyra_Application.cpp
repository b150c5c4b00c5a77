#include "Calyra_Application.h"

#include "Calyra_MainView.h"
#include "Calyra_MainWindowComponent.h"
#include "Calyra_SharedData.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

bool MayQuit (const SharedData* sharedData)
{
    return sharedData == nullptr || ! sharedData->IsQuitApplicationBlocked();
}

CalyraApplication::CalyraApplication() = default;

CalyraApplication::~CalyraApplication()
{
    model = nullptr;
    mainWindow = nullptr;
}

const juce::String CalyraApplication::getApplicationName()
{
    return JUCE_APPLICATION_NAME_STRING;
}

// The version is the one the build defines.
const juce::String CalyraApplication::getApplicationVersion()
{
    return JUCE_APPLICATION_VERSION_STRING;
}

// The main controller's steps (binding model and view, its listeners, the first refresh) join it
// when the controller exists.
void CalyraApplication::initialise (const juce::String&)
{
    auto* shared = SharedData::getInstance();

    if (shared == nullptr || ! shared->IsInitialised())
        return;

    model = std::make_unique<Models::AppState>();

    auto* mainView = shared->AddOwnedComponent (std::make_unique<Views::MainView>());

    mainWindow = CreateMainWindow (getApplicationName(), mainView);
}

std::unique_ptr<CalyraApplication::MainWindow> CalyraApplication::CreateMainWindow (const juce::String& name,
                                                                                    juce::Component* mainView)
{
    auto window = std::make_unique<MainWindow> (name, juce::LookAndFeel::getDefaultLookAndFeel()
                                                          .findColour (juce::ResizableWindow::backgroundColourId));
    window->setUsingNativeTitleBar (true);
    window->setResizable (true, false);
    window->setContentOwned (new MainWindowComponent (mainView), true);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    return window;
}

void CalyraApplication::shutdown()
{
    // The window's content saves the window scale as it goes; the main view stays with the
    // shared data.
    mainWindow = nullptr;
}

void CalyraApplication::systemRequestedQuit()
{
    const auto* shared = SharedData::getInstanceWithoutCreating();

    if (MayQuit (shared))
    {
        quit();
        return;
    }

    DDBG ("System requested quit, but QuitApplicationBlock is enabled. Probably a critical task is running, ignoring quit request");
}

CalyraApplication::MainWindow::MainWindow (const juce::String& name, juce::Colour background)
    : juce::DocumentWindow (name, background, juce::DocumentWindow::allButtons)
{
}

void CalyraApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

} // namespace Corvane::Products::Calyra
