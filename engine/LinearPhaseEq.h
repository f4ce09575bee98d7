#pragma once

#include "LinearPhaseKernel.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace voxtram
{

// The linear-phase EQ path: one 257-tap FIR in place of the tone chain and
// the 3-band EQ, run by JUCE's zero-latency convolution, with its dry
// reference delayed by the kernel's 128 samples so that the EQ amount blends
// in phase. The path delays the signal by 128 samples, which the processor
// reports while it is active.
//
// Real time: a kernel is designed on the audio thread only when an input
// moves past its threshold, into a kernel buffer a helper thread keeps
// ready (the convolution takes each buffer over), so the audio thread never
// allocates. The first kernel is designed and installed in prepare, so the
// first active block already has it.
class LinearPhaseEq
{
public:
    static constexpr int latencySamples = LinearPhaseKernel::centre;

    LinearPhaseEq();
    ~LinearPhaseEq();

    // Designs and installs the kernel for `inputs` (allocates; not on the audio thread).
    void prepare (double sampleRate, int maxBlock, const LinearPhaseInputs& inputs);
    void reset() noexcept;
    void release();

    // The block pass while the path is active: in place on the first two
    // channels, blended with the dry signal 128 samples late by eqAmount.
    void process (juce::AudioBuffer<float>& buffer, const LinearPhaseInputs& inputs, float eqAmount) noexcept;

    // A block in which the path is not active: the dry ring starts afresh
    // when the path comes back.
    void skipBlock() noexcept { primed = false; }

    int designCount() const noexcept { return designs; }
    bool isPrepared() const noexcept { return ringLength > 0; }

private:
    class KernelBuffers;

    void designIfMoved (const LinearPhaseInputs& inputs) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int channels, float eqAmount) noexcept;

    double fs = 44100.0;
    int chunkSize = 0;
    LinearPhaseKernel kernel;
    juce::dsp::Convolution convolution;
    std::unique_ptr<KernelBuffers> buffers;
    LinearPhaseInputs lastInputs;
    bool stale = true;
    int designs = 0;

    // FirDryDelay: the dry signal, two channels, with a running write position.
    juce::AudioBuffer<float> ring;
    int ringLength = 0;
    juce::int64 writePosition = 0;
    bool primed = false;
    juce::AudioBuffer<float> dry; // this chunk's dry copy
};

} // namespace voxtram
