#pragma once

#include "engine/maths/StereoPair.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

namespace voxtram
{

// Gated integrated loudness of the output (ITU-R BS.1770 weighting and
// gates): K-weighted channels summed, 400 ms gating blocks overlapping by
// 75 % (a new block every 100 ms), absolute gate at -70 LUFS, relative gate
// 10 LU below the absolute-gated level, over the last 240 s. Blocks are cut
// by sample count, whatever the host's block size.
class IntegratedLoudnessMeter
{
public:
    static constexpr int stepsPerBlock = 4;    // 100 ms steps in a 400 ms gating block
    static constexpr int historyBlocks = 2400; // 240 s of blocks, one every 100 ms
    static constexpr float silenceLufs = -70.0f;

    IntegratedLoudnessMeter();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Accumulates the block; whenever a gating block completes, stores the
    // new integrated loudness (LUFS) into `target`.
    void process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& target) noexcept;

    float integratedLufs() const noexcept { return integrated; }
    int stepLength() const noexcept { return stepSamples; }

    // The integrated loudness of a set of block powers (mean squares of the
    // summed weighted channels), with both gates.
    static float gatedLoudness (const float* blockPowers, int count) noexcept;

private:
    void completeStep() noexcept;

    StereoBiquad highPass, shelf; // K-weighting, both channels at once

    double fs = 44100.0;
    int stepSamples = 4410;
    double stepSum = 0.0;
    int stepCount = 0;
    std::array<double, stepsPerBlock> recentSteps {};
    int stepsSeen = 0;

    std::vector<float> history; // block powers, oldest overwritten first
    int writeIndex = 0, stored = 0;
    float integrated = silenceLufs;
};

// The true peak of the output as BS.1770-4 reads it: the largest magnitude
// of the first two channels' samples and of the four points its 48-tap
// interpolator puts between each two. The reading falls by at most 0.4 dB
// per block.
class TruePeakMeter
{
public:
    void prepare (const juce::dsp::ProcessSpec&) { reset(); }
    void reset() noexcept;
    bool isReady() const noexcept { return true; }

    // Peak of the block, linear. Where nothing in it can pass `above`, the
    // points between the samples are not read (the samples' peak is returned).
    float blockPeak (const juce::AudioBuffer<float>& buffer, float above = 0.0f) noexcept;

    // Publishes max(peak of this block, previous reading - 0.4 dB) in dBFS.
    void process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& truePeakDb) noexcept;

private:
    static constexpr int span = 12; // the interpolator's window

    // Each side's last samples, every one written twice (span apart).
    std::array<std::array<float, 2 * span>, 2> history {};
    int historyPosition = 0;
};

} // namespace voxtram
