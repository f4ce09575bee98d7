#pragma once

#include "engine/eq/LinearPhaseKernel.h"
#include "engine/filters/SymmetricFir.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace voxtram
{

// The linear-phase EQ path: one 257-tap FIR in place of the tone chain and
// the 3-band EQ, with its dry reference taken 128 samples late from the
// FIR's own history so that the EQ amount blends in phase. The kernel is
// designed for the block's EQ amount, so that the blend has the IIR path's
// magnitude (see LinearPhaseKernel). The path delays the signal by 128
// samples, which the processor reports while it is active.
//
// A kernel is designed on the audio thread (allocating nothing) when an
// input moves past its threshold and no earlier kernel is still fading in;
// the first is designed in prepare, so the first active block already has
// it.
class LinearPhaseEq
{
public:
    static constexpr int latencySamples = LinearPhaseKernel::centre;

    struct Settings
    {
        LinearPhaseInputs inputs; // its eqAmount is taken from the one below
        float eqAmount = 1.0f;    // 0..1, the blend with the dry signal
    };

    // Designs and installs the kernel for the settings' inputs (allocates;
    // not on the audio thread): set them first for the coming first block.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void release();

    // Once per block; a kernel for moved inputs is designed as the block runs.
    void setSettings (const Settings& settings) noexcept { block = settings; }

    // The block pass while the path is active: in place on the first two
    // channels, blended with the dry signal 128 samples late by the EQ amount.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // A block in which the path is not active: the path starts afresh
    // (silent history) when it comes back.
    void skipBlock() noexcept { primed = false; }

    // A block in which the path is not active but is about to be: its
    // history hears the block, so that it starts with the signal already in
    // its delay rather than from silence (an onset would click).
    void listen (const juce::AudioBuffer<float>& buffer) noexcept;

    int designCount() const noexcept { return designs; }
    bool isPrepared() const noexcept { return chunkSize > 0; }

private:
    void prime() noexcept; // a path starting: its history silent
    void designIfMoved (const LinearPhaseInputs& inputs) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int channels, float eqAmount) noexcept;

    Settings block;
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
