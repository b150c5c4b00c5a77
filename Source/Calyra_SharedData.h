#pragma once

#include <Interface/Builder.h>
#include <FontCache.h>
#include <ImageCache.h>
#include <ImageLoader.h>
#include <Resources.h>
#include <ScaleManager.h>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Products::Calyra
{

/**
    The application's environment, one per process: the user settings file, the resource lookups
    and caches, the interface scale, the image loader, the resource and firmware folders, the
    support log, the panels, and the components nobody else owns.

    The constructor runs every start-up check; any failure is reported in one "Fatal Error" box,
    after which the program quits. Message thread only, but for the quit block (switched by the
    firmware jobs' threads) and the folders (fixed once constructed).
*/
class SharedData : public juce::DeletedAtShutdown
{
public:
    ~SharedData() override;

    JUCE_DECLARE_SINGLETON (SharedData, false)

    /** Logs the status line and returns whether every start-up check passed. */
    bool IsInitialised();

    /** The parsed panel document "Panels/" + name, or null when missing or unreadable. */
    std::unique_ptr<juce::XmlElement> LoadPanelTree (const juce::String& panelName);

    /** A builder for the panel with the shared resources and caches (the caller sets the image
        loader before building), or null when the panel is missing or unreadable. */
    std::unique_ptr<PlexaLayout::Interface::Builder> CreatePanelBuilder (juce::Component* parent,
                                                                         const juce::String& panelName);

    /** Keeps the component until the end of the run; returns it. */
    juce::Component* AddOwnedComponent (std::unique_ptr<juce::Component> component);
    juce::Component* CreateOwnedComponent (const juce::String& name);

    void SetQuitApplicationBlock (bool shouldBlock);
    bool IsQuitApplicationBlocked() const noexcept   { return quitApplicationBlock.load(); }

    /** Starts the maker's product manager from the path the user's configuration names. */
    void LaunchProductManager (juce::Component* parent);

    juce::File GetUserSettingsFolder() const;
    juce::File GetResourceFolder() const        { return resourceFolder; }
    juce::File GetFirmwareFolder() const        { return firmwareFolder; }
    juce::File GetDocumentsFolder() const;
    Plexa::Resources::Ptr GetResources() const  { return resources; }
    juce::ApplicationProperties& GetApplicationProperties() noexcept   { return settings; }
    Plexa::ScaleManager& GetScaleManager() noexcept                     { return scaleManager; }
    Plexa::FontCache* GetFontCache() noexcept                           { return fontCache.get(); }
    Plexa::ImageCache* GetImageCache() noexcept                         { return imageCache.get(); }
    Plexa::ImageLoader* GetImageLoader() noexcept                       { return imageLoader.get(); }

    /** Shows the failed checks' message and ends the program. By default the modal "Fatal Error"
        box, then the framework's quit; tests put their own in place before the first getInstance. */
    using FatalErrorHandler = std::function<void (const juce::String& message)>;
    static void SetFatalErrorHandler (FatalErrorHandler handler);

    /** The settings file's name below the user settings folder, and what a damaged one becomes. */
    static constexpr const char* settingsFileName = "settings.properties";
    static constexpr const char* damagedSettingsSuffix = ".damaged";

private:
    SharedData();

    void OpenUserSettings();
    void AddResourceLocation (const juce::File& location);
    bool FindInstalledResources();
    void LogPendingLines();

    bool initialised = false;
    std::atomic<bool> quitApplicationBlock { false };
    juce::ApplicationProperties settings;
    Plexa::Resources::Ptr resources;
    Plexa::Resources::Ptr imageResources;
    Plexa::ImageCache::Ptr imageCache;
    Plexa::FontCache::Ptr fontCache;
    Plexa::ScaleManager scaleManager;
    std::unique_ptr<Plexa::ImageLoader> imageLoader;
    juce::File firmwareFolder;
    juce::File resourceFolder;
    std::vector<std::unique_ptr<juce::Component>> ownedComponents;

    // Lines found before the support log runs; written once it does.
    juce::StringArray pendingLogLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};

} // namespace Corvane::Products::Calyra
