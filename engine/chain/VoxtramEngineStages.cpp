// The chain's longer steps, which process() calls by name: silencing what no
// microphone gives, anti-pop and gate, a reverb, the measure after the chain
// and the meters.

#include "engine/chain/VoxtramEngine.h"

#include "engine/chain/CaptureWrites.h"
#include "engine/chain/StageSettings.h"
#include "engine/chain/ToneTargets.h"
#include "engine/maths/DspMath.h"
#include "engine/output/OutputTargets.h"

namespace voxtram
{
namespace
{
// The cutoff is 70 Hz with the pop filter and 35 Hz without, 20 Hz higher on stage: both together
// give 90 Hz, so these sums stay inside the clamp.
float antiPopCutoffHz (const EngineParameters& p) noexcept
{
    return std::clamp ((p.popFilter ? 70.0f : 35.0f) + (p.onStage() ? 20.0f : 0.0f), 35.0f, 110.0f);
}
} // namespace

void VoxtramEngine::silenceImplausibleSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    // Every channel is cleaned, not just the first two. A NaN let into a recursive stage would
    // stay in its state, since each envelope is computed from the one before.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* x = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (x[i]) <= maxPlausibleSample)) // true for NaN too
                x[i] = 0.0f;
    }
}

void VoxtramEngine::runReverb (FdnReverb* reverb, juce::AudioBuffer<float>& buffer, bool on,
                               const ReverbSetting& setting) noexcept
{
    // Without a reverb the buffer passes unchanged.
    if (reverb == nullptr)
        return;

    // Off, it rings out with no send and keeps the tone it had.
    reverb->setSettings (
        { setting.decaySeconds, 0.0f, setting.dampingHz, setting.lowCutHz, on ? setting.send : 0.0f, setting.width, ! on });
    reverb->process (buffer);
}

void VoxtramEngine::runMeters (const juce::AudioBuffer<float>& buffer, bool metering, EngineStatus& status) noexcept
{
    // With metering off the meters are not fed, and the short-term reading climbs again from -70
    // when metering returns.
    if (! metering)
    {
        status.measuredLufs = -70.0f;
        status.shortTermLufs = -70.0f;
        status.truePeakDb = -90.0f;
        return;
    }

    if (loudnessMeter != nullptr)
        loudnessMeter->process (buffer, status.measuredLufs);
    else
        status.measuredLufs = -70.0f;

    // Per-block estimate: the two sides' mean squares summed, unweighted
    // (a mono block is both sides alike).
    const int n = buffer.getNumSamples();
    const double energy = 2.0 * EqPass::blockEnergy (buffer);

    // The floor keeps the logarithm finite in silence: 1e-12 gives -120 dB, so x never falls below
    // -120.691.
    const auto x = (float) (10.0 * std::log10 (std::max (energy / std::max (1, n), 1.0e-12)) - 0.691);
    // The published reading is also the smoother's memory. With a share of 0.1, a reading of -70
    // and an x of -20 give -65.
    const float previous = status.shortTermLufs.load();
    status.shortTermLufs = previous + (x - previous) * blockShare (0.22f, n, fs);

    if (truePeakShown && truePeak.isReady())
        truePeak.process (buffer, status.truePeakDb);
    else
        status.truePeakDb = -90.0f;
}

void VoxtramEngine::runAntiPopAndGate (juce::AudioBuffer<float>& buffer, const EngineParameters& p) noexcept
{
    antiPopCutoff.set (antiPopCutoffHz (p),
                       [this] (float hz)
                       {
        antiPop.setCutoffFrequency (hz);
    });
    const float a = clamp01 (p.antiPopPct);
    const bool blended = a < 0.999f;

    // The filter works in place, so the dry signal must be copied before it runs. From 0.999 up
    // the filtered signal stands alone and no copy is needed.
    if (blended)
        dryScratch.capture (buffer);

    if (buffer.getNumChannels() > 0)
        antiPop.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                         buffer.getNumSamples());

    if (blended)
        dryScratch.blend (buffer, applied.antiPop < 0.0f ? a : applied.antiPop, a);

    // After an unblended run, -1 makes the next blend start at its own amount; otherwise it moves
    // from the last one, say 0.4 to 0.6.
    applied.antiPop = blended ? a : -1.0f;

    if (blockMacros.gateAmount > 0.01f)
    {
        // An amount of 0.5 puts the threshold at -53 dB, and 1 at -26 dB. At 0.01 or less the gate
        // is skipped and the threshold left alone.
        gateThreshold.set (-80.0f + 54.0f * blockMacros.gateAmount,
                           [this] (float db)
                           {
            gate.setThreshold (db);
        });

        if (buffer.getNumChannels() > 0)
            gate.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                          buffer.getNumSamples());
    }
}

void VoxtramEngine::measurePostChain (const juce::AudioBuffer<float>& buffer, bool voiceMode) noexcept
{
    const int n = buffer.getNumSamples();
    double leftEnergy = 0.0;

    if (buffer.getNumChannels() > 0)
    {
        const float* left = buffer.getReadPointer (0);

        for (int i = 0; i < n; ++i)
            leftEnergy += (double) left[i] * left[i];
    }

    outputEnergy = EqPass::blockEnergy (buffer);
    const auto rmsLeft = (float) std::sqrt (leftEnergy / std::max (1, n));
    // Only the left channel drives the duck level. An RMS of 0.1 gives 0.4 in voice mode and 0.6
    // otherwise; the 0.96 cap is reached at 0.24 and 0.16.
    duck = std::clamp (rmsLeft * (voiceMode ? 4.0f : 6.0f), 0.0f, 0.96f);
}

} // namespace voxtram
