/*
 * Sets up and clears the JUCE oversampler; the chunkSize fixed in prepare is the length by which
 * the header's loop cuts up a block.
 */
#include "Oversampler4x.h"

namespace voxtram
{

void Oversampler4x::prepare (int maxBlock)
{
    chunkSize = std::max (1, maxBlock);
    // The 2 counts doubling stages, so the rate rises by 2 x 2 = 4, which is factor.
    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) maxChannels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling->initProcessing ((size_t) chunkSize);
    oversampling->reset();
}

void Oversampler4x::reset() noexcept
{
    if (oversampling != nullptr)
        oversampling->reset();
}

} // namespace voxtram
