#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// Runs a mono JUCE filter over one channel's samples in place, through its
// block path (the same arithmetic as processSample, without a call per sample).
template <typename Filter>
void filterInPlace (Filter& filter, float* samples, int numSamples) noexcept
{
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace voxtram
