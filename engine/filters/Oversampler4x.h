#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace voxtram
{

// One 2x stage of JUCE's half-band polyphase IIR oversampler, for two
// channels at once: the same design (juce::dsp::FilterDesign's polyphase
// all-pass method) and the same arithmetic, sample for sample, so that its
// output is identical to juce::dsp::Oversampling's. Signals are interleaved
// frames (left, right). The direct and the delayed all-pass paths of both
// channels run side by side, four lanes in one register.
class HalfBandStage
{
public:
    static constexpr int maxSections = 12;

    // transitionWidth and stopbandDb as JUCE's oversampler chooses them.
    void design (float upTransitionWidth, float upStopbandDb, float downTransitionWidth, float downStopbandDb);
    void reset() noexcept;

    // numFrames frames in, 2 numFrames frames out.
    void up (const float* in, float* out, int numFrames) noexcept;
    // 2 numFrames frames in, numFrames frames out.
    void down (const float* in, float* out, int numFrames) noexcept;

private:
    // One direction: all-pass sections paired across the two paths; the
    // direct path may have one section more than the delayed one.
    struct Cascade
    {
        alignas (16) float coefficients[maxSections][4] {}; // lanes: L direct, R direct, L delayed, R delayed
        alignas (16) float states[maxSections][4] {};
        int pairs = 0;
        bool extraDirect = false;

        void design (float transitionWidth, float stopbandDb);
        void reset() noexcept;
        void snapToZero() noexcept;
    };

    Cascade upCascade, downCascade;
    float delayed[2] {}; // the delayed path's last output in the downsampler, per channel
};

// 4x oversampling for the first two channels of a block (two HalfBandStages
// as JUCE's oversampler builds them at maximum quality, no integer latency).
// A block larger than announced runs in chunks of the announced size; a
// mono block feeds its channel to both sides.
class Oversampler4x
{
public:
    static constexpr int factor = 4;

    // Sizes the stages' buffers for blocks of up to maximumBlockSize samples
    // (allocates); the rate and channel count do not matter to it.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    bool isReady() const noexcept { return chunkSize > 0; }

    // The delay of upsampling and downsampling at low frequencies, in samples
    // at the base rate (JUCE's figure for the same filters; whatever the rate).
    static double delaySamples();

    // Upsamples each chunk, lets `atHighRate (frames, numFrames)` work in
    // place on the oversampled interleaved frames (left, right), and
    // downsamples into the block.
    template <typename AtHighRate>
    void process (juce::AudioBuffer<float>& buffer, AtHighRate&& atHighRate) noexcept
    {
        const auto perChunk = [&] (int start, int n)
        {
            upsample (buffer, start, n);
            atHighRate (high.data(), factor * n);
            downsample (buffer, start, n);
        };

        forEachChunk (buffer, perChunk);
    }

    // Upsamples each chunk and lets `atHighRate (frames, numFrames)` read it.
    template <typename AtHighRate>
    void upsampleOnly (const juce::AudioBuffer<float>& buffer, AtHighRate&& atHighRate) noexcept
    {
        const auto perChunk = [&] (int start, int n)
        {
            upsample (buffer, start, n);
            atHighRate (static_cast<const float*> (high.data()), factor * n);
        };

        forEachChunk (buffer, perChunk);
    }

private:
    template <typename PerChunk>
    void forEachChunk (const juce::AudioBuffer<float>& buffer, PerChunk&& perChunk) noexcept
    {
        if (chunkSize <= 0 || buffer.getNumChannels() == 0)
            return;

        for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
            perChunk (start, std::min (chunkSize, buffer.getNumSamples() - start));
    }

    void upsample (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    void downsample (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;

    HalfBandStage first, second;
    std::vector<float> base, middle, high; // interleaved frames at 1x, 2x and 4x
    int chunkSize = 0;
};

} // namespace voxtram
