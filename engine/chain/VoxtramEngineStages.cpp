// The chain's stages as the block runs them: each with its switch, amount
// and settings from the block's parameters, and the meters after them.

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
// Runs a JUCE processor prepared for a stereo pair over the block's first
// two channels (a wider layout's further channels are not its to touch).
template <typename Stage>
void processInPlace (Stage& stage, juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    auto pair = block.getSubsetChannelBlock (0, (size_t) std::min (2, buffer.getNumChannels()));
    stage.process (juce::dsp::ProcessContextReplacing<float> (pair));
}

float antiPopCutoffHz (const EngineParameters& p) noexcept
{
    return std::clamp ((p.popFilter ? 70.0f : 35.0f) + (p.onStage() ? 20.0f : 0.0f), 35.0f, 110.0f);
}
} // namespace

void VoxtramEngine::silenceImplausibleSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* x = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (x[i]) <= maxPlausibleSample)) // true for NaN too
                x[i] = 0.0f;
    }
}

void VoxtramEngine::applyCapturedSettings (EngineParameters& p, const MeasurementCaptures::Outcome& o) noexcept
{
    if (o.calibrated)
        writeCaptured (p, calibrateWrites, *o.calibrated);

    if (o.analysed)
        writeCaptured (p, analyzeWrites, *o.analysed);
}

void VoxtramEngine::runWidth (juce::AudioBuffer<float>& buffer, const EngineParameters& p, float amount) noexcept
{
    dryScratch.capture (buffer);
    width.setSettings ({ blockMacros.widthAmount, WidthStage::sideFactor (p.voiceMode, p.mixMode, blockMacros.widthAmount) });
    width.process (buffer);
    dryScratch.blend (buffer, amount);
}

void VoxtramEngine::runReverb (FdnReverb* reverb, juce::AudioBuffer<float>& buffer, bool on,
                               const ReverbSetting& setting) noexcept
{
    if (reverb == nullptr)
        return;

    // Off, it rings out with no send and keeps the tone it had.
    reverb->setSettings (
        { setting.decaySeconds, 0.0f, setting.dampingHz, setting.lowCutHz, on ? setting.send : 0.0f, setting.width, ! on });
    reverb->process (buffer);
}

void VoxtramEngine::runMeters (const juce::AudioBuffer<float>& buffer, bool metering, EngineStatus& status) noexcept
{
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

    const auto x = (float) (10.0 * std::log10 (std::max (energy / std::max (1, n), 1.0e-12)) - 0.691);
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

    if (blended)
        dryScratch.capture (buffer);

    if (buffer.getNumChannels() > 0)
        antiPop.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                         buffer.getNumSamples());

    if (blended)
        dryScratch.blend (buffer, a);

    if (blockMacros.gateAmount > 0.01f)
    {
        gateThreshold.set (-80.0f + 54.0f * blockMacros.gateAmount,
                           [this] (float db)
                           {
            gate.setThreshold (db);
        });
        processInPlace (gate, buffer);
    }
}

void VoxtramEngine::runInputGain (juce::AudioBuffer<float>& buffer, const EngineParameters& p) noexcept
{
    const float g = dbToGain (p.inputGainDb);

    if (std::abs (g - 1.0f) > 1.0e-5f)
        buffer.applyGain (g);
}

void VoxtramEngine::runTransientShaper (juce::AudioBuffer<float>& buffer, bool switchOn) noexcept
{
    shaper.setSettings (transientShaperSettings (switchOn, blockMacros.transientAttack, blockMacros.transientSustain));
    shaper.process (buffer);
}

bool VoxtramEngine::runMultiband (juce::AudioBuffer<float>& buffer, const EngineParameters& p, float amount) noexcept
{
    if (multiband == nullptr)
        return false;

    dryScratch.capture (buffer);
    multiband->setSettings (multibandSettings (p, blockMacros));
    multiband->process (buffer);
    dryScratch.blend (buffer, amount);
    return true;
}

MultibandDynamics::Settings VoxtramEngine::multibandSettings (const EngineParameters& p, const MacroSet& m) noexcept
{
    return { m.loudAmount,  m.smartAmount, m.beastAmount, m.subAmount, m.detailAmount,
             m.smackAmount, m.airAmount,   p.voiceMode,   p.onStage(), p.lookahead };
}

void VoxtramEngine::runGlue (juce::AudioBuffer<float>& buffer, float amount) noexcept
{
    dryScratch.capture (buffer);
    processInPlace (glue, buffer);
    dryScratch.blend (buffer, amount);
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
    duck = std::clamp (rmsLeft * (voiceMode ? 4.0f : 6.0f), 0.0f, 0.96f);
}

} // namespace voxtram
