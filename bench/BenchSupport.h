#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace voxtram::bench
{

constexpr double sampleRate = 48000.0;

// Reports time per stereo frame and the realtime factor for `frames` frames
// processed per iteration.
inline void reportFrames (benchmark::State& state, double frames)
{
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// A beatbox-like test signal, made once: bursts of noise over a quiet floor.
// Blocks are copied out of it in turn, so no iteration pays for making noise.
class Programme
{
public:
    explicit Programme (int channels = 2) : signal (channels, 1 << 16)
    {
        juce::Random random (1);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * ((i / 4800) % 4 == 0 ? 0.7f : 0.03f));
    }

    void next (juce::AudioBuffer<float>& block)
    {
        const int n = block.getNumSamples();

        if (position + n > signal.getNumSamples())
            position = 0;

        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, signal, c, position, n);

        position += n;
    }

private:
    juce::AudioBuffer<float> signal;
    int position = 0;
};

} // namespace voxtram::bench
