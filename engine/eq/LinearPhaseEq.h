#pragma once

#include "engine/eq/LinearPhaseKernel.h"
#include "engine/filters/SymmetricFir.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace voxtram
{

// The linear-phase EQ path: one 257-tap FIR in place of the tone chain and
// the 3-band EQ, with its dry reference taken 128 samples late from the
// FIR's own history so that the EQ amount blends in phase. The path delays
// the signal by 128 samples, which the processor reports while it is active.
//
// A kernel is designed on the audio thread (allocating nothing) when an
// input moves past its threshold and no earlier kernel is still fading in;
// the first is designed in prepare, so the first active block already has
// it.
class LinearPhaseEq
{
public:
    static constexpr int latencySamples = LinearPhaseKernel::centre;

    // Designs and installs the kernel for `inputs` (allocates; not on the audio thread).
    void prepare (double sampleRate, int maxBlock, const LinearPhaseInputs& inputs);
    void reset() noexcept;
    void release();

    // The block pass while the path is active: in place on the first two
    // channels, blended with the dry signal 128 samples late by eqAmount.
    void process (juce::AudioBuffer<float>& buffer, const LinearPhaseInputs& inputs, float eqAmount) noexcept;

    // A block in which the path is not active: the path starts afresh
    // (silent history) when it comes back.
    void skipBlock() noexcept { primed = false; }

    int designCount() const noexcept { return designs; }
    bool isPrepared() const noexcept { return chunkSize > 0; }

private:
    void designIfMoved (const LinearPhaseInputs& inputs) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int channels, float eqAmount) noexcept;

    int chunkSize = 0;
    LinearPhaseKernel kernel;
    SymmetricFir fir;
    std::array<float, LinearPhaseKernel::numTaps> taps {};
    LinearPhaseInputs lastInputs;
    int designs = 0;
    juce::int64 sinceStart = 0; // samples run since the path started
    bool primed = false;

    static_assert (SymmetricFir::numTaps == LinearPhaseKernel::numTaps);
};

} // namespace voxtram
