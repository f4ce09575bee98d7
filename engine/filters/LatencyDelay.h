#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace voxtram
{

// The input delayed by a whole number of samples, for a path that must line
// up with the latency the chain reports (the bypassed signal). It hears every
// block, whichever path plays, so that switching to it finds the recent input.
class LatencyDelay
{
public:
    static constexpr int capacity = 8192; // samples per channel, beyond any reported latency

    // Allocates a ring for each channel it is prepared for.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        ring.setSize (std::max (1, (int) spec.numChannels), capacity);
        reset();
    }

    void reset() noexcept
    {
        ring.clear();
        writePosition = 0;
    }

    // Remembers the block's input; when `replace` is set, the block becomes
    // the input of `delay` samples before (with no delay it stays as it is).
    void process (juce::AudioBuffer<float>& buffer, int delay, bool replace) noexcept
    {
        const int channels = std::min (buffer.getNumChannels(), ring.getNumChannels());
        const int total = buffer.getNumSamples();
        delay = std::clamp (delay, 0, capacity / 2);
        replace = replace && delay > 0;

        for (int start = 0; start < total;)
        {
            const int n = std::min ({ total - start, capacity / 2, capacity - writePosition });

            for (int c = 0; c < channels; ++c)
                ring.copyFrom (c, writePosition, buffer, c, start, n);

            if (replace)
            {
                const int readPosition = (writePosition - delay + capacity) % capacity;
                const int first = std::min (n, capacity - readPosition);

                for (int c = 0; c < channels; ++c)
                {
                    buffer.copyFrom (c, start, ring, c, readPosition, first);
                    if (first < n)
                        buffer.copyFrom (c, start + first, ring, c, 0, n - first);
                }
            }

            writePosition = (writePosition + n) % capacity;
            start += n;
        }
    }

private:
    juce::AudioBuffer<float> ring;
    int writePosition = 0;
};

} // namespace voxtram
