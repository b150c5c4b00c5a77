/*
 * Holds the program-wide singleton that gathers the resource sets, the image and font caches, the
 * user settings file and the support log. The constructor starts up in a fixed order: user
 * settings, resource locations, the log file, the queued log lines, then the firmware folder. Each
 * failure adds an error line, and any error line makes it hand one message to the fatal-error
 * handler instead of marking itself initialised. Log lines produced before the log file exists
 * wait in pendingLogLines. Panels are read from the resources and checked before the XML parser
 * sees them, then turned into builders that share the caches; components handed to it stay owned
 * until it is destroyed.
 */
#include "Calyra_SharedData.h"

#include "Calyra_AppConstants.h"
#include "Calyra_ModalAlertWindow.h"
#include "Calyra_RegistryKey.h"
#include "platform/Calyra_LinuxEnvironment.h"

#include <DDBGLogger/DDBGLogger.h>

namespace Corvane::Products::Calyra
{

namespace
{
// Default handler: shows the message in a box, then asks the application to quit.
void ShowFatalErrorBoxAndQuit (const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, "Fatal Error", message, "OK");
    juce::JUCEApplicationBase::quit();
}

SharedData::FatalErrorHandler& FatalErrorHandlerSlot()
{
    // A function-local static, so a handler can be set before the singleton is created.
    static SharedData::FatalErrorHandler handler { ShowFatalErrorBoxAndQuit };
    return handler;
}

// Documents the program reads whole; anything larger is no document of the program's.
constexpr juce::int64 maxDocumentSize = 16 * 1024 * 1024;
} // namespace

JUCE_IMPLEMENT_SINGLETON (SharedData)

void SharedData::SetFatalErrorHandler (FatalErrorHandler handler)
{
    // A null handler restores the default rather than emptying the slot, so the constructor's call
    // always has a target.
    FatalErrorHandlerSlot() = handler != nullptr ? std::move (handler) : FatalErrorHandler (ShowFatalErrorBoxAndQuit);
}

SharedData::SharedData()
    : resources (new Plexa::Resources()),
      imageResources (new Plexa::Resources()),
      imageCache (new Plexa::ImageCache (imageResources)),
      fontCache (new Plexa::FontCache (resources))
{
    // The scale is pinned to 1.0 while the constraints are computed; the 0.8 to 8 range is set
    // only afterwards.
    scaleManager.SetDesignSize (1140, 700);
    scaleManager.SetScale (1.0f, 1.0f);
    scaleManager.SetMinScale (1.0f);
    scaleManager.SetMaxScale (1.0f);
    scaleManager.UpdateConstraints();
    scaleManager.SetMinScale (0.8f);
    scaleManager.SetMaxScale (8.0f);

    imageLoader = std::make_unique<Plexa::ImageLoader> (&scaleManager);
    imageLoader->SetHighResSuffix ("@2x");
    imageLoader->SetHighResFactor (2.0f);
    imageLoader->SetImageCache (imageCache.get());

    // Runs before the logger is started, so its log lines are queued in pendingLogLines and
    // written at LogPendingLines below.
    OpenUserSettings();

    juce::StringArray errors;
    bool resourcesFound = false;

    // The source tree's own resources come first, so a developer sees edits without repacking.
    const auto developerFolder = Platform::GetDeveloperResourceFolder();

    // A default File means there is no developer folder.
    if (developerFolder != juce::File() && developerFolder.isDirectory())
    {
        AddResourceLocation (developerFolder);
        resourcesFound = true;
    }

    // Both locations may be added, with the developer folder first. Only this call sets
    // resourceFolder, so with the developer folder alone the firmware check below still fails.
    if (FindInstalledResources())
        resourcesFound = true;

    if (! resourcesFound)
        errors.add ("\nCannot find pak or graphical resources.");

    auto* logger = DDBGLogger::Logger::getInstance();

    // A missing logger and a log file that cannot be started give the same error line.
    if (logger == nullptr
        || ! logger->StartDebugLogFile (GetUserSettingsFolder().getChildFile (AppConstants::SupportLogsFolderName),
                                        AppConstants::SupportLogFilePrefix))
        errors.add ("\nCannot create Support Logs folder or files");

    // The log file now exists, so the lines queued by OpenUserSettings and FindInstalledResources
    // are written here.
    LogPendingLines();

    // Without a resource folder there is no firmware folder: a child of the empty path would be
    // the file-system root.
    if (resourceFolder != juce::File())
        firmwareFolder = resourceFolder.getChildFile (AppConstants::FirmwareFolderName);

    if (firmwareFolder == juce::File() || ! firmwareFolder.isDirectory())
    {
        errors.add ("\nMissing Firmware files folder.");
        DDBG ("FATAL: Missing Firmware files folder.");
    }

    // Saved before the fatal handler runs, since the default handler asks to quit.
    settings.saveIfNeeded();

    // initialised is set only when every check passed. Each error begins with a newline, so
    // joining them with nothing puts one per line.
    if (errors.isEmpty())
    {
        initialised = true;
        return;
    }

    const auto message = "\nSome fatal error(s) occured while launching app:\n" + errors.joinIntoString ("")
                       + "\n\nPlease check errors above and install again Calyra.";
    DDBG ("\n\n\n" + message);

    // A copy: the handler may replace itself.
    const auto handler = FatalErrorHandlerSlot();
    handler (message);
}

