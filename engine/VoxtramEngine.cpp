/*
 * Runs the signal chain on one block, in place. process first turns the parameters into macro
 * amounts, lets the detected hit shift them, and aims the EQ and glue compressor with the result.
 * The audio then goes through the input stages, EQ, transient shaping and dynamics, after which
 * its energy is measured and compared with the energy before the EQ to drive the auto gain.
 * blockMacros and fades carry the block's settings to the run methods, so they must be up to date
 * before the first stage. Partly mixed stages share dryScratch for the dry signal, one at a time.
 */
#include "VoxtramEngine.h"

#include "DspMath.h"
#include "ToneTargets.h"

namespace voxtram
{
namespace
{
// The stages used here are prepared for two channels, so the buffer must not have more.
template <typename Stage>
void processInPlace (Stage& stage, juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Gives 35, 55, 70 or 90 Hz: the pop filter doubles the base of 35 and stage adds 20.
float antiPopCutoffHz (const EngineParameters& p) noexcept
{
    return std::clamp ((p.popFilter ? 70.0f : 35.0f) + (p.stage() ? 20.0f : 0.0f), 35.0f, 110.0f);
}
} // namespace

VoxtramEngine::VoxtramEngine()
    : multiband (std::make_unique<MultibandDynamics>()),
      detector (std::make_unique<HitDetector>())
{
    antiPop.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    antiPop.setResonance (1.0f / std::sqrt (2.0f));
    // Leaves a new engine set up with default parameters, before a host has given its own rate and
    // block size.
    prepare (44100.0, 512, EngineParameters {});
}

void VoxtramEngine::prepare (double sampleRate, int maxBlock, const EngineParameters& params)
{
    fs = std::max (1.0, sampleRate);
    maxBlock = std::max (1, maxBlock);
    const juce::dsp::ProcessSpec stereo { fs, (juce::uint32) maxBlock, 2 };

    antiPop.prepare (stereo);
    antiPop.setCutoffFrequency (35.0f);
    antiPop.reset();

    gate.prepare (stereo);
    gate.reset();
    // Attack, release and ratio of the gate are set only here; process changes just its threshold.
    gate.setAttack (1.0f);
    gate.setRelease (55.0f);
    gate.setRatio (8.0f);

    glue.prepare (stereo);
    glue.reset();
    // These four glue settings last until the first block, as process sets all of them again.
    glue.setAttack (10.0f);
    glue.setRelease (140.0f);
    glue.setRatio (2.0f);
    glue.setThreshold (-12.0f);

    eq.prepare (fs, maxBlock);
    shaper.prepare (fs, maxBlock);
    dryScratch.prepare (2, maxBlock);

    if (multiband != nullptr)
    {
        // Set up for the coming first block before preparing, so the band
        // limiters' makeup gain starts where that block wants it rather
        // than ramping there from wherever it was.
        multiband->setParameters (multibandSettings (params, shapeMacros (params)));
        multiband->prepare (fs, maxBlock);
    }

    if (detector != nullptr)
        detector->prepare (fs);

    outputAutoGain.reset();
    // The fades start at the switch positions, so the first block does not fade modules in or out.
    fades.jumpTo (params);
    morph.reset();
    duck = 0.0f;
}

// prepare gives dryScratch its size again, so it has to run before the next process.
void VoxtramEngine::release()
{
    if (multiband != nullptr)
        multiband->reset();

    shaper.reset();
    dryScratch.release();
    morph.reset();
}

// In pure mode the gate, input gain, shaper and multiband are skipped, while the EQ, makeup gain,
// width and glue calls keep their own conditions. The detector sees the block before any stage has
// changed it.
int VoxtramEngine::process (juce::AudioBuffer<float>& buffer, const EngineParameters& p, EngineStatus& status) noexcept
{
    const int n = buffer.getNumSamples();
    const bool pure = p.wildcardPure();

    captureMeasurements (buffer);

    blockMacros = shapeMacros (p);
    // A reference, not a copy: the shifts added below must reach the stages that read blockMacros
    // later.
    auto& m = blockMacros;
    fades.update (p, n, fs);

    const bool saturationActive = ModuleFades::active (p.saturationOn, fades.saturation);
    const bool dynamicsActive = ModuleFades::active (p.dynamicsOn, fades.dynamics);
    const bool reverbActive = ModuleFades::active (p.reverbOn, fades.reverb);
    const bool widthActive = ModuleFades::active (p.widthOn, fades.width);
    const bool linearPhaseActive = false; // this build has no linear-phase EQ
    const int latency = linearPhaseActive ? 128 : 0;

    // Hit detection on the raw block, and the morph it drives.
    HitDetector::Detection hit;

    if (detector != nullptr)
        hit = detector->process (buffer);

    status.detectedHitClass = hit.hitClass;
    status.detectedHitStrength = hit.strength;

    if (p.adaptiveHit && detector != nullptr)
        morph.follow (hit.hitClass, hit.strength, m.adaptMixAmount);
    else
        morph.relax();

    // Added whether or not adaptive hit is on, so whatever relax leaves of the morph still counts.
    // The clamp holds 0.9 plus a shift of 0.2 at 1.
    m.subAmount = clamp01 (m.subAmount + morph.sub);
    m.detailAmount = clamp01 (m.detailAmount + morph.detail);
    m.smackAmount = clamp01 (m.smackAmount + morph.smack);
    m.airAmount = clamp01 (m.airAmount + morph.air);
    m.loudAmount = clamp01 (m.loudAmount + morph.loudness);

    // Aim the tone filters and the glue compressor for this block.
    eq.setTargets (p, m, computeToneTargets (p, m));
    glue.setAttack (22.0f);
    glue.setRelease (132.0f);
    // Uses the shifted amounts, so it must follow the morph. The ratio runs from 1.35 to 2.32 and
    // the threshold from -22 to -17.8 dB.
    glue.setRatio (1.35f + 0.75f * m.loudAmount + 0.22f * m.smartAmount);
    glue.setThreshold (-22.0f + 4.2f * m.loudAmount);

    if (! pure)
    {
        runAntiPopAndGate (buffer, p);
        runInputGain (buffer, p);
    }

    eq.updateCuppedLevel (p.cupped);
    // Taken after the gate and input gain, so the auto gain does not work against the user's input
    // gain.
    const double inputEnergy = EqPass::blockEnergy (buffer);

    if (p.eqOn)
        eq.process (buffer, { pure, linearPhaseActive, p.voiceMode, m.smartAmount, p.eqPct });

    if (linearPhaseActive)
        runLinearPhaseEq (buffer);

    if (! pure && saturationActive && p.mixMode != 0 && ! p.voiceMode)
        runSaturation (buffer, clamp01 (p.satPct) * fades.saturation);

    if (! pure && ! p.voiceMode)
        runTransientShaper (buffer, p.punchKnobOn);

    // Stays false when the multiband is skipped or does not exist; the glue compressor then takes
    // over at full weight.
    bool multibandRan = false;

    if (! pure && dynamicsActive)
        multibandRan = runMultiband (buffer, p, clamp01 (p.dynPct) * fades.dynamics);

    if (! pure && p.airKnobOn && m.airAmount > 0.001f)
        runExciter (buffer);

    buffer.applyGain (makeupGain (p, m));

    if (! pure && ! p.voiceMode && m.subAmount > 0.03f)
        runSubHarmonics (buffer);

    if (widthActive)
        runWidth (buffer, clamp01 (p.widPct) * fades.width);

    // After the multiband the glue only helps out at low dynamics amounts, and at 0.35 of its
    // weight. With dynPct 0.2 and a full fade the mix is 0.07, against 0.2 without the multiband.
    if (dynamicsActive && (! multibandRan || p.dynPct < 0.35f))
        runGlue (buffer, (multibandRan ? 0.35f : 1.0f) * fades.dynamics * clamp01 (p.dynPct));

    // Sets outputEnergy, which the auto gain update below reads, so it must come first.
    measurePostChain (buffer, p.voiceMode);

    if (reverbActive && ! pure && ! p.voiceMode)
    {
        runLiveReverb (buffer);
        runFlavourReverb (buffer);
    }

    const bool autoGainEngaged = p.autoGain && ! pure && p.dynamicsOn;
    // Called on every block, even when not engaged, so that it is told of the switch; its gain is
    // applied only when engaged.
    const float autoGainNow = outputAutoGain.update (autoGainEngaged, inputEnergy, outputEnergy, n, fs);

    if (autoGainEngaged)
        buffer.applyGain (autoGainNow);

    runOutputStaging (buffer);
    runLimiter (buffer);
    runMeters (buffer);
    return latency;
}

void VoxtramEngine::runAntiPopAndGate (juce::AudioBuffer<float>& buffer, const EngineParameters& p) noexcept
{
    antiPop.setCutoffFrequency (antiPopCutoffHz (p));
    const float a = clamp01 (p.antiPopPct);

    // From 0.999 up the filtered signal is used alone, which saves the copy and the blend.
    if (a < 0.999f)
    {
        dryScratch.capture (buffer);
        processInPlace (antiPop, buffer);
        dryScratch.blend (buffer, a);
    }
    else
    {
        processInPlace (antiPop, buffer);
    }

    if (blockMacros.gateAmount > 0.01f)
    {
        // An amount of 0.5 puts the threshold at -53 dB, 1 at -26 dB. The gate follows the
        // high-pass, so rumble that was filtered out does not hold it open.
        gate.setThreshold (-80.0f + 54.0f * blockMacros.gateAmount);
        processInPlace (gate, buffer);
    }
}

void VoxtramEngine::runInputGain (juce::AudioBuffer<float>& buffer, const EngineParameters& p) noexcept
{
    const float g = dbToGain (p.inputGainDb);

    // A gain of practically 1 leaves the samples untouched.
    if (std::abs (g - 1.0f) > 1.0e-5f)
        buffer.applyGain (g);
}

void VoxtramEngine::runTransientShaper (juce::AudioBuffer<float>& buffer, bool switchOn) noexcept
{
    shaper.setBlock (switchOn, blockMacros.transientAttack, blockMacros.transientSustain);
    shaper.process (buffer);
}

// The return value tells process whether the multiband really ran, which decides the weight of the
// glue. The dry copy must be taken before the multiband overwrites the buffer.
bool VoxtramEngine::runMultiband (juce::AudioBuffer<float>& buffer, const EngineParameters& p, float amount) noexcept
{
    if (multiband == nullptr)
        return false;

    dryScratch.capture (buffer);
    multiband->setParameters (multibandSettings (p, blockMacros));
    multiband->process (buffer);
    dryScratch.blend (buffer, amount);
    return true;
}

// The values are matched by position, so their order must follow the members of Settings. The
// macros are passed in because prepare uses freshly shaped ones, not blockMacros.
MultibandDynamics::Settings VoxtramEngine::multibandSettings (const EngineParameters& p, const MacroSet& m) noexcept
{
    return { m.loudAmount, m.smartAmount, m.beastAmount, m.subAmount, m.detailAmount,
             m.smackAmount, m.airAmount, p.voiceMode, p.stage(), p.lookahead };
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

    // The same measure as for inputEnergy, so the two can be compared.
    outputEnergy = EqPass::blockEnergy (buffer);
    const auto rmsLeft = (float) std::sqrt (leftEnergy / std::max (1, n));
    // Follows the left channel alone. An RMS of 0.1 gives 0.6, or 0.4 in voice mode; an empty
    // block gives 0.
    duck = std::clamp (rmsLeft * (voiceMode ? 4.0f : 6.0f), 0.0f, 0.96f);
}

} // namespace voxtram
