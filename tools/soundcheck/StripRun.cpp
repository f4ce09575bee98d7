/*
 * Feeds a mono signal through a new strip block by block and returns as many output samples as
 * came in. The preset and settings go in before prepare(); then each block is filled, processed
 * and copied out, less the latency at the start. The strip and its parameters last for one call.
 */
#include "StripRun.h"

#include "core/strip/ParameterSet.h"

#include <algorithm>

namespace voxtram::soundcheck
{
StereoOut runStrip (const Setup& setup, const RunOptions& options, const std::vector<float>& input)
{
    ParameterSet parameters;
    ChannelStrip strip { parameters };

    if (setup.factory)
        strip.applyFactoryPreset();

    for (const auto& s : setup.settings)
        strip.setParameterValue (s.id, s.value);

    const int block = options.blockSize;
    strip.prepare (options.sampleRate, block, 2);

    StereoOut out;
    out.left.reserve (input.size());
    out.right.reserve (input.size());

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int toSkip = -1;

    // The input runs on with silence until the latency has been made up.
    for (size_t at = 0; out.left.size() < input.size(); at += (size_t) block)
    {
        if (options.beforeBlock)
            options.beforeBlock (strip, at);

        for (int i = 0; i < block; ++i)
        {
            const float x = at + (size_t) i < input.size() ? input[at + (size_t) i] : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        midi.clear();
        strip.process (buffer, midi, 2);

        // Read once, after the first block. With 700 samples of latency and blocks of 512, the
        // first block is dropped whole and the second is kept from sample 188.
        if (toSkip < 0)
            toSkip = strip.reportedLatency();

        const int start = std::min (toSkip, block);
        toSkip -= start;

        for (int i = start; i < block && out.left.size() < input.size(); ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }

    return out;
}

} // namespace voxtram::soundcheck
