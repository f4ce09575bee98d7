/*
 * Runs audio through one symmetric FIR whose kernel follows the settings, and blends in an equally
 * late dry signal. prepare has to come first: it sizes the chunks, designs the first kernel and
 * records the inputs it was made from. process compares each block's inputs with that record and
 * redesigns once they have moved far enough. process and listen both feed the filter's history and
 * advance sinceStart, and whichever of them finds primed cleared starts both afresh.
 */
#include "engine/eq/LinearPhaseEq.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
// The kernel's share of the blend as processChunk applies it (from 0.999 up,
// no blend at all), which the kernel is designed for.
LinearPhaseInputs withBlend (LinearPhaseInputs inputs, float eqAmount) noexcept
{
    const float w = clamp01 (eqAmount);
    inputs.eqAmount = w < 0.999f ? w : 1.0f;
    return inputs;
}
} // namespace

void LinearPhaseEq::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double fs = std::max (1.0, spec.sampleRate);
    // At least 1, because 0 stands for unprepared in isPrepared and would keep the chunk loops
    // from advancing.
    chunkSize = std::max (1, (int) spec.maximumBlockSize);
    kernel.prepare (fs);
    fir.prepare ({ fs, (juce::uint32) chunkSize, 2 });
    // Recorded in the same adjusted form that process compares, so unchanged settings do not cause
    // a second design on the first block.
    lastInputs = withBlend (block.inputs, block.eqAmount);
    kernel.design (lastInputs, taps.data());
    fir.setKernel (taps.data());
    primed = false;
}

void LinearPhaseEq::reset() noexcept
{
    fir.reset();
    primed = false;
}

void LinearPhaseEq::release()
{
    fir.release();
    chunkSize = 0;
    primed = false;
}

void LinearPhaseEq::designIfMoved (const LinearPhaseInputs& inputs) noexcept
{
    // During a fade lastInputs keeps the installed kernel's inputs, so a move made meanwhile still
    // shows as a difference on a later block and is taken up then.
    if (fir.isFading() || ! inputs.differsEnoughFrom (lastInputs))
        return;

    kernel.design (inputs, taps.data());
    fir.fadeToKernel (taps.data());
    lastInputs = inputs;
    ++designs;
}

void LinearPhaseEq::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (SymmetricFir::maxChannels, buffer.getNumChannels());

    if (! isPrepared() || channels == 0)
        return;

    prime();
    designIfMoved (withBlend (block.inputs, block.eqAmount));

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (buffer, start, std::min (chunkSize, buffer.getNumSamples() - start), channels, clamp01 (block.eqAmount));
}

void LinearPhaseEq::prime() noexcept
{
    if (! primed)
    {
        fir.reset();
        sinceStart = 0;
        primed = true;
    }
}

void LinearPhaseEq::listen (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (SymmetricFir::maxChannels, buffer.getNumChannels());

    if (! isPrepared() || channels == 0)
        return;

    prime();

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
    {
        const int n = std::min (chunkSize, buffer.getNumSamples() - start);
        const float* sides[SymmetricFir::maxChannels] = { buffer.getReadPointer (0, start),
                                                          channels > 1 ? buffer.getReadPointer (1, start) : nullptr };
        fir.listen (sides, channels, n);
        // Samples heard here count towards the latency: after 128 of them the first processed
        // block can take its dry signal from the delay at once.
        sinceStart += n;
    }
}

void LinearPhaseEq::processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int channels, float w) noexcept
{
    float* sides[SymmetricFir::maxChannels] = { buffer.getWritePointer (0, start),
                                                channels > 1 ? buffer.getWritePointer (1, start) : nullptr };
    fir.process (sides, channels, n);

    // The dry signal 128 samples late; until the path has run that long,
    // the input as it is.
    if (w < 0.999f)
    {
        for (int c = 0; c < channels; ++c)
        {
            float* y = sides[c];
            const float* late = fir.delayedInput (c);
            // The filter has already overwritten the buffer in place, so the undelayed input has
            // to come from the filter as well.
            const float* now = fir.blockInput (c);

            for (int k = 0; k < n; ++k)
            {
                // With sinceStart at 100, samples k = 0 to 27 take the input as it is and k = 28
                // is the first to take the delayed one.
                const float dry = sinceStart + k >= latencySamples ? late[k] : now[k];
                y[k] = (1.0f - w) * dry + w * y[k];
            }
        }
    }

    sinceStart += n;
}

} // namespace voxtram
