#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace voxtram::render
{
namespace
{
bool parseInt (const std::string& text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol (text.c_str(), &end, 10);

    if (text.empty() || end == nullptr || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;

    out = (int) v;
    return true;
}

bool parseDouble (const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod (text.c_str(), &end);
    return ! text.empty() && end != nullptr && *end == '\0' && std::isfinite (out);
}
} // namespace

std::string usageText()
{
    return "usage: voxtram-render [options] INPUT OUTPUT\n"
           "       voxtram-render [options] --demo OUTPUT\n"
           "       voxtram-render --list-params | --help | --version\n"
           "\n"
           "Runs VOXTRAM over an audio file (WAV, AIFF, FLAC, Ogg Vorbis; mono or stereo;\n"
           "8 to 192 kHz) at the file's own rate and writes WAV or FLAC (by extension).\n"
           "\n"
           "  --preset default|factory   start from the defaults or the factory preset\n"
           "  --state FILE               start from a saved state block\n"
           "  --set ID=VALUE             set a parameter (repeatable): real units, a choice\n"
           "                             by index or by its text, a switch as on/off\n"
           "  --save-state FILE          write the state after the render\n"
           "  --block N                  host block size (default 512)\n"
           "  --tail SECONDS             render on after the input ends (default 0)\n"
           "  --bits 16|24|32            WAV sample format (32 = float; default 24)\n"
           "  --calibrate, --analyze     run CALIBRATE / ANALYZE over the start of the input\n"
           "                             first, then render with what they chose\n"
           "  --demo                     render a built-in beatbox loop instead of INPUT (its kick, snare\n"
           "                             and hi-hat taught first, unless --state is given)\n"
           "  --force                    replace an existing OUTPUT\n"
           "  --quiet                    no progress bar and no summary\n"
           "  --list-params              every parameter with its range, default and choices\n"
           "\n"
           "Exit codes: 0 done, 1 render failed, 2 usage, 3 bad input, 4 output refused,\n"
           "5 damaged state file.\n";
}

ParseResult parseCommandLine (const std::vector<std::string>& args)
{
    RenderOptions o;
    std::vector<std::string> positional;
    const auto fail = [] (const std::string& message)
    {
        return ParseResult { std::nullopt, message };
    };

    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&] (std::string& out) -> bool
        {
            if (i + 1 >= args.size())
                return false;

            out = args[++i];
            return true;
        };

        std::string v;

        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--calibrate")
            o.calibrate = true;
        else if (a == "--analyze")
            o.analyze = true;
        else if (a == "--force")
            o.force = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--preset")
        {
            if (! value (v) || (v != "default" && v != "factory"))
                return fail ("--preset takes default or factory");

            o.preset = v;
        }
        else if (a == "--state")
        {
            if (! value (o.stateFile))
                return fail ("--state needs a file");
        }
        else if (a == "--save-state")
        {
            if (! value (o.saveStateFile))
                return fail ("--save-state needs a file");
        }
        else if (a == "--set")
        {
            if (! value (v) || v.find ('=') == std::string::npos || v.front() == '=')
                return fail ("--set takes ID=VALUE");

            const auto eq = v.find ('=');
            o.settings.push_back ({ v.substr (0, eq), v.substr (eq + 1) });
        }
        else if (a == "--block")
        {
            if (! value (v) || ! parseInt (v, o.blockSize) || o.blockSize < 1 || o.blockSize > 65536)
                return fail ("--block takes a block size from 1 to 65536");
        }
        else if (a == "--tail")
        {
            if (! value (v) || ! parseDouble (v, o.tailSeconds) || o.tailSeconds < 0.0 || o.tailSeconds > 600.0)
                return fail ("--tail takes seconds from 0 to 600");
        }
        else if (a == "--bits")
        {
            if (! value (v) || ! parseInt (v, o.bits) || (o.bits != 16 && o.bits != 24 && o.bits != 32))
                return fail ("--bits takes 16, 24 or 32");
        }
        else if (a.size() > 1 && a[0] == '-')
        {
            return fail ("unknown option " + a + " (see --help)");
        }
        else
        {
            positional.push_back (a);
        }
    }

    if (o.help || o.version || o.listParams)
        return { o, {} };

    const size_t wanted = o.demo ? 1 : 2;

    if (positional.size() != wanted)
        return fail (o.demo ? "--demo needs exactly one OUTPUT (see --help)" : "needs INPUT and OUTPUT (see --help)");

    if (o.demo)
        o.output = positional[0];
    else
    {
        o.input = positional[0];
        o.output = positional[1];
    }

    return { o, {} };
}

} // namespace voxtram::render
