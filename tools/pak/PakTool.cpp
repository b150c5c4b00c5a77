// pak: creates, lists and extracts resource packs.
//
//   pak create <folder> <file>        packs every file below the folder
//   pak list <file>                   lists the entries: offset, size, name
//   pak extract <file> <name> <out>   writes one entry's bytes to a file
//
// A damaged pack is refused with the reasons and exit code 1; wrong usage gives exit code 2.

#include "Pak.h"

#include <algorithm>
#include <iostream>
#include <vector>

using Corvane::Plexa::Pak;

namespace
{
// Values returned from main as the process exit status.
enum ExitCode
{
    success = 0,
    failure = 1,
    usageError = 2
};

// Prints the three accepted command forms to stderr; main returns its result for any verb or
// argument count it does not match.
int Usage()
{
    std::cerr << "usage: pak create <folder> <file>\n"
                 "       pak list <file>\n"
                 "       pak extract <file> <name> <out>\n";
    return usageError;
}

// Prefixes the message with "pak: " on stderr and yields failure, so callers can report and return
// in one statement.
int Fail (const juce::String& message)
{
    std::cerr << "pak: " << message << "\n";
    return failure;
}

// Relative arguments resolve against the current working directory; an absolute path is returned
// by getChildFile as it is.
juce::File FileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}

// Lists and extracts only from packs whose whole table is sound.
Pak::Ptr OpenIntact (const juce::File& packFile, juce::String& error)
{
    // Checked first so a missing file gets its own message instead of a list of pack problems.
    if (! packFile.existsAsFile())
    {
        error = "\"" + packFile.getFullPathName() + "\" does not exist";
        return nullptr;
    }

    Pak::Ptr pak (new Pak (packFile));

    // Any reported problem refuses the whole pack; problems are joined one per indented line, so
    // two problems a and b give "is damaged:\n  a\n  b".
    if (! pak->GetProblems().isEmpty())
    {
        error = "\"" + packFile.getFullPathName() + "\" is damaged:\n  " + pak->GetProblems().joinIntoString ("\n  ");
        return nullptr;
    }

    return pak;
}

int Create (const juce::String& folder, const juce::String& target)
{
    const auto result = Pak::CreatePak (FileFromArgument (folder), FileFromArgument (target));

    if (result.failed())
        return Fail (result.getErrorMessage());

    return success;
}

int List (const juce::String& packPath)
{
    juce::String error;
    const auto pak = OpenIntact (FileFromArgument (packPath), error);

    if (pak == nullptr)
        return Fail (error);

    // Copied out of the index so the entries can be reordered for printing.
    std::vector<std::pair<std::string, Pak::Entry>> entries (pak->GetIndex().begin(), pak->GetIndex().end());
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
    {
        // Orders by data offset with ties broken by name, so the listing follows the file layout
        // and stays stable when entries share an offset.
        return a.second.offset != b.second.offset ? a.second.offset < b.second.offset : a.first < b.first;
    });

    for (const auto& [name, entry] : entries)
        std::cout << entry.offset << "\t" << entry.size << "\t" << name << "\n";

    return success;
}

int Extract (const juce::String& packPath, const juce::String& name, const juce::String& outPath)
{
    juce::String error;
    const auto pak = OpenIntact (FileFromArgument (packPath), error);

    if (pak == nullptr)
        return Fail (error);

    // Looked up first to tell a missing name apart from an entry that opens with no stream, and to
    // keep the expected size for the check after copying.
    const auto found = pak->GetIndex().find (name.toStdString());

    if (found == pak->GetIndex().end())
        return Fail ("no entry \"" + name + "\" in \"" + packPath + "\"");

    auto stream = pak->OpenEntry (name);

    if (stream == nullptr)
        return Fail ("entry \"" + name + "\" has no data");

    const auto outFile = FileFromArgument (outPath);
    // Bytes go to a temporary beside the target, so a failed extraction leaves an existing output
    // file untouched.
    juce::TemporaryFile temporary (outFile);

    {
        // The inner scope closes the output stream before the temporary replaces the target.
        auto out = temporary.getFile().createOutputStream();

        if (out == nullptr || ! out->openedOk())
            return Fail ("cannot write \"" + outFile.getFullPathName() + "\"");

        // -1 copies until the stream ends; a count that differs from the indexed size is treated
        // as a write failure even when the stream reports no error.
        const auto written = out->writeFromInputStream (*stream, -1);
        out->flush();

        if (written != found->second.size || out->getStatus().failed())
            return Fail ("cannot write \"" + outFile.getFullPathName() + "\"");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return Fail ("cannot replace \"" + outFile.getFullPathName() + "\"");

    return success;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // argv[0] is skipped and each argument is decoded as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    // Dispatch needs both the verb and the exact argument count, so "list a b" falls through to
    // Usage.
    if (args.size() == 3 && args[0] == "create")
        return Create (args[1], args[2]);

    if (args.size() == 2 && args[0] == "list")
        return List (args[1]);

    if (args.size() == 4 && args[0] == "extract")
        return Extract (args[1], args[2], args[3]);

    return Usage();
}
