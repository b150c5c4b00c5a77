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
    mainController = nullptr;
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

void CalyraApplication::initialise (const juce::String&)
{
    auto* shared = SharedData::getInstance();

    if (shared == nullptr || ! shared->IsInitialised())
        return;

    model = std::make_unique<Models::AppState>();

    auto* mainView = shared->AddOwnedComponent (std::make_unique<Views::MainView>());

    mainController = CreateMainController (*model, mainView);
    mainWindow = CreateMainWindow (getApplicationName(), mainView);
    ConnectMainWindow (*mainController, *mainWindow);
}

std::unique_ptr<Controllers::Main> CalyraApplication::CreateMainController (Models::AppState& appState, juce::Component* mainView,
                                                                            Controllers::DeviceManager::Timing timing)
{
    auto controller = std::make_unique<Controllers::Main> (timing);
    controller->SetModel (&appState);
    controller->SetView (mainView);
    appState.AddAppStateListener (controller.get());
    return controller;
}

void CalyraApplication::ConnectMainWindow (Controllers::Main& controller, MainWindow& window)
{
    window.removeComponentListener (&controller);
    window.addComponentListener (&controller);
    controller.RefreshView();
}

void CalyraApplication::DisconnectMainController (Controllers::Main& controller, Models::AppState& appState, MainWindow* window)
{
    appState.RemoveAppStateListener (&controller);

    if (window != nullptr)
        window->removeComponentListener (&controller);

    // The model goes before the controller, whose sub-controllers would otherwise leave a model
    // that no longer exists when they are deleted.
    controller.SetModel (nullptr);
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
    window->addToDesktop();
    window->setVisible (true);
    return window;
}

void CalyraApplication::shutdown()
{
    BeginShutdown (mainController.get(), model.get(), mainWindow);
}

void CalyraApplication::BeginShutdown (Controllers::Main* controller, Models::AppState* appState,
                                       std::unique_ptr<MainWindow>& window)
{
    // First, while the device side still runs: a speaker left calibrating would stay so.
    if (controller != nullptr)
        controller->EndCalibrationBeforeQuit();

    if (appState != nullptr && controller != nullptr)
        DisconnectMainController (*controller, *appState, window.get());

    // The window's content saves the window scale as it goes; the main view stays with the
    // shared data.
    window = nullptr;
}

void CalyraApplication::systemRequestedQuit()
{
    if (AcceptQuitRequest (mainController.get()))
        quit();
}

bool CalyraApplication::AcceptQuitRequest (Controllers::Main* controller)
{
    // Leave the mini view first, so the window scale saved at shutdown is the full view's.
    if (controller != nullptr)
        controller->SetMiniViewModeEnabled (false);

    if (MayQuit (SharedData::getInstanceWithoutCreating()))
        return true;

    DDBG ("System requested quit, but QuitApplicationBlock is enabled. Probably a critical task is running, ignoring quit request");
    return false;
}

// Put on the desktop only once set up (CreateMainWindow): the framework makes a window on the
// desktop anew for each setting of its title bar or border, and shows the one it makes, so a
// window would flash and go.
CalyraApplication::MainWindow::MainWindow (const juce::String& name, juce::Colour background)
    : juce::DocumentWindow (name, background, juce::DocumentWindow::allButtons, false)
{
}

void CalyraApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

} // namespace Corvane::Products::Calyra
