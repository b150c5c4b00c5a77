// curves: prints one curve of the EQ graph as JSON, computed by the application's own curve
// classes, for checking them against reference designs and for looking at them by hand.
//
//   curves biquad --section TYPE:F:G:Q [--section TYPE:F:G:Q]   TYPE peak, lowshelf, highshelf (Q for all)
//   curves highpass --order N --freq F
//   curves contour --hpf F --order N --low F:Q:G --mid F:Q:G --high F:Q:G --desk1 F:Q:G --desk2 F:Q:G
//   curves voice --device CODE --voice V
//   curves preset --family cadrin|gavet|dolvek --item N
//   curves response --spectrum FILE
//   curves after --spectrum FILE --correction FILE --device CODE --voice V
//   curves smooth --spectrum FILE
//   curves room [--seed N] [--correction]          the simulator's synthetic room, one float per line
// Options: --rate (96000 for filters, 48000 for measured data), --smoothing (1/3), --points 1080,
// --min 30, --max 20000, --coefficients. Exit 0 valid, 1 invalid parameters, 2 bad arguments or file.

#include "Calyra_ContourPresets.h"
#include "Calyra_EqualizerCurves.h"
#include "Calyra_Smoothing.h"
#include "Calyra_VoiceTables.h"
#include "SyntheticRoom.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvane::Products::Calyra;
using namespace Corvane::Products::Calyra::Controllers;

