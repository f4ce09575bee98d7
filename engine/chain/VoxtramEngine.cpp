#include "engine/chain/VoxtramEngine.h"

#include "engine/chain/CaptureWrites.h"
#include "engine/chain/StageSettings.h"
#include "engine/chain/ToneTargets.h"
#include "engine/maths/DspMath.h"
#include "engine/output/OutputTargets.h"

#include <cstring>

namespace voxtram
{
VoxtramEngine::VoxtramEngine()
    : linearPhase (std::make_unique<LinearPhaseEq>()),
      multiband (std::make_unique<MultibandDynamics>()),
      live (std::make_unique<FdnReverb> (0.84f)),
      flavour (std::make_unique<FdnReverb> (1.56f)),
      loudnessMeter (std::make_unique<IntegratedLoudnessMeter>()),
      detector (std::make_unique<HitDetector>())
{
    antiPop.setResonance (1.0f / std::sqrt (2.0f));
    prepare (44100.0, 512, EngineParameters {});
}

void VoxtramEngine::prepare (double sampleRate, int maxBlock, const EngineParameters& params, int numChannels)
{
    fs = std::max (1.0, sampleRate);
    maxBlock = std::max (1, maxBlock);
    const juce::dsp::ProcessSpec stereo { fs, (juce::uint32) maxBlock, 2 };

    antiPop.prepare (stereo);
    antiPop.setCutoffFrequency (35.0f);
    antiPopCutoff.last = 35.0f;

    gate.prepare (stereo);
    gate.reset();
    gate.setAttack (1.0f);
    gate.setRelease (55.0f);
    gate.setRatio (8.0f);
    gateThreshold.forget();

    glue.prepare (stereo);
    glue.reset();
    glue.setAttack (22.0f);
    glue.setRelease (132.0f);
    glue.setRatio (2.0f);
    glue.setThreshold (-12.0f);
    glueRatio.last = 2.0f;
    glueThreshold.last = -12.0f;

    eq.prepare (stereo);
    exciter.prepare (stereo);
    shaper.prepare (stereo);
    width.prepare (stereo);
    output.prepare (stereo);

    saturation.prepare (stereo);
    truePeak.prepare (stereo);
    limiter.prepare (stereo);
    chainLatency = (int) std::lround (Oversampler4x::delaySamples() + limiter.latencySamples());
    dryScratch.prepare ({ fs, (juce::uint32) maxBlock, (juce::uint32) std::max (2, numChannels) });

    if (live != nullptr)
        live->prepare (stereo);

    if (flavour != nullptr)
        flavour->prepare (stereo);

    if (multiband != nullptr)
    {
        // Set up for the coming first block before preparing, so the band
        // limiters' makeup gain starts where that block wants it rather
        // than ramping there from wherever it was.
        multiband->setSettings (multibandSettings (params, shapeMacros (params)));
        multiband->prepare (stereo);
    }

    if (loudnessMeter != nullptr)
        loudnessMeter->prepare (stereo);

    if (detector != nullptr)
        detector->prepare (fs);

    if (linearPhase != nullptr)
    {
        linearPhase->setSettings (
            { linearPhaseInputs (params, computeToneTargets (params, shapeMacros (params))), params.eqPct });
        linearPhase->prepare (stereo);
    }

    micInput.prepare (stereo);
    captures.prepare (stereo);
    subHarmonics.prepare (stereo);
    outputAutoGain.prepare (stereo);
    autoGainApplied = 1.0f;
    output.jumpTrimTo (OutputStage::trimTargetDb (params.outputTarget, IntegratedLoudnessMeter::silenceLufs));
    fades.jumpTo (params);
    glide.prepare (fs);
    EngineParameters targets = params;
    ParameterGlide::foldKnobSwitches (targets);
    glide.jumpTo (targets);
    modeDip.prepare (fs, params);
    hasRun = false;
    shapedValid = false;
    applied = {};
    morph.reset();
    duck = 0.0f;
}

void VoxtramEngine::release()
{
    captures.stopAnalysis();

    if (multiband != nullptr)
        multiband->reset();

    if (linearPhase != nullptr)
        linearPhase->release();

    saturation.reset();
    truePeak.reset();
    limiter.reset();
    shaper.reset();
    dryScratch.release();
    width.reset();
    output.reset();
    exciter.reset();
    subHarmonics.reset();
    morph.reset();
}

void VoxtramEngine::listenForHits (juce::AudioBuffer<float>& buffer, const EngineParameters& params) noexcept
{
    micInput.process (buffer);
    silenceImplausibleSamples (buffer);

    if (detector != nullptr)
    {
        detector->setSensitivity (params.hitSensitivity);
        detector->process (buffer);
    }
}

VoxtramEngine::BlockOutcome VoxtramEngine::process (juce::AudioBuffer<float>& buffer, const EngineParameters& params,
                                                    EngineStatus& status) noexcept
{
    const int n = buffer.getNumSamples();
    BlockOutcome outcome;

    // A microphone on one side of the pair, the other silent, is heard as
    // the mono input it is.
    micInput.process (buffer);

    // Captures on the raw input (they leave out samples that are not
    // numbers); a run that completes here sets this very block.
    const auto captured = captures.process (buffer, status);

    // Past this point every sample is a plausible number: one NaN, infinity
    // or absurd value would otherwise settle in the filters, rings and
    // oversamplers for good.
    silenceImplausibleSamples (buffer);
    outcome.calibrated = captured.calibrated;
    outcome.analysed = captured.analysed;
    EngineParameters p = params;

    if (captured.calibrated)
        writeCaptured (p, calibrateWrites, *captured.calibrated);

    if (captured.analysed)
        writeCaptured (p, analyzeWrites, *captured.analysed);

    // Hit detection on the raw block, and the morph it drives.
    HitDetector::Detection hit;

    if (detector != nullptr)
    {
        detector->setSensitivity (p.hitSensitivity);
        hit = detector->process (buffer);

        for (int h = 0; h < detector->numBlockHits(); ++h)
        {
            const auto& named = detector->blockHit (h);
            status.lastHitClass = named.hitClass;
            status.lastHitOnsetSample = named.onsetSample;
            status.hitCount = named.number;
        }
    }

    status.detectedHitClass = hit.hitClass;
    status.detectedHitStrength = hit.strength;

    // Settings changed before the first block after preparing (a state
    // restored, a preset chosen) have nothing to glide from: no sound yet.
    EngineParameters targets = p;
    ParameterGlide::foldKnobSwitches (targets);

    if (! hasRun)
    {
        glide.jumpTo (targets);
        modeDip.prepare (fs, p);
        hasRun = true;
    }

    // While anything moves (a parameter gliding, a module fading, a mode
    // dipping the output), the chain runs the block as slices of at most
    // maxSlice samples, so that every setting moves as often and as smoothly
    // whatever the host's block. At rest it runs the block whole, as cheaply
    // as ever and sample for sample as it always did.
    // The meters and the published target follow the host's choice at once;
    // only the sound waits for the dip.
    meteredTarget = p.outputTarget;
    const bool still = glide.settledOn (targets) && modeDip.settledOn (p) && fades.settledOn (p);
    const int sliceLength = still ? n : maxSlice;

    for (int start = 0; start < n; start += sliceLength)
    {
        const int length = std::min (sliceLength, n - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        EngineParameters glided;
        glide.advance (targets, length, glided);
        const float levelBefore = modeDip.currentLevel(), phaseBefore = modeDip.currentPhase();
        const float levelAfter = modeDip.advance (p, length, latencySamples (p) + dipMarginSamples());
        modeDip.holdModes (glided);

        // A linear-phase path the dip is about to take hears what comes
        // before it, so it starts with its delay full.
        warmLinearPhase = ! linearPhaseRuns (glided) && linearPhaseRuns (p);
        processSlice (slice, glided, hit, status);

        if (levelBefore < 1.0f || levelAfter < 1.0f)
            ModeChangeDip::apply (slice, phaseBefore, modeDip.currentPhase());
    }

    EngineParameters playing = p;
    modeDip.holdModes (playing);
    outcome.latencySamples = latencySamples (playing);
    return outcome;
}

void VoxtramEngine::processSlice (juce::AudioBuffer<float>& buffer, const EngineParameters& p, const HitDetector::Detection& hit,
                                  EngineStatus& status) noexcept
{
    const int n = buffer.getNumSamples();
    const bool pure = p.wildcardPure();

    // The knobs' curves are pure functions of the parameters and cost a
    // dozen powers: a slice with the same parameters as the last reuses them.
    if (! shapedValid || std::memcmp (&p, &shapedFrom, sizeof p) != 0)
    {
        shaped = shapeMacros (p);
        shapedFrom = p;
        shapedValid = true;
    }

    blockMacros = shaped;
    auto& m = blockMacros;
    fades.update (p, n, fs);

    const bool saturationActive = ModuleFades::active (p.saturationOn, fades.saturation);
    const bool dynamicsActive = ModuleFades::active (p.dynamicsOn, fades.dynamics);
    const bool reverbActive = ModuleFades::active (p.reverbOn, fades.reverb);
    const bool widthActive = ModuleFades::active (p.widthOn, fades.width);
    const bool linearPhaseActive = linearPhaseRuns (p);

    if (p.adaptiveHit && detector != nullptr)
        morph.follow (hit.hitClass, hit.strength, m.adaptMixAmount, n, fs);
    else
        morph.relax (n, fs);

    m.subAmount = clamp01 (m.subAmount + morph.sub);
    m.detailAmount = clamp01 (m.detailAmount + morph.detail);
    m.smackAmount = clamp01 (m.smackAmount + morph.smack);
    m.airAmount = clamp01 (m.airAmount + morph.air);
    m.loudAmount = clamp01 (m.loudAmount + morph.loudness);

    // Aim the tone filters and the glue compressor for this block.
    const auto tone = computeToneTargets (p, m);
    eq.setSettings (eqPassSettings (p, m, tone, linearPhaseActive));
    glueRatio.set (1.35f + 0.75f * m.loudAmount + 0.22f * m.smartAmount,
                   [this] (float r)
                   {
        glue.setRatio (r);
    });
    glueThreshold.set (-22.0f + 4.2f * m.loudAmount,
                       [this] (float t)
                       {
        glue.setThreshold (t);
    });

    if (! pure)
    {
        runAntiPopAndGate (buffer, p);

        const float g = dbToGain (p.inputGainDb);
        const float from = applied.inputGain < 0.0f ? g : applied.inputGain;

        if (std::abs (g - 1.0f) > 1.0e-5f || std::abs (from - 1.0f) > 1.0e-5f)
            buffer.applyGainRamp (0, n, from, g);

        applied.inputGain = g;
    }
    else
        applied.inputGain = -1.0f;

    eq.updateCuppedLevel (p.cupped, n);
    const double inputEnergy = EqPass::blockEnergy (buffer);

    if (p.eqOn)
        eq.process (buffer);

    if (linearPhaseActive)
    {
        linearPhase->setSettings ({ linearPhaseInputs (p, tone), p.eqPct });
        linearPhase->process (buffer);
    }
    else if (linearPhase != nullptr && warmLinearPhase)
        linearPhase->listen (buffer);
    else if (linearPhase != nullptr)
        linearPhase->skipBlock();

    // When it does not saturate, the saturation delays the block by its
    // oversampler's whole samples, so the audio keeps its timing (within a
    // fraction of a sample) through every switch.
    const bool saturates = ! pure && saturationActive && p.mixMode != BeastSaturation::transparent && ! p.voiceMode;
    saturation.setSettings ({ saturates, BeastSaturation::drive (p.mixMode, m.beastAmount, m.subAmount, m.punchAmount),
                              clamp01 (p.satPct) * fades.saturation });
    saturation.process (buffer);

    if (! pure && ! p.voiceMode)
    {
        shaper.setSettings (transientShaperSettings (p.punchKnobOn, m.transientAttack, m.transientSustain));
        shaper.process (buffer);
    }

    const bool multibandRan = ! pure && dynamicsActive && multiband != nullptr;

    // The multiband mixes its processed bands with their own unprocessed sum
    // at the dynamics amount (the input itself would comb at its crossovers);
    // only its fade is blended with the input here, so a fade still ends on it.
    if (multibandRan)
        mixedWithDry (buffer, applied.multiband, fades.dynamics,
                      [&]
                      {
            multiband->setSettings (multibandSettings (p, m));
            multiband->process (buffer);
        });
    else
        applied.multiband = -1.0f;

    if (! pure && p.airKnobOn && m.airAmount > 0.001f)
    {
        exciter.setSettings (airExciterSettings (p, m.airAmount, eq.harshEnvelope()));
        exciter.process (buffer, p.eqOn ? eq.harshTrace (n) : nullptr);
    }

    const float makeup = makeupGain (p, m);
    buffer.applyGainRamp (0, n, applied.makeup < 0.0f ? makeup : applied.makeup, makeup);
    applied.makeup = makeup;

    if (! pure && ! p.voiceMode && m.subAmount > 0.03f)
    {
        subHarmonics.setSettings ({ m.subAmount, p.subHarmPct });
        subHarmonics.process (buffer);
    }

    if (widthActive)
        mixedWithDry (buffer, applied.width, clamp01 (p.widPct) * fades.width,
                      [&]
                      {
            width.setSettings (widthSettings (p, m));
            width.process (buffer);
        });
    else
        applied.width = -1.0f;

    // Beside the multiband the glue blends in at a third of a low dynamics
    // amount, tapering smoothly to nothing from 0.3 to 0.35, from where the
    // multiband works alone: stopping it there at once would step the blend.
    const float taper = std::clamp ((0.35f - p.dynPct) / 0.05f, 0.0f, 1.0f);
    const float glueAmount =
        multibandRan ? 0.35f * clamp01 (p.dynPct) * taper * taper * (3.0f - 2.0f * taper) : clamp01 (p.dynPct);

    if (dynamicsActive && (! multibandRan || p.dynPct < 0.35f))
        mixedWithDry (buffer, applied.glue, fades.dynamics * glueAmount,
                      [&]
                      {
            processPair (glue, buffer);
        });
    else
        applied.glue = -1.0f;

    measurePostChain (buffer, p.voiceMode);

    // Reverbs that do not run this block ring out with no send, then clear.
    const bool reverbsRun = reverbActive && ! pure && ! p.voiceMode;
    runReverb (live.get(), buffer, reverbsRun && m.liveSend > 1.0e-4f, liveReverbSetting (p, m, duck, fades.reverb));
    runReverb (flavour.get(), buffer, reverbsRun && m.flavourSend > 1.0e-4f, flavourReverbSetting (p, duck, fades.reverb));

    const bool autoGainEngaged = p.autoGain && ! pure && p.dynamicsOn;
    const float autoGainNow = outputAutoGain.update (autoGainEngaged, inputEnergy, outputEnergy, n);

    if (autoGainEngaged)
        buffer.applyGainRamp (0, n, autoGainApplied, autoGainNow);

    autoGainApplied = autoGainEngaged ? autoGainNow : 1.0f;

    // Output staging, speaker, limiter.
    status.targetLufs = outputTarget (meteredTarget).targetLufs;
    output.setSettings (
        { p.outputTarget, p.limiterCeilingDb, p.limiterOn, p.output, p.outputGainDb, status.measuredLufs.load(), p.speaker });
    const float ceilingDb = output.stage (buffer);
    output.speaker (buffer);
    limiter.setSettings ({ p.limiterOn, ceilingDb, p.limPct });
    limiter.process (buffer);

    runMeters (buffer, meteredTarget != 0, status);
}

bool VoxtramEngine::linearPhaseRuns (const EngineParameters& p) const noexcept
{
    return p.eqOn && p.linearEq && ! p.wildcardPure() && linearPhase != nullptr && linearPhase->isPrepared();
}

int VoxtramEngine::latencySamples (const EngineParameters& p) const noexcept
{
    return chainLatency + (linearPhaseRuns (p) ? LinearPhaseEq::latencySamples : 0);
}

LinearPhaseInputs VoxtramEngine::linearPhaseInputs (const EngineParameters& p, const ToneTargets& t) noexcept
{
    return { p.eqLowDb, p.eqMidDb, p.eqHighDb, t.hpfHz, t.mudDb, t.presenceHz, t.presenceQ, t.presenceDb, t.airHz, t.airDb };
}

} // namespace voxtram