SharedData::~SharedData()
{
    // Pending settings are written before anything else is torn down.
    settings.saveIfNeeded();
    clearSingletonInstance();

    // Every parent-child link among the owned components is cut before any of them is destroyed.
    // This way none is deleted while still a child or parent of another, and the order of
    // destruction among them does not matter.
    for (auto& component : ownedComponents)
        for (int i = component->getNumChildComponents(); --i >= 0;)
            component->removeChildComponent (i);

    for (auto& component : ownedComponents)
        component.reset();

    ownedComponents.clear();
    resourceFolder = juce::File();
    firmwareFolder = juce::File();
    // Torn down against their dependencies: the loader refers to the image cache, and the caches
    // were built on the resource sets, so the resource sets go last.
    imageLoader = nullptr;
    fontCache = nullptr;
    imageCache = nullptr;
    imageResources = nullptr;
    resources = nullptr;
}

void SharedData::OpenUserSettings()
{
    juce::PropertiesFile::Options options;
    // With the suffix below, the file is settings.properties inside the user settings folder.
    options.applicationName = "settings";
    options.filenameSuffix = ".properties";
    // An absolute folder: the framework's own choice on Linux would be ~/Corvane/Calyra.
    options.folderName = Platform::GetUserSettingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    // Changes are written 3000 ms after they are made, or earlier at saveIfNeeded.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    const auto file = options.getDefaultFile();
    file.getParentDirectory().createDirectory();

    // The framework's XML parser must never see a document it mishandles (it recurses without
    // bound on self-referencing entities), so the file passes the layout documents' check first.
    juce::String problem;

    if (file.existsAsFile())
    {
        juce::MemoryBlock bytes;

        // Three checks in order: larger than 16 MiB, unreadable, then the layout documents'
        // problem finder; the first that fails names the problem.
        if (file.getSize() > maxDocumentSize)
            problem = "is too large";
        else if (! file.loadFileAsData (bytes))
            problem = "cannot be read";
        else
            problem = PlexaLayout::Interface::Builder::FindDocumentProblem (bytes.getData(), bytes.getSize());
    }

    if (problem.isEmpty())
    {
        settings.setStorageParameters (options);

        // An absent user settings object, or one whose file is valid, is accepted; only an invalid
        // file falls through to being moved aside.
        if (auto* userSettings = settings.getUserSettings(); userSettings == nullptr || userSettings->isValidFile())
            return;

        problem = "cannot be read as settings";
        // The settings object lets go of the file before the file is moved.
        settings.closeFiles();
    }

    // Damaged: kept aside for support, and the program starts from the defaults.
    const auto damaged = file.getSiblingFile (file.getFileName() + damagedSettingsSuffix);
    // Any earlier damaged copy is deleted first, so the most recent damaged file is the one kept.
    damaged.deleteFile();
    const auto moved = file.moveFileTo (damaged);

    // Queued rather than logged, because the log file is started only later in the constructor.
    pendingLogLines.add ("SharedData: ERROR: the settings file " + file.getFullPathName() + " " + problem
                         + (moved ? ", kept as " + damaged.getFullPathName() + "; using the defaults"
                                  : "; it could not be moved aside; using the defaults"));

    // A file that could not be moved aside is never read again: this run keeps its settings in a
    // file of its own beside it.
    if (! moved)
        options.applicationName = "settings-unread";

    settings.setStorageParameters (options);
}

void SharedData::AddResourceLocation (const juce::File& location)
{
    resources->AddLocation (location);
    imageResources->AddLocation (location);
}

bool SharedData::FindInstalledResources()
{
    std::string path;

    // A failed read and an empty value both count as no installed resources, without a log line.
    if (! RegistryKey { 0, "Calyra", "Corvane" }.ReadString ("ResPath", path) || path.empty())
        return false;

    const auto text = juce::String::fromUTF8 (path.c_str());

    // A relative path is refused and logged before a File is made from it.
    if (! juce::File::isAbsolutePath (text))
    {
        pendingLogLines.add ("SharedData: ERROR: ResPath \"" + text + "\" is not an absolute path");
        return false;
    }

    const juce::File location (text);

    // A path that does not exist is refused without a log line; resourceFolder stays empty, so the
    // firmware check fails.
    if (! location.exists())
        return false;

    // A folder is both a resource location and the resource folder itself.
    if (location.isDirectory())
    {
        AddResourceLocation (location);
        resourceFolder = location;
        return true;
    }

    resourceFolder = location.getParentDirectory();

    // A damaged pack is no location, but its folder still holds the firmware.
    Plexa::Pak pack (location);

    // The pack is accepted only when it reports no problems and a version of zero or more.
    if (pack.GetProblems().isEmpty() && pack.ReadVersion() >= 0)
    {
        AddResourceLocation (location);
        return true;
    }

    auto problems = pack.GetProblems();

    // A pack that reports no problem but has no usable version still gets a reason in the log.
    if (problems.isEmpty())
        problems.add ("not a resource pack");

    pendingLogLines.add ("SharedData: ERROR: the resource pack " + location.getFullPathName()
                         + " is damaged: " + problems.joinIntoString ("; "));
    return false;
}

