/*
 * Turns the command line of voxtram-render into a RenderOptions value or a single error line, and
 * holds the help text. parseCommandLine walks the arguments once, filling the options and a list
 * of file names, and then checks the combinations that can be judged only when everything has been
 * read. Small helpers read numbers strictly, and others tell from a file name's extension whether
 * a text output would land on a recording. No file is opened here: whether a file exists or a
 * parameter is known is left to the caller.
 */
#include "RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace voxtram::render
{
namespace
{
// Reads the whole text as a decimal integer or returns false with `out` untouched. Trailing
// characters fail ("12x" stops at the x), and the limit of a thousand million either way keeps the
// cast to int lossless; strtol clamps a longer number to the ends of long, which the same limit
// turns away.
bool parseInt (const std::string& text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol (text.c_str(), &end, 10);

    // On empty text strtol converts nothing and leaves `end` on the terminator, just as after a
    // complete number, so emptiness needs its own test.
    if (text.empty() || end == nullptr || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;

    out = (int) v;
    return true;
}

// A decimal number: strtod alone also reads hexadecimal ("0x10" as 16),
// "inf" and "nan".
bool parseDouble (const std::string& text, double& out)
{
    // The character set lets through text that is not a number, such as "1-2" or "."; the test of
    // `end` below catches those, because strtod stops before the terminator.
    if (text.empty() || text.find_first_not_of ("0123456789.eE+-") != std::string::npos)
        return false;

    char* end = nullptr;
    // `out` is written even when the result is then refused ("1e999" overflows to infinity), so a
    // caller must not use it after false.
    out = std::strtod (text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite (out);
}
} // namespace

// The option names, defaults and limits written here are plain text, not derived from the parser
// or from RenderOptions: a change to a default or a range there has to be repeated here.
std::string usageText()
{
    return "usage: voxtram-render [options] INPUT OUTPUT\n"
           "       voxtram-render [options] --demo OUTPUT\n"
           "       voxtram-render [options] --hits|--midi|--labels FILE INPUT [OUTPUT]\n"
           "       voxtram-render --list-params | --help | --version\n"
           "\n"
           "Runs VOXTRAM over an audio file (WAV, AIFF, FLAC, Ogg Vorbis; mono or stereo;\n"
           "8 to 192 kHz) at the file's own rate and writes WAV or FLAC (by extension).\n"
           "An option's value follows it, or an '=' (--block=128). A timeline or a state\n"
           "is never written under an audio file's name.\n"
           "\n"
           "  --preset default|factory   start from the defaults or the factory preset\n"
           "  --state FILE               start from a saved state block\n"
           "  --set ID=VALUE             set a parameter (repeatable): in its unit, which may be\n"
           "                             written (20ms, 0.02s, -6dB, 2kHz, 50% for an amount),\n"
           "                             a choice by index or by its text, a switch as on/off\n"
           "  --save-state FILE          write the state after the render (taught hits included)\n"
           "  --hits FILE.csv            write the hits heard: time_s,class,velocity\n"
           "  --midi FILE.mid            write them as a MIDI file: General MIDI drums on channel 10\n"
           "                             (Kick 36, Snare 38, Hi-hat 42, Inward K 37), 50 ms notes\n"
           "  --labels FILE.txt          write them as an Audacity label track\n"
           "                             (timelines give each hit's start in the input; with any of\n"
           "                             them OUTPUT may be left out)\n"
           "  --learn CLASS=FILE[,FILE]  teach kick, snare or hihat from recordings of it first:\n"
           "                             three LEARN passes, as the app's buttons run them\n"
           "  --learn-labels AUDIO=LABELS  teach from a performance and its Audacity label track\n"
           "                             (start, end, class: Kick, Snare, Hi-hat, Inward K, or None\n"
           "                             for a sound that is no hit; as --labels writes it): every\n"
           "                             hit heard within 50 ms of a label is an example of its class\n"
           "  --block N                  host block size (default 512)\n"
           "  --tail SECONDS             render on after the input ends (default 0)\n"
           "  --bits 16|24|32            WAV sample format (32 = float; default 24)\n"
           "  --normalize                after the render, one gain onto the output target's loudness\n"
           "                             (--set outputtarget=...), or --target's; never past the\n"
           "                             ceiling in true peak (it lands lower then, and says so)\n"
           "  --target LUFS              the loudness --normalize aims at (-60 to 0)\n"
           "  --calibrate, --analyze     run CALIBRATE / ANALYZE over the start of the input\n"
           "                             first, then render with what they chose\n"
           "  --demo                     render a built-in beatbox loop instead of INPUT (its kick, snare\n"
           "                             and hi-hat taught first, unless --state is given)\n"
           "  --force                    replace existing output files (a FIFO, a device or '-',\n"
           "                             the standard output, is written into, never replaced)\n"
           "  --quiet                    no progress bar and no summary\n"
           "  --list-params              every parameter with its range, default and choices\n"
           "  --                         the end of the options: a file name may start with '-'\n"
           "\n"
           "Exit codes: 0 done, 1 render failed, 2 usage, 3 bad input, 4 output refused,\n"
           "5 damaged or foreign state file.\n"
           "\n"
           "Teach from a performance: render it to labels, correct them in Audacity, teach\n"
           "from the corrected track:\n"
           "  voxtram-render --labels take.txt take.wav\n"
           "  voxtram-render --learn-labels take.wav=take.txt --save-state mine.bin --midi next.mid next.wav\n"
           "\n"
           "Beatbox to MIDI: teach the strip your sounds, render a take to MIDI, load the\n"
           "MIDI file into a drum sampler:\n"
           "  voxtram-render --learn kick=kick.wav --learn snare=snare.wav --learn hihat=hat.wav \\\n"
           "      --save-state mine.bin --midi take.mid --hits take.csv take.wav\n";
}

namespace
{
// The extension of a file name, in lower case ("" for none).
std::string extensionOf (const std::string& path)
{
    const auto dot = path.rfind ('.');

    // A dot before the last slash belongs to a folder: "take.v2/mix" has no extension. A name
    // ending in a dot passes this test and gives "" from the substr below.
    if (dot == std::string::npos || path.find ('/', dot) != std::string::npos)
        return {};

    auto extension = path.substr (dot + 1);

    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast.
    for (auto& ch : extension)
        ch = (char) std::tolower ((unsigned char) ch);

    return extension;
}

// Compares the text exactly, so the extension must already be in lower case, as extensionOf
// returns it, and the list must be too.
bool oneOf (const std::string& extension, std::initializer_list<const char*> list)
{
    return std::any_of (list.begin(), list.end(),
                        [&] (const char* e)
                        {
        return extension == e;
    });
}

// What a timeline or a state would replace, named by its extension: a
// recording in any format an audio program keeps one in, or a MIDI file
// (for a timeline other than the MIDI file itself); "" for neither.
std::string recordingKind (const std::string& path, bool midiOutput)
{
    // An option that was not given has an empty path, which gives an empty extension and so
    // matches neither list; the caller can pass unset options without a test of its own.
    const auto extension = extensionOf (path);

    // clang-format off
    if (oneOf (extension, { "wav", "wave", "bwf", "rf64", "w64", "flac", "aif", "aiff", "aifc", "ogg", "oga", "opus", "spx",
                            "mp3", "mp2", "mpa", "m4a", "m4b", "mp4", "aac", "alac", "caf", "wma", "asf", "ape", "wv", "tta",
                            "mka", "mkv", "webm", "au", "snd", "amr", "ac3", "dts", "voc", "ircam", "sf", "dsf", "dff" }))
        return "an audio file";
    // clang-format on

    if (! midiOutput && oneOf (extension, { "mid", "midi", "smf", "kar", "rmi" }))
        return "a MIDI file";

    return {};
}
} // namespace

// Stops at the first error and then returns no options at all, so a half-filled RenderOptions does
// not reach the caller. `args` must not include the program name, since each element is taken as
// an option, a value or a file name. Repeating an option that holds one value overwrites it;
// --learn, --learn-labels and --set add up.
ParseResult parseCommandLine (const std::vector<std::string>& args)
{
    RenderOptions o;
    std::vector<std::string> positional;
    // The default of o.preset is itself a valid choice, so the field cannot show whether --preset
    // was given; the clash with --state needs to know.
    bool presetGiven = false;
    const auto fail = [] (const std::string& message)
    {
        return ParseResult { std::nullopt, message };
    };

    bool optionsEnded = false;

    // The index also moves inside `value` below, when an option takes the following argument.
    for (size_t i = 0; i < args.size(); ++i)
    {
        // "--option=value" as well as "--option value"; after "--", every
        // argument is a file name, even one that starts with '-'.
        std::string a = args[i];

        // Just the first "--" ends the options; a second one is taken as a file name. A "--"
        // standing where an option expects its value is consumed as that value and does not arrive
        // here.
        if (! optionsEnded && a == "--")
        {
            optionsEnded = true;
            continue;
        }

        if (optionsEnded)
        {
            if (a.empty())
                return fail (positional.empty() && ! o.demo ? "the INPUT named is empty" : "the OUTPUT named is empty");

            positional.push_back (a);
            continue;
        }

        std::optional<std::string> attached;

        // Splits at the first '=', so "--set=mix=50%" becomes "--set" with the value "mix=50%". An
        // argument that does not begin with "--" stays whole, which keeps a file name such as
        // "a=b.wav" intact.
        if (const auto eq = a.find ('='); a.rfind ("--", 0) == 0 && eq != std::string::npos)
        {
            attached = a.substr (eq + 1);
            a.resize (eq);
        }

        // Fetches the value of the current option: the attached one if there is one, otherwise the
        // next argument, even if that begins with '-'. It returns false, leaving `out` as it was,
        // when the command line ends first.
        const auto value = [&] (std::string& out) -> bool
        {
            if (attached)
            {
                out = *attached;
                // Clearing it marks the value as used; the check at the end of the loop reports
                // whatever is still attached.
                attached.reset();
                return true;
            }

            if (i + 1 >= args.size())
                return false;

            out = args[++i];
            return true;
        };

        std::string v;

        // These switches set a flag and the loop goes on, so a bad option after --help still ends
        // in an error.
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
            presetGiven = true;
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
        else if (a == "--hits" || a == "--midi" || a == "--labels")
        {
            // One branch serves three options through a reference to the matching field. An empty
            // name is refused because wantsTimelines reads an empty field as "not asked for".
            auto& file = a == "--hits" ? o.hitsFile : a == "--midi" ? o.midiFile : o.labelsFile;

            if (! value (file) || file.empty())
                return fail (a + " needs a file");
        }
        else if (a == "--learn")
        {
            if (! value (v) || v.find ('=') == std::string::npos)
                return fail ("--learn takes CLASS=FILE[,FILE...], CLASS one of kick, snare, hihat");

            const auto name = v.substr (0, v.find ('='));
            // The numbers are those of LearnRequest::hitClass, and 0 stands for a name that is not
            // known. The comparison is case-sensitive.
            const int hitClass = name == "kick" ? 1 : name == "snare" ? 2 : (name == "hihat" || name == "hi-hat") ? 3 : 0;

            if (hitClass == 0)
                return fail ("--learn takes kick, snare or hihat, not " + name);

            LearnRequest request { hitClass, {} };
            // The added comma ends the last name like the others, so the loop needs no extra step
            // after it.
            std::string files = v.substr (v.find ('=') + 1) + ",";

            // With "a.wav,,b.wav," the commas are found at 5, 6 and 12: the first and last give a
            // name each, while at 6 `from` equals `comma` and the empty piece is skipped. A file
            // name holding a comma therefore cannot be given here.
            for (size_t from = 0, comma; (comma = files.find (',', from)) != std::string::npos; from = comma + 1)
                if (comma > from)
                    request.files.push_back (files.substr (from, comma - from));

            if (request.files.empty())
                return fail ("--learn " + name + "= needs a file");

            o.learn.push_back (request);
        }
        else if (a == "--learn-labels")
        {
            // The last '=' divides them: an audio file's name may hold one.
            if (! value (v) || v.rfind ('=') == std::string::npos || v.front() == '=' || v.back() == '=')
                return fail ("--learn-labels takes AUDIO=LABELS: a recording and its label track");

            // "a=b.wav=take.txt" gives the audio "a=b.wav" and the labels "take.txt". With no '='
            // at either end of the text, both parts are non-empty.
            o.learnLabels.push_back ({ v.substr (0, v.rfind ('=')), v.substr (v.rfind ('=') + 1) });
        }
        else if (a == "--set")
        {
            if (! value (v) || v.find ('=') == std::string::npos || v.front() == '=')
                return fail ("--set takes ID=VALUE");

            const auto eq = v.find ('=');
            // The first '=' divides them, so the value may contain further ones and may also be
            // empty. The order of the list is the order on the command line.
            o.settings.push_back ({ v.substr (0, eq), v.substr (eq + 1) });
        }
        else if (a == "--normalize")
            o.normalize = true;
        else if (a == "--target")
        {
            double lufs = 0.0;
            // The result is kept for later because the unit has to be stripped from `v` before it
            // is parsed; without a value `v` is empty and the loop does nothing.
            const bool given = value (v);
            while (! v.empty() && (std::isalpha ((unsigned char) v.back()) || v.back() == ' '))
                v.pop_back(); // "-14 LUFS" as well as "-14"
            if (! given || ! parseDouble (v, lufs) || lufs < -60.0 || lufs > 0.0)
                return fail ("--target takes a loudness from -60 to 0 LUFS");
            // Set only after the range check, so an empty optional means that --target was not
            // given.
            o.targetLufs = lufs;
        }
        else if (a == "--block")
        {
            // The number goes straight into the options before its range is tested; that is
            // harmless because a failure returns without them.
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
            // A lone "-" is one character long and so passes on to the file names, where as OUTPUT
            // it means the standard output.
            return fail ("unknown option " + a + " (see --help)");
        }
        else
        {
            if (a.empty())
                return fail (positional.empty() && ! o.demo ? "the INPUT named is empty" : "the OUTPUT named is empty");

            positional.push_back (a);
        }

        // Options that take a value have cleared it by now, so what remains was attached to a
        // switch, as in "--quiet=yes". `a` was cut at the '=', so the message names the option
        // alone.
        if (attached)
            return fail (a + " takes no value");
    }

    // Returns before the checks on file names and combinations, so --help works with no INPUT or
    // OUTPUT.
    if (o.help || o.version || o.listParams)
        return { o, {} };

    // With a timeline asked for, the audio OUTPUT may be left out.
    const size_t wanted = o.demo ? 1 : 2;
    // With --labels and a single file name, `wanted` is 2 and one name fits; with --demo and a
    // timeline, none is needed.
    const bool fits = positional.size() == wanted || (wantsTimelines (o) && positional.size() == wanted - 1);

    if (! fits)
        return fail (o.demo ? "--demo needs exactly one OUTPUT (see --help)" : "needs INPUT and OUTPUT (see --help)");

    // With --demo the only name is the OUTPUT, so the input stays empty. Otherwise the count
    // checked above guarantees at least one name.
    if (! o.demo)
        o.input = positional[0];

    // When the name was left out the output stays empty, which is how the later checks recognise a
    // run for the timelines alone.
    if (positional.size() == wanted)
        o.output = positional.back();

    if (o.targetLufs && ! o.normalize)
        return fail ("--target is the loudness --normalize aims at; give --normalize too");

    if (o.normalize && o.output.empty())
        return fail ("--normalize needs an audio OUTPUT");

    // A state brings every setting: a preset beside it would be dropped.
    if (presetGiven && ! o.stateFile.empty())
        return fail ("--preset and --state both choose the starting settings; give one");

    // A timeline or a state written where an audio file is expected would
    // replace a recording (or a MIDI file) with text: a name with such an
    // extension is taken for a mistake.
    const std::pair<const char*, const std::string*> textOutputs[] = {
        { "--hits", &o.hitsFile }, { "--midi", &o.midiFile }, { "--labels", &o.labelsFile }, { "--save-state", &o.saveStateFile }
    };

    // Comparing the addresses tells which entry is the --midi one: it may be named "take.mid",
    // while --hits may not, and an audio extension is refused for all four.
    for (const auto& [option, file] : textOutputs)
        if (const auto kind = recordingKind (*file, file == &o.midiFile); ! kind.empty())
            return fail (std::string (option) + " writes no " + (kind == "a MIDI file" ? "MIDI file" : "audio") + ", but '"
                         + *file + "' is named like " + kind + "; give it another name");

    // One output at a time can go to the standard output.
    int toStandardOutput = o.output == "-" ? 1 : 0;

    for (const auto& [option, file] : textOutputs)
        toStandardOutput += *file == "-" ? 1 : 0;

    if (toStandardOutput > 1)
        return fail ("only one output can go to the standard output ('-'); name files for the others");

    // Five characters are the length of ".flac"; a shorter name gives an empty text, which cannot
    // match.
    std::string extension = o.output.size() >= 5 ? o.output.substr (o.output.size() - 5) : std::string();
    for (auto& ch : extension)
        ch = (char) std::tolower ((unsigned char) ch);

    // Checked after the loop because --bits and the OUTPUT can come in either order.
    if (o.bits == 32 && extension == ".flac")
        return fail ("FLAC holds 16 or 24 bits; --bits 32 (float) is for WAV");

    return { o, {} };
}

} // namespace voxtram::render
