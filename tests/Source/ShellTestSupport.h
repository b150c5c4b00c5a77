#pragma once

// An environment of its own for the application shell: a scratch home with its configuration
// folder, registry file and developer folder, set through the variables the program reads, and
// the shared data and support log taken down after each test.

#include "JuceTestSupport.h"

#include <Calyra_SharedData.h>
#include <DDBGLogger/DDBGLogger.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace calyra::testing
{

/** Sets environment variables for its lifetime and restores the previous values. */
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (const auto& [name, previous] : saved)
        {
            if (previous)
                ::setenv (name.c_str(), previous->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
    }

    void Set (const std::string& name, const juce::String& value)
    {
        Remember (name);
        ::setenv (name.c_str(), value.toRawUTF8(), 1);
    }

    void Unset (const std::string& name)
    {
        Remember (name);
        ::unsetenv (name.c_str());
    }

private:
    void Remember (const std::string& name)
    {
        if (saved.count (name) != 0)
            return;

        const auto* value = std::getenv (name.c_str());
        saved[name] = value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved;
};

/** The shell's environment in a scratch folder; the shared data is made by Start. */
class ShellEnvironment
{
public:
    ShellEnvironment()
    {
        environment.Set ("HOME", scratch.Get().getChildFile ("home").getFullPathName());
        environment.Set ("XDG_CONFIG_HOME", ConfigHome().getFullPathName());
        environment.Set ("CALYRA_REGISTRY_FILE", RegistryFile().getFullPathName());
        environment.Set ("CALYRA_DEVELOPER_RES", "");
        scratch.Get().getChildFile ("home").createDirectory();

        using Corvane::Products::Calyra::SharedData;
        SharedData::SetFatalErrorHandler ([this] (const juce::String& message) { fatalMessages.add (message); });
    }

    ~ShellEnvironment()
    {
        using Corvane::Products::Calyra::SharedData;
        SharedData::deleteInstance();
        Corvane::DDBGLogger::Logger::deleteInstance();
        SharedData::SetFatalErrorHandler (nullptr);
    }

    juce::File ConfigHome() const      { return scratch.Get().getChildFile ("config"); }
    juce::File SettingsFolder() const  { return ConfigHome().getChildFile ("Corvane/Calyra"); }
    juce::File SettingsFile() const    { return SettingsFolder().getChildFile ("settings.properties"); }
    juce::File RegistryFile() const    { return scratch.Get().getChildFile ("registry.conf"); }
    juce::File Folder (const juce::String& relative) const   { return scratch.Get().getChildFile (relative); }

    /** Names the resource path in the registry file. */
    void SetResPath (const juce::File& path) const
    {
        RegistryFile().replaceWithText ("[SOFTWARE\\Corvane\\Calyra]\nResPath=" + path.getFullPathName() + "\n");
    }

    void SetDeveloperFolder (const juce::File& folder)
    {
        environment.Set ("CALYRA_DEVELOPER_RES", folder.getFullPathName());
    }

    /** A resource folder with a panel and, when asked, a firmware folder. */
    juce::File MakeResourceFolder (const juce::String& relative, bool withFirmware) const
    {
        const auto folder = Folder (relative);
        folder.getChildFile ("Panels").createDirectory();
        folder.getChildFile ("Panels/Empty.xml").replaceWithText ("<Panel Width=\"10\" Height=\"10\"/>");

        if (withFirmware)
            folder.getChildFile ("Firmware").createDirectory();

        return folder;
    }

    Corvane::Products::Calyra::SharedData* Start()
    {
        return Corvane::Products::Calyra::SharedData::getInstance();
    }

    /** Every line of the support logs written so far, without time stamps. */
    juce::StringArray LogLines() const
    {
        juce::StringArray lines;

        for (const auto& file : SettingsFolder().getChildFile ("Support Logs").findChildFiles (juce::File::findFiles, false, "*.txt"))
            for (auto line : juce::StringArray::fromLines (file.loadFileAsString()))
                lines.add (line.startsWithChar ('[') ? line.fromFirstOccurrenceOf ("] ", false, false) : line);

        return lines;
    }

    ScratchFolder scratch;
    ScopedEnvironment environment;
    juce::StringArray fatalMessages;
};

} // namespace calyra::testing
