#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace voxtram
{

// 4x oversampling for the first two channels of a block: JUCE's half-band
// polyphase IIR at maximum quality, without integer latency. A block larger
// than announced runs in chunks of the announced size, so the oversampler's
// own buffers never overflow.
class Oversampler4x
{
public:
    static constexpr int factor = 4;
    static constexpr int maxChannels = 2;

    // Builds the oversampler anew for blocks of up to maxBlock samples (allocates).
    void prepare (int maxBlock);
    void reset() noexcept;
    bool isReady() const noexcept { return oversampling != nullptr; }

    // Upsamples each chunk, lets `atHighRate (channels, numChannels, numSamples)`
    // work on the oversampled samples in place, and downsamples into the block.
    template <typename AtHighRate>
    void process (juce::AudioBuffer<float>& buffer, AtHighRate&& atHighRate) noexcept
    {
        forEachChunk (buffer, [&] (juce::dsp::AudioBlock<float>& block)
        {
            auto up = upsample (block);
            atHighRate (up.channels, up.numChannels, up.numSamples);
            oversampling->processSamplesDown (block);
        });
    }

    // Upsamples each chunk and lets `atHighRate` read the oversampled samples.
    template <typename AtHighRate>
    void upsampleOnly (const juce::AudioBuffer<float>& buffer, AtHighRate&& atHighRate) noexcept
    {
        forEachChunk (const_cast<juce::AudioBuffer<float>&> (buffer), [&] (juce::dsp::AudioBlock<float>& block)
        {
            auto up = upsample (block);
            atHighRate (const_cast<const float* const*> (up.channels), up.numChannels, up.numSamples);
        });
    }

private:
    struct HighRate
    {
        float* channels[maxChannels] {};
        int numChannels = 0, numSamples = 0;
    };

    template <typename PerChunk>
    void forEachChunk (juce::AudioBuffer<float>& buffer, PerChunk&& perChunk) noexcept
    {
        const int channels = std::min (maxChannels, buffer.getNumChannels());
        const int n = buffer.getNumSamples();

        if (oversampling == nullptr || channels == 0)
            return;

        for (int start = 0; start < n; start += chunkSize)
        {
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) start,
                                                (size_t) std::min (chunkSize, n - start));
            perChunk (block);
        }
    }

    HighRate upsample (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto up = oversampling->processSamplesUp (block);
        HighRate result;
        result.numChannels = (int) block.getNumChannels(); // the oversampler's spare channel is not ours
        result.numSamples = (int) up.getNumSamples();

        for (int c = 0; c < result.numChannels; ++c)
            result.channels[c] = up.getChannelPointer ((size_t) c);

        return result;
    }

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    int chunkSize = 1;
};

} // namespace voxtram
