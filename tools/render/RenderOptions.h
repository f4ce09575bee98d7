#pragma once

#include <optional>
#include <string>
#include <vector>

namespace voxtram::render
{

// Exit codes of voxtram-render.
enum ExitCode
{
    ok = 0,
    renderFailed = 1,  // the render itself failed (writing, for instance)
    usageError = 2,    // unknown option, missing argument, unknown parameter, value out of range
    badInput = 3,      // input missing, unreadable, of an unsupported format or sample rate
    outputRefused = 4, // output exists (without --force), is the input, or has an unknown extension
    damagedState = 5,  // a --state file that is not a state block, or not VOXTRAM's
};

struct ParameterSetting
{
    std::string id, value;
};

// --learn CLASS=FILE[,FILE...]: recordings to teach one class from.
struct LearnRequest
{
    int hitClass = 0; // 1 Kick, 2 Snare, 3 Hi-hat
    std::vector<std::string> files;
};

// --learn-labels AUDIO=LABELS: a performance and its label track to teach from.
struct LabelledTake
{
    std::string audio, labels;
};

// Everything the command line asks for.
struct RenderOptions
{
    std::string input, output; // output may be empty when only timelines are asked for
    bool demo = false, help = false, version = false, listParams = false;
    std::string preset = "default"; // "default" or "factory"
    std::string stateFile, saveStateFile;
    std::string hitsFile, midiFile, labelsFile; // the hits heard, as CSV, a MIDI file, an Audacity label track
    std::vector<LearnRequest> learn;
    std::vector<LabelledTake> learnLabels;
    std::vector<ParameterSetting> settings; // --set ID=VALUE, in order
    int blockSize = 512;
    double tailSeconds = 0.0;
    int bits = 24; // WAV: 16, 24 or 32 (float); FLAC: 16 or 24
    bool calibrate = false, analyze = false, force = false, quiet = false;
    bool normalize = false;           // one gain onto the target loudness after the render
    std::optional<double> targetLufs; // --target; otherwise the output target's
};

inline bool wantsTimelines (const RenderOptions& o)
{
    return ! o.hitsFile.empty() || ! o.midiFile.empty() || ! o.labelsFile.empty();
}

struct ParseResult
{
    std::optional<RenderOptions> options;
    std::string error; // one line, when options is empty
};

ParseResult parseCommandLine (const std::vector<std::string>& arguments);

std::string usageText();

} // namespace voxtram::render