namespace
{
// Parses a command word and "--name value" options, sets up one of the application's curve objects
// from them, and prints its frequencies and dB values as one JSON line. Control runs from main
// through Parse to Run, which fills a Grid and picks the rate and smoothing before dispatching on
// the command. Each curve command configures its curve, calls Prepare and then Update, and passes
// the curve to PrintCurve, which also returns the exit code: 0 for a valid curve, 1 for an invalid
// one. A bad argument, number, file or command throws UsageError, which main turns into a message
// and exit code 2. The smooth and room commands skip the curve classes and print their own data.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Arguments
{
    std::string command;
    // A multimap keeps every value of a repeated option in the order given, so two --section
    // options both survive.
    std::multimap<std::string, std::string> options;
    bool coefficients = false;
    // Set only for the room command; for any other command "--correction" takes a value, as the
    // after command's file path.
    bool correction = false;

    bool Has (const std::string& name) const   { return options.count (name) > 0; }

    // Returns the first value given for the name; later repeats are ignored here, and a missing
    // option is a usage error.
    std::string Get (const std::string& name) const
    {
        const auto found = options.find (name);

        if (found == options.end())
            throw UsageError ("missing --" + name);

        return found->second;
    }

    std::vector<std::string> All (const std::string& name) const
    {
        std::vector<std::string> values;

        for (auto [it, end] = options.equal_range (name); it != end; ++it)
            values.push_back (it->second);

        return values;
    }
};

// For example, "curves highpass --order 4 --freq 80" gives the command "highpass" and the options
// order=4 and freq=80.
Arguments Parse (int argc, char** argv)
{
    if (argc < 2)
        throw UsageError ("no command");

    Arguments args;
    args.command = argv[1];

    for (int i = 2; i < argc; ++i)
    {
        const std::string word = argv[i];

        if (word.rfind ("--", 0) != 0)
            throw UsageError ("unexpected argument " + word);

        const auto name = word.substr (2);

        if (name == "coefficients")
            args.coefficients = true;
        else if (name == "correction" && args.command == "room")
            args.correction = true;
        else if (i + 1 < argc)
            args.options.emplace (name, argv[++i]);
        else
            throw UsageError ("--" + name + " needs a value");
    }

    return args;
}

float ToFloat (const std::string& text)
{
    char* end = nullptr;
    const float value = std::strtof (text.c_str(), &end);

    // The whole text must be consumed: "12dB" and "" are refused, though strtof still accepts
    // leading spaces and words such as "inf".
    if (text.empty() || *end != '\0')
        throw UsageError ("not a number: " + text);

    return value;
}

int ToInt (const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol (text.c_str(), &end, 10);

    // The bound of one billion keeps the long within int before the cast.
    if (text.empty() || *end != '\0' || value < -1000000000L || value > 1000000000L)
        throw UsageError ("not an integer: " + text);

    return (int) value;
}

std::vector<float> SplitFloats (const std::string& text, size_t count)
{
    std::vector<float> values;
    std::stringstream in (text);
    std::string part;

    // "100:0.7:3" gives three floats. An empty text gives no values, and "1:2:" gives two, so both
    // fail the count check below; "1::2" fails in ToFloat on the empty part.
    while (std::getline (in, part, ':'))
        values.push_back (ToFloat (part));

    if (values.size() != count)
        throw UsageError ("expected " + std::to_string (count) + " values separated by ':' in " + text);

    return values;
}

std::vector<float> ReadSpectrum (const std::string& path)
{
    std::ifstream in (path);

    if (! in)
        throw UsageError ("cannot read " + path);

    std::vector<float> values;
    std::string line;

    // One number per line: blank lines are skipped and trailing spaces, tabs and carriage returns
    // trimmed. An empty file yields an empty vector, not an error.
    while (std::getline (in, line))
    {
        if (line.find_first_not_of (" \t\r") == std::string::npos)
            continue;

        values.push_back (ToFloat (line.substr (0, line.find_last_not_of (" \t\r") + 1)));
    }

    return values;
}

//==============================================================================
struct Grid
{
    int points = 1080;
    float minimum = 30.0f, maximum = 20000.0f;
};

void Prepare (EqualizerCurve& curve, const Grid& grid)
{
    // Only the point count and frequency limits come from the options; the height of 300 and the
    // ±12 dB range are the same for every curve.
    curve.SetSize (grid.points, 300);
    curve.SetFrequencyRange (grid.minimum, grid.maximum);
    curve.SetDbRange (-12.0f, 12.0f);
    curve.ResetFrequencies();
}

void PrintFloats (const char* name, const std::vector<float>& values)
{
    std::printf ("\"%s\": [", name);

    // Nine significant digits round-trip a float. The comma goes before every value but the first,
    // and no brace or newline follows, so the caller goes on with the object.
    for (size_t i = 0; i < values.size(); ++i)
        std::printf (i == 0 ? "%.9g" : ", %.9g", (double) values[i]);

    std::printf ("]");
}

/** Prints the curve and returns the exit code; `extra` prints more members. */
template <typename Extra>
int PrintCurve (const EqualizerCurve& curve, bool coefficients, Extra&& extra)
{
    // The object stays open until after extra() runs, so extra must print its members each
    // starting with ", ". An invalid curve still prints its frequencies, with an empty "db" array.
    std::printf ("{\"valid\": %s, ", curve.IsValid() ? "true" : "false");
    PrintFloats ("frequencies", curve.GetFrequencies());
    std::printf (", ");
    PrintFloats ("db", curve.IsValid() ? curve.GetValues() : std::vector<float>());

    // Each designed section prints as [b0, b1, b2, a1, a2] with 17 significant digits, and only
    // when --coefficients was given and the curve is valid.
    if (coefficients && curve.IsValid())
    {
        std::printf (", \"coefficients\": [");
        const auto& sections = curve.GetDesignedSections();

        for (size_t i = 0; i < sections.size(); ++i)
            std::printf ("%s[%.17g, %.17g, %.17g, %.17g, %.17g]", i == 0 ? "" : ", ",
                         sections[i].b0, sections[i].b1, sections[i].b2, sections[i].a1, sections[i].a2);

        std::printf ("]");
    }

    extra();
    std::printf ("}\n");
    return curve.IsValid() ? 0 : 1;
}

int PrintCurve (const EqualizerCurve& curve, bool coefficients)
{
    return PrintCurve (curve, coefficients, [] {});
}

void PrintVoiceSections (int deviceCode, int voice)
{
    const auto* table = GetVoiceTable (FindVoiceTableIndex (deviceCode, voice));

    // With no table for the device and voice the "sections" member is left out, and the JSON stays
    // well formed.
    if (table == nullptr)
        return;

    std::printf (", \"sections\": [");

    for (size_t i = 0; i < table->size(); ++i)
    {
        const auto& s = (*table)[i];
        // Printed as [type, gain dB, Q, frequency], an order unlike the command line's F:G:Q.
        std::printf ("%s[%d, %.9g, %.9g, %.9g]", i == 0 ? "" : ", ", (int) s.type, (double) s.gainDb, (double) s.q, (double) s.frequency);
    }

    std::printf ("]");
}

//==============================================================================
int Biquad (const Arguments& args, const Grid& grid, float rate)
{
    const auto sections = args.All ("section");

    // The curve is built with one slot per section, so only one or two are accepted.
    if (sections.empty() || sections.size() > 2)
        throw UsageError ("biquad takes one or two --section TYPE:F:G:Q");

    BiquadFilterCurve curve ((int) sections.size());
    curve.sampleRate = rate;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto colon = sections[i].find (':');
        const auto type = sections[i].substr (0, colon);
        // The part before the first colon is the type, and the rest must be exactly F:G:Q. A bare
        // "peak" has no colon, gives an empty text and fails the count; "peak:1000:6:0.7" is a
        // 1000 Hz peak of 6 dB at Q 0.7.
        const auto values = SplitFloats (colon == std::string::npos ? "" : sections[i].substr (colon + 1), 3);

        // Each type is accepted by name or by its number, 0, 1 or 2.
        if (type == "peak" || type == "0")
            curve.type[i] = BiquadFilterCurve::Peaking;
        else if (type == "lowshelf" || type == "1")
            curve.type[i] = BiquadFilterCurve::LowShelf;
        else if (type == "highshelf" || type == "2")
            curve.type[i] = BiquadFilterCurve::HighShelf;
        else
            curve.type[i] = ToInt (type);   // any other number: refused by the curve

        curve.frequency[i] = values[0];
        curve.gainDb[i] = values[1];
        curve.q[i] = values[2];
    }

