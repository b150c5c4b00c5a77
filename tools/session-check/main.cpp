// session-check FILE: reads a session file as the application would and prints the verdict:
// "accepted" and the content as one JSON object, or "refused: " and the log line of the check
// that refused it. The speaker-model check needs the selected speakers and is not made here.
// Exit status 0 accepted, 1 refused, 2 wrong use.

#include "Calyra_SessionFile.h"

#include <iostream>

int main (int argc, char* argv[])
{
    using namespace Corvane::Products::Calyra;

    if (argc != 2)
    {
        std::cerr << "usage: session-check FILE\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto verdict = SessionFile::ReadFile (file);

    if (! verdict.IsAccepted())
    {
        std::cout << "refused: " << verdict.logLine << "\n";
        return 1;
    }

    std::cout << "accepted\n" << juce::JSON::toString (SessionFile::ToJson (verdict.content), true) << "\n";
    return 0;
}
