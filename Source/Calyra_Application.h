#pragma once

#include "Calyra_AppState.h"
#include "Calyra_MainController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Corvane::Products::Calyra
{

class SharedData;

/** Whether a quit request may end the program: yes without shared data or with its quit block
    off; no while a firmware job holds the block. */
bool MayQuit (const SharedData* sharedData);

/**
    The application object: one instance only, started by the framework's entry. Its initialise
    builds the shared data (which runs the start-up checks), the model, the main view and the main
    window; shutdown takes them down again in order. Message thread only.
*/
class CalyraApplication : public juce::JUCEApplication
{
public:
    CalyraApplication();
    ~CalyraApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override   { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    /** The one top-level window; closing it asks the application to quit. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, juce::Colour background);

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    /** The main window as the start-up makes it: titled, with the native title bar, resizable by
        its border, holding a MainWindowComponent around the view, centred and visible; it goes on
        the desktop once all that is set, so one window shows. */
    static std::unique_ptr<MainWindow> CreateMainWindow (const juce::String& name, juce::Component* mainView);

    /** The main controller as the start-up makes it: bound to the model, given the main view
        (which builds the main panel) and listening to the model's speaker data. */
    static std::unique_ptr<Controllers::Main> CreateMainController (Models::AppState& model, juce::Component* mainView,
                                                                    Controllers::DeviceManager::Timing timing = {});

    /** The start-up's last steps: the controller hears the window's size and fills the view. */
    static void ConnectMainWindow (Controllers::Main& controller, MainWindow& window);

    /** The shutdown's first step: the controller (with its sub-controllers) stops hearing the
        model and the window. */
    static void DisconnectMainController (Controllers::Main& controller, Models::AppState& model, MainWindow* window);

    /** A quit request as the application takes it, from the main window's close button or the
        system: the controller (when there is one) leaves the mini view, then the answer is true
        when the quit may go ahead, false (and logged) while a firmware job holds the quit block. */
    static bool AcceptQuitRequest (Controllers::Main* controller);

    /** The shutdown's half that runs before the application object is deleted: a calibration
        run the wizard holds open is ended on its speaker, the controller stops hearing the model
        and the window, and the window goes (saving the window scale). */
    static void BeginShutdown (Controllers::Main* controller, Models::AppState* model, std::unique_ptr<MainWindow>& window);

    Controllers::Main* GetMainController() const noexcept   { return mainController.get(); }
    Models::AppState* GetModel() const noexcept              { return model.get(); }
    MainWindow* GetMainWindow() const noexcept               { return mainWindow.get(); }

private:
    // Declared in this order; the destructor deletes the model, then the controller, then the window.
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<Controllers::Main> mainController;
    std::unique_ptr<Models::AppState> model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalyraApplication)
};

} // namespace Corvane::Products::Calyra