    Prepare (curve, grid);
    curve.Update();
    return PrintCurve (curve, args.coefficients);
}

int HighPass (const Arguments& args, const Grid& grid, float rate)
{
    ButterHighPassCurve curve;
    curve.SetSampleRate (rate);
    curve.SetOrder (ToInt (args.Get ("order")));
    curve.SetFrequency (ToFloat (args.Get ("freq")));
    Prepare (curve, grid);
    curve.Update();
    return PrintCurve (curve, args.coefficients);
}

int Contour (const Arguments& args, const Grid& grid, float rate)
{
    ContourCurve curve;
    curve.SetSampleRate (rate);
    curve.SetHighPass (ToFloat (args.Get ("hpf")), ToInt (args.Get ("order")));
    // Contour bands are given as F:Q:G, unlike biquad's F:G:Q, and go to the setters in that
    // order.
    const auto band = [&] (const char* name) { return SplitFloats (args.Get (name), 3); };
    const auto low = band ("low"), mid = band ("mid"), high = band ("high"), desk1 = band ("desk1"), desk2 = band ("desk2");
    curve.SetLowShelf (low[0], low[1], low[2]);
    curve.SetMidPeak (mid[0], mid[1], mid[2]);
    curve.SetHighShelf (high[0], high[1], high[2]);
    curve.SetDeskFilters (desk1[0], desk1[1], desk1[2], desk2[0], desk2[1], desk2[2]);
    Prepare (curve, grid);
    curve.Update();
    return PrintCurve (curve, args.coefficients);
}

// Shared by the voice and after commands, so both set up the voice curve the same way.
void SetUpVoice (VoiceCurve& voice, const Arguments& args, const Grid& grid, float rate)
{
    voice.SetSampleRate (rate);
    voice.SetDeviceCode (ToInt (args.Get ("device")));
    voice.SetVoice (ToInt (args.Get ("voice")));
    Prepare (voice, grid);
    voice.Update();
}