void SharedData::LogPendingLines()
{
    // Lines are written in the order they were queued and then dropped, so a second call writes
    // nothing again.
    for (const auto& line : pendingLogLines)
        DDBG (line);

    pendingLogLines.clear();
}

bool SharedData::IsInitialised()
{
    // Logs the status on every call.
    DDBG ("SharedData status: " + juce::String (initialised ? "Initialised" : "FATAL ERROR: Not Initialised"));
    return initialised;
}

std::unique_ptr<juce::XmlElement> SharedData::LoadPanelTree (const juce::String& panelName)
{
    const auto name = "Panels/" + panelName;
    // A panel name such as "Session.xml" is read as "Panels/Session.xml" from the resources.
    auto stream = resources != nullptr ? resources->GetStream (name) : nullptr;

    if (stream == nullptr)
    {
        DDBG ("SharedData: ERROR: the resources hold no panel " + name);
        return nullptr;
    }

    const auto length = stream->getTotalLength();

    // A negative total length means the stream does not know its size, and such a stream is
    // refused like an oversized one.
    if (length < 0 || length > maxDocumentSize)
    {
        DDBG ("SharedData: ERROR: the panel " + name + " is too large");
        return nullptr;
    }

    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes);

    // The bytes pass the document check before the framework's XML parser sees them.
    if (const auto problem = PlexaLayout::Interface::Builder::FindDocumentProblem (bytes.getData(), bytes.getSize());
        problem.isNotEmpty())
    {
        DDBG ("SharedData: ERROR: the panel " + name + " " + problem);
        return nullptr;
    }

    juce::XmlDocument document (bytes.toString());
    auto element = document.getDocumentElement();

    // A parse failure is logged, and the null element is returned.
    if (element == nullptr)
        DDBG ("SharedData: ERROR: the panel " + name + " is not XML: " + document.getLastParseError());

    return element;
}

std::unique_ptr<PlexaLayout::Interface::Builder> SharedData::CreatePanelBuilder (juce::Component* parent,
                                                                                   const juce::String& panelName)
{
    const auto element = LoadPanelTree (panelName);

    if (element == nullptr)
        return nullptr;

    // The builder gets the same resource set and caches, so panel images and fonts come through
    // the shared caches.
    auto builder = std::make_unique<PlexaLayout::Interface::Builder> (parent, juce::ValueTree::fromXml (*element));
    builder->SetResources (resources);
    builder->SetImageCache (imageCache.get());
    builder->SetFontCache (fontCache.get());
    return builder;
}

juce::Component* SharedData::AddOwnedComponent (std::unique_ptr<juce::Component> component)
{
    auto* raw = component.get();

    // A null component is not stored and null is returned; anything stored stays alive until the
    // destructor.
    if (raw != nullptr)
        ownedComponents.push_back (std::move (component));

    return raw;
}

juce::Component* SharedData::CreateOwnedComponent (const juce::String& name)
{
    return AddOwnedComponent (std::make_unique<juce::Component> (name));
}

void SharedData::SetQuitApplicationBlock (bool shouldBlock)
{
    DDBG ("Requested QuitApplicationBlock " + juce::String (shouldBlock ? "ENABLED" : "DISABLED"));
    quitApplicationBlock = shouldBlock;
}

// The error alerts need the modal alert window, which the dialogs bring; until then the failure
// is logged.
void SharedData::LaunchProductManager (juce::Component* parent)
{
    std::string path;

    // A failed read and an empty value both count as no path.
    if (! RegistryKey { 1, "Product Manager", "Corvane" }.ReadString ("Path", path) || path.empty())
    {
        DDBG ("SharedData: Can't find Corvane Product Manager path");
        Windows::ModalAlertWindow::Show (parent, "Error", "Can't find Corvane Product Manager path");
        return;
    }

    const auto text = juce::String::fromUTF8 (path.c_str());
    // A relative path becomes the default File, which the next check refuses.
    const auto program = juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();

    // Three failures share one message: no absolute path, no such file, or a process that did not
    // start.
    if (program == juce::File() || ! program.existsAsFile() || ! program.startAsProcess())
    {
        DDBG ("SharedData: Can't start Corvane Product Manager");
        Windows::ModalAlertWindow::Show (parent, "Error", "Can't start Corvane Product Manager");
    }
}

juce::File SharedData::GetUserSettingsFolder() const
{
    return Platform::GetUserSettingsFolder();
}

juce::File SharedData::GetDocumentsFolder() const
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Without a documents folder the result is a default File, and nothing is created.
    if (documents == juce::File())
        return {};

    // The subfolder is created on every call when absent; an existing folder is left as it is.
    const auto folder = documents.getChildFile ("Corvane/CALYRA");
    folder.createDirectory();
    return folder;
}

} // namespace Corvane::Products::Calyra
