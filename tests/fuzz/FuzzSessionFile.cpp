// Session files over arbitrary bytes: the reader gives a verdict, never a fault, and a session it
// accepts, written again and read back, is the same session.

#include <Calyra_SessionFile.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace
{
using namespace Corvane::Products::Calyra;

// Nothing accepted may carry a value that must not reach a speaker.
bool AllFinite (const SessionFile::SideSettings& settings)
{
    const auto tree = SessionFile::SettingsToValueTree ("S", settings);

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! std::isfinite (static_cast<double> (tree.getProperty (tree.getPropertyName (i)))))
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto verdict = SessionFile::Read (data, size, "fuzz.corses");

    if (verdict.IsAccepted() != verdict.logLine.isEmpty())
        std::abort();

    if (! verdict.IsAccepted())
        return 0;

    if (! AllFinite (verdict.content.settingsL) || ! AllFinite (verdict.content.settingsR))
        std::abort();

    const auto text = SessionFile::ToText (SessionFile::ToValueTree (verdict.content));
    const auto again = SessionFile::Read (text.toRawUTF8(), text.getNumBytesAsUTF8(), "again.corses");

    if (! again.IsAccepted() || ! SessionFile::SameContent (verdict.content, again.content))
        std::abort();

    return 0;
}