int Voice (const Arguments& args, const Grid& grid, float rate)
{
    VoiceCurve curve;
    SetUpVoice (curve, args, grid, rate);
    // The same two options are read again for the section listing, so it matches the curve drawn.
    const int device = ToInt (args.Get ("device")), voice = ToInt (args.Get ("voice"));
    return PrintCurve (curve, args.coefficients, [&] { PrintVoiceSections (device, voice); });
}

int Preset (const Arguments& args, const Grid& grid, float rate)
{
    const auto family = args.Get ("family");
    const int item = ToInt (args.Get ("item"));
    ContourPreset row;
    bool cadrin = false;
    int order = 0;

    // Each family fixes the high-pass order: cadrin 4, dolvek 6, and gavet 4 for a row at 80 Hz,
    // else 8; a gavet row with hpf 120 gets order 8.
    if (family == "cadrin")
    {
        row = FindCadrinContourPreset (item);
        cadrin = true;
        order = 4;
    }
    else if (family == "gavet")
    {
        row = FindGavetContourPreset (item);
        order = row.hpf == 80 ? 4 : 8;
    }
    else if (family == "dolvek")
    {
        row = FindDolvekContourPreset (item);
        order = 6;
    }
    else
    {
        throw UsageError ("unknown family " + family);
    }

    // As the contour view draws a speaker set to the row: desk gains count only with the desk
    // preset on, and a single-desk family's second desk filter is neutral.
    const bool deskOn = row.preset == 2;
    ContourCurve curve;
    curve.SetSampleRate (rate);
    curve.SetHighPass ((float) row.hpf, order);
    curve.SetLowShelf (row.low.frequency, row.low.q, row.low.gain);
    curve.SetMidPeak (row.mid.frequency, row.mid.q, row.mid.gain);
    curve.SetHighShelf (row.high.frequency, row.high.q, row.high.gain);

    if (cadrin)
        curve.SetDeskFilters (row.desk.frequency, row.desk.q, deskOn ? row.desk.gain : 0.0f, 1000.0f, 1.0f, 0.0f);
    else
        curve.SetDeskFilters (row.desk.frequency, row.desk.q, deskOn ? row.desk.gain : 0.0f,
                              row.desk2.frequency, row.desk2.q, deskOn ? row.desk2.gain : 0.0f);

    Prepare (curve, grid);
    curve.Update();

    return PrintCurve (curve, args.coefficients, [&]
    {
        const auto filter = [] (const char* name, const ContourPresetFilter& f)
        { std::printf (", \"%s\": [%.9g, %.9g, %.9g]", name, (double) f.frequency, (double) f.gain, (double) f.q); };

        // The row is printed after the curve, each filter as [frequency, gain, q]. Cadrin rows
        // have no "desk2" member, since only a second desk filter's row data would be shown.
        std::printf (", \"row\": {\"index\": %d, \"name\": \"%s\", \"preset\": %d, \"hpf\": %d, \"order\": %d",
                     row.index, row.name.toRawUTF8(), row.preset, row.hpf, order);
        filter ("low", row.low);
        filter ("mid", row.mid);
        filter ("high", row.high);
        filter ("desk", row.desk);

        if (! cadrin)
            filter ("desk2", row.desk2);

        std::printf ("}");
    });
}

int Response (const Arguments& args, const Grid& grid, float rate, float smoothing)
{
    // The rate defaults to 48000 here, the measured data's own rate. The curve's coefficients are
    // never printed, even with --coefficients.
    const auto spectrum = ReadSpectrum (args.Get ("spectrum"));
    SmoothedResponseCurve curve;
    curve.SetSmoothing (smoothing);
    curve.SetData (spectrum.data(), (int) spectrum.size(), rate);
    Prepare (curve, grid);
    curve.Update();
    return PrintCurve (curve, false);
}

