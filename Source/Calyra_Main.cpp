#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Products::Calyra
{

/** The application object: one instance only, one main window. */
class CalyraApplication : public juce::JUCEApplication
{
public:
    CalyraApplication() = default;

    const juce::String getApplicationName() override     { return JUCE_APPLICATION_NAME_STRING; }
    const juce::String getApplicationVersion() override  { return JUCE_APPLICATION_VERSION_STRING; }

    // A second launch quits before its initialise runs.
    bool moreThanOneInstanceAllowed() override           { return false; }

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
    }

    void shutdown() override
    {
        mainWindow = nullptr;
    }

    void systemRequestedQuit() override
    {
        quit();
    }

    void anotherInstanceStarted (const juce::String&) override
    {
        if (mainWindow != nullptr)
            mainWindow->toFront (true);
    }

private:
    /** The single window of the application, at the interface's design size. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name)
            : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            setResizable (false, false);
            centreWithSize (designWidth, designHeight);
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        static constexpr int designWidth = 1140;
        static constexpr int designHeight = 700;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace Corvane::Products::Calyra

START_JUCE_APPLICATION (Corvane::Products::Calyra::CalyraApplication)
