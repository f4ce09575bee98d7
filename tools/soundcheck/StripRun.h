#pragma once

// The strip run offline as the renderer runs it: its own parameters, the
// factory preset or settings in real units, stereo blocks of a host's size,
// the output lined up with the input by the latency reported.

#include "core/strip/ChannelStrip.h"

#include <functional>
#include <string>
#include <vector>

namespace voxtram::soundcheck
{
struct Setting
{
    std::string id;
    float value; // real units; a choice's index; a switch 0 or 1
};

struct Setup
{
    std::string name;
    bool factory = false; // the factory preset first, then the settings
    std::vector<Setting> settings;
};

struct RunOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;

    // Called before each block with the sample it starts at: where a
    // measure moves a parameter as a host would between blocks.
    std::function<void (ChannelStrip&, size_t blockStart)> beforeBlock;
};

struct StereoOut
{
    std::vector<float> left, right;
};

// The same mono signal into both inputs (one microphone).
StereoOut runStrip (const Setup& setup, const RunOptions& options, const std::vector<float>& input);

} // namespace voxtram::soundcheck