int After (const Arguments& args, const Grid& grid, float rate, float smoothing)
{
    const auto spectrum = ReadSpectrum (args.Get ("spectrum"));
    const auto correction = ReadSpectrum (args.Get ("correction"));

    // The correction is applied value by value with the spectrum, so the two files must have the
    // same length.
    if (correction.size() != spectrum.size())
        throw UsageError ("the correction must have as many values as the spectrum");

    // The voice is drawn at the speakers' rate, the data at its own.
    VoiceCurve voice;
    SetUpVoice (voice, args, grid, 96000.0f);

    // The curve keeps a pointer to voice, which must outlive it; both are locals of this call.
    SmoothedAfterCurve curve (&voice);
    curve.SetSmoothing (smoothing);
    curve.SetData (spectrum.data(), (int) spectrum.size(), rate, correction.data());
    Prepare (curve, grid);
    curve.Update();
    return PrintCurve (curve, false);
}

int Smooth (const Arguments& args, float rate, float smoothing)
{
    const auto spectrum = ReadSpectrum (args.Get ("spectrum"));
    std::vector<float> out (spectrum.size());
    SmoothFractionalOctave (spectrum.data(), out.data(), (int) spectrum.size(), smoothing);

    // Bins are spaced evenly from 0 Hz to half the rate: 5 values at 48000 give 0, 6000, 12000,
    // 18000 and 24000 Hz. A single value sits at 0, which also avoids dividing by zero.
    std::vector<float> frequencies;

    for (size_t i = 0; i < spectrum.size(); ++i)
        frequencies.push_back (spectrum.size() > 1 ? (float) i * rate * 0.5f / (float) (spectrum.size() - 1) : 0.0f);

    // The grid options play no part here, and the result is always reported valid, under "values"
    // rather than "db".
    std::printf ("{\"valid\": true, ");
    PrintFloats ("frequencies", frequencies);
    std::printf (", ");
    PrintFloats ("values", out);
    std::printf ("}\n");
    return 0;
}

int Room (const Arguments& args)
{
    // The seed defaults to 1. A negative seed wraps to a large unsigned value rather than being
    // refused.
    const auto room = calyra::sim::MakeSyntheticRoom ((std::uint32_t) (args.Has ("seed") ? ToInt (args.Get ("seed")) : 1));

    // Plain lines, one float each, not JSON, so the output can serve as a spectrum file for the
    // other commands.
    for (auto value : args.correction ? room.correction : room.response)
        std::printf ("%.9g\n", (double) value);

    return 0;
}

int Run (const Arguments& args)
{
    Grid grid;

    if (args.Has ("points"))
        grid.points = ToInt (args.Get ("points"));

    if (args.Has ("min"))
        grid.minimum = ToFloat (args.Get ("min"));

    if (args.Has ("max"))
        grid.maximum = ToFloat (args.Get ("max"));

    // Only the point count is range-checked here; --min and --max go to the curve as given.
    if (grid.points < 0 || grid.points > 1000000)
        throw UsageError ("--points must be 0 to 1000000");

    // Commands on measured data default to 48000 Hz, the filter commands to 96000 Hz, the
    // speakers' rate.
    const bool measured = args.command == "response" || args.command == "after" || args.command == "smooth";
    const float rate = args.Has ("rate") ? ToFloat (args.Get ("rate")) : (measured ? 48000.0f : 96000.0f);
    // The default smoothing is one third of an octave.
    const float smoothing = args.Has ("smoothing") ? ToFloat (args.Get ("smoothing")) : 1.0f / 3.0f;

    if (args.command == "biquad")    return Biquad (args, grid, rate);
    if (args.command == "highpass")  return HighPass (args, grid, rate);
    if (args.command == "contour")   return Contour (args, grid, rate);
    if (args.command == "voice")     return Voice (args, grid, rate);
    if (args.command == "preset")    return Preset (args, grid, rate);
    if (args.command == "response")  return Response (args, grid, rate, smoothing);
    if (args.command == "after")     return After (args, grid, rate, smoothing);
    if (args.command == "smooth")    return Smooth (args, rate, smoothing);
    if (args.command == "room")      return Room (args);

    throw UsageError ("unknown command " + args.command);
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        // Only UsageError is caught here.
        return Run (Parse (argc, argv));
    }
    catch (const UsageError& error)
    {
        std::fprintf (stderr, "curves: %s\n(commands: biquad, highpass, contour, voice, preset, response, after, smooth, room)\n", error.what());
        return 2;
    }
}
