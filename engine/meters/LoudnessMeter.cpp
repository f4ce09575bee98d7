#include "engine/meters/LoudnessMeter.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
constexpr double lufsOffset = -0.691;

float lufsOfPower (double power) noexcept
{
    return (float) (10.0 * std::log10 (std::max (power, 1.0e-12)) + lufsOffset);
}

// Block powers above this lie above the -70 LUFS absolute gate.
const double absoluteGatePower = std::pow (10.0, (-70.0 - lufsOffset) / 10.0);
} // namespace

IntegratedLoudnessMeter::IntegratedLoudnessMeter() : history ((size_t) historyBlocks, 0.0f) { }

void IntegratedLoudnessMeter::prepare (const juce::dsp::ProcessSpec& spec)
{
    fs = std::max (1.0, spec.sampleRate);
    stepSamples = std::max (1, (int) std::lround (0.1 * fs));

    // K-weighting: a 38 Hz high-pass, then a +4 dB shelf above 1.5 kHz
    // (JUCE's designs, normalised as JUCE normalises them).
    juce::dsp::IIR::Coefficients<float> c;
    c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, (float) std::max (1.0, designableCornerHz (38.0, fs)), 0.5f);
    highPass.setCoefficients (c.getRawCoefficients());
    c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (fs, (float) std::max (1.0, designableCornerHz (1500.0, fs)),
                                                                 0.707f, std::pow (10.0f, 0.2f));
    shelf.setCoefficients (c.getRawCoefficients());
    reset();
}

void IntegratedLoudnessMeter::reset() noexcept
{
    highPass.reset();
    shelf.reset();

    stepSum = 0.0;
    stepCount = 0;
    recentSteps.fill (0.0);
    stepsSeen = 0;
    std::fill (history.begin(), history.end(), 0.0f);
    writeIndex = stored = 0;
    integrated = silenceLufs;
}

void IntegratedLoudnessMeter::process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& target) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The channels' weighted powers add up. A mono block is both sides
        // alike, as everywhere in the chain.
        const auto w = shelf.process (highPass.process (StereoPair::of (left[i], right[i])));
        const float wL = w.left(), wR = w.right();
        stepSum += (double) wL * wL + (double) wR * wR;

        if (++stepCount >= stepSamples)
        {
            completeStep();

            if (stepsSeen >= stepsPerBlock)
                target = integrated;
        }
    }
}

void IntegratedLoudnessMeter::completeStep() noexcept
{
    recentSteps[(size_t) (stepsSeen % stepsPerBlock)] = stepSum;
    ++stepsSeen;
    stepSum = 0.0;
    stepCount = 0;

    if (stepsSeen < stepsPerBlock)
        return;

    if (stepsSeen >= 2 * stepsPerBlock)
        stepsSeen -= stepsPerBlock; // keep the count small; only its position in the ring matters

    double blockSum = 0.0;

    for (const double s : recentSteps)
        blockSum += s;

    history[(size_t) writeIndex] = (float) std::max (blockSum / (stepsPerBlock * (double) stepSamples), 1.0e-12);
    writeIndex = (writeIndex + 1) % historyBlocks;
    stored = std::min (stored + 1, historyBlocks);
    integrated = gatedLoudness (history.data(), stored);
}

float IntegratedLoudnessMeter::gatedLoudness (const float* powers, int count) noexcept
{
    double sum = 0.0;
    int kept = 0;

    for (int i = 0; i < count; ++i)
        if (powers[i] > absoluteGatePower)
        {
            sum += powers[i];
            ++kept;
        }

    if (kept == 0)
        return silenceLufs;

    // Relative gate: blocks at or above the absolute-gated level - 10 LU.
    const double relativeGate = std::max (sum / kept, 1.0e-12) * 0.1;
    double gatedSum = 0.0;
    int gated = 0;

    for (int i = 0; i < count; ++i)
        if (powers[i] > absoluteGatePower && powers[i] >= relativeGate)
        {
            gatedSum += powers[i];
            ++gated;
        }

    return gated > 0 ? lufsOfPower (gatedSum / gated) : lufsOfPower (sum / kept);
}

float TruePeakMeter::blockPeak (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;

    const auto atHighRate = [&peak] (const float* frames, int numFrames)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (frames, 2 * numFrames);
        peak = std::max ({ peak, -range.getStart(), range.getEnd() });
    };

    oversampler.upsampleOnly (buffer, atHighRate);

    return peak;
}

void TruePeakMeter::process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& truePeakDb) noexcept
{
    const float peakDb = gainToDb (std::max (blockPeak (buffer), 1.0e-6f));
    truePeakDb = std::max (peakDb, truePeakDb.load() - 0.4f);
}

} // namespace voxtram
