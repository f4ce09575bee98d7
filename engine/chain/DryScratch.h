#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// A copy of the signal just before a mixable stage, for blending the stage's
// output against it.
class DryScratch
{
public:
    // Sizes the copy for the announced block and channels (allocates; not on
    // the audio thread).
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        buffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, false);
    }
    void release() { buffer.setSize (0, 0); }

    // Nothing carries from one block to the next: every blend follows a capture.
    void reset() noexcept { buffer.clear(); }

    // Copies every channel, growing first only when a block is larger than announced.
    void capture (const juce::AudioBuffer<float>& source)
    {
        const int channels = source.getNumChannels(), n = source.getNumSamples();

        if (channels > buffer.getNumChannels() || n > buffer.getNumSamples())
            buffer.setSize (std::max (channels, buffer.getNumChannels()), std::max (n, buffer.getNumSamples()), true, false,
                            true);

        for (int c = 0; c < channels; ++c)
        {
            if (source.hasBeenCleared())
                buffer.clear (c, 0, n);
            else
                buffer.copyFrom (c, 0, source, c, 0, n);
        }
    }

    // Every sample becomes amount x wet + (1 - amount) x dry; nothing at 0.999 and above.
    void blend (juce::AudioBuffer<float>& wet, float amount) const noexcept { blend (wet, amount, amount); }

    // The same with the amount moving from `from` to `to` over the block,
    // sample by sample (a blend that steps from block to block clicks).
    void blend (juce::AudioBuffer<float>& wet, float from, float to) const noexcept
    {
        if ((from >= 0.999f && to >= 0.999f) || buffer.getNumChannels() == 0)
            return;

        const int n = wet.getNumSamples();
        const float step = from == to ? 0.0f : (to - from) / (float) std::max (1, n);

        for (int c = 0; c < wet.getNumChannels(); ++c)
        {
            auto* w = wet.getWritePointer (c);
            const auto* d = buffer.getReadPointer (std::min (c, buffer.getNumChannels() - 1));

            if (step == 0.0f)
            {
                for (int i = 0; i < n; ++i)
                    w[i] = from * w[i] + (1.0f - from) * d[i];
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    const float amount = from + step * (float) (i + 1);
                    w[i] = amount * w[i] + (1.0f - amount) * d[i];
                }
            }
        }
    }

    int capacity() const noexcept { return buffer.getNumSamples(); }

private:
    juce::AudioBuffer<float> buffer;
};

} // namespace voxtram
