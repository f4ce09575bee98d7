#pragma once

#include "engine/chain/ChangedValue.h"
#include "engine/chain/DryScratch.h"
#include "engine/chain/EngineParameters.h"
#include "engine/chain/EngineStatus.h"
#include "engine/chain/GainStaging.h"
#include "engine/chain/MacroCurves.h"
#include "engine/chain/ModeChangeDip.h"
#include "engine/chain/ModuleFades.h"
#include "engine/chain/MonoMicInput.h"
#include "engine/chain/ParameterGlide.h"
#include "engine/chain/ReverbSends.h"
#include "engine/chain/ToneTargets.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/StereoGate.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/eq/EqPass.h"
#include "engine/eq/LinearPhaseEq.h"
#include "engine/filters/StereoHighPass.h"
#include "engine/hits/HitDetector.h"
#include "engine/hits/HitMorph.h"
#include "engine/meters/LoudnessMeter.h"
#include "engine/meters/MeasurementCaptures.h"
#include "engine/output/OutputLimiter.h"
#include "engine/output/OutputStage.h"
#include "engine/saturation/AirExciter.h"
#include "engine/saturation/BeastSaturation.h"
#include "engine/saturation/SubHarmonics.h"
#include "engine/space/FdnReverb.h"
#include "engine/space/WidthStage.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace voxtram
{

// The whole signal chain for one block, knowing nothing of the host: the
// processor hands it the block's parameters and the status to publish.
class VoxtramEngine
{
public:
    // What a block did beyond its audio: the latency to report, and the
    // settings a CALIBRATE or ANALYZE run chose when it completed in this
    // block (the block itself already ran with them).
    struct BlockOutcome
    {
        int latencySamples = 0;
        std::optional<CalibrateCapture::Settings> calibrated;
        std::optional<AnalyzeCapture::Settings> analysed;
    };

    VoxtramEngine();

    // Sizes and resets every stage for blocks of up to maxBlock samples and
    // numChannels channels (the stereo stages work on the first two). Module
    // fades start at the switch positions.
    void prepare (double sampleRate, int maxBlock, const EngineParameters& params, int numChannels = 2);
    void release();

    // The latency the output has with these parameters: the oversamplers'
    // delay and the limiter's look-ahead, the same in every set-up so that
    // switching modules or modes never moves the audio in time, and the
    // linear-phase EQ's 128 samples while it runs.
    int latencySamples (const EngineParameters& params) const noexcept;

    // The longest slice the chain runs at once while a setting moves: a
    // longer block runs as slices of this many samples, so that settings
    // move every slice. The gains and blends ramp straight across a slice,
    // so a glide turns a small corner at every slice's end, and the corners
    // repeat at fs / maxSlice: at 16 samples they lie four times (12 dB)
    // smaller than at 32 and a tone's sidebands twice as far off.
    static constexpr int maxSlice = 16;

    // Runs the chain in place on a stereo or mono block (not for bypass).
    BlockOutcome process (juce::AudioBuffer<float>& buffer, const EngineParameters& params, EngineStatus& status) noexcept;

    // The hit engine alone, hearing the block as process would (learning,
    // naming, logging its hits), every other stage left as it was: for
    // teaching from a take whose sound no one hears. The block may be
    // changed (a side fed from the other, implausible samples silenced).
    void listenForHits (juce::AudioBuffer<float>& buffer, const EngineParameters& params) noexcept;

    HitDetector* hitDetector() noexcept { return detector.get(); }
    const HitDetector* hitDetector() const noexcept { return detector.get(); }

    // The true-peak reading (EngineStatus::truePeakDb) only feeds a display;
    // a tool with none turns it off and saves its oversampling. Off, the
    // reading stays at -90 dB. On unless turned off.
    void showTruePeak (bool shown) noexcept { truePeakShown = shown; }

    // For inspection.
    const MacroSet& macros() const noexcept { return blockMacros; }
    const ModuleFades& moduleFades() const noexcept { return fades; }
    const HitMorph& hitMorph() const noexcept { return morph; }
    const EqPass& eqPass() const noexcept { return eq; }
    const TransientShaper& transientShaper() const noexcept { return shaper; }
    const MultibandDynamics* multibandDynamics() const noexcept { return multiband.get(); }
    const FdnReverb* liveReverb() const noexcept { return live.get(); }
    const FdnReverb* flavourReverb() const noexcept { return flavour.get(); }
    const OutputStage& outputStage() const noexcept { return output; }
    const LinearPhaseEq* linearPhaseEq() const noexcept { return linearPhase.get(); }
    float autoGain() const noexcept { return outputAutoGain.currentGain(); }
    float duckLevel() const noexcept { return duck; }
    double sampleRate() const noexcept { return fs; }

private:
    void processSlice (juce::AudioBuffer<float>& buffer, const EngineParameters& params, const HitDetector::Detection& hit,
                       EngineStatus& status) noexcept;
    void runAntiPopAndGate (juce::AudioBuffer<float>& buffer, const EngineParameters& params) noexcept;
    void runReverb (FdnReverb* reverb, juce::AudioBuffer<float>& buffer, bool on, const ReverbSetting& setting) noexcept;
    // Runs a JUCE processor prepared for a stereo pair over the block's first
    // two channels (a wider layout's further channels are not its to touch).
    template <typename Stage>
    static void processPair (Stage& stage, juce::AudioBuffer<float>& buffer) noexcept
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto pair = block.getSubsetChannelBlock (0, (size_t) std::min (2, buffer.getNumChannels()));
        stage.process (juce::dsp::ProcessContextReplacing<float> (pair));
    }

    // Runs a mixable stage between a dry copy and the blend back to it at
    // `amount` (0 dry, 1 the stage alone), moving over the slice from the
    // amount the stage last ran at (`last`, below 0 when it did not run).
    template <typename Run>
    void mixedWithDry (juce::AudioBuffer<float>& buffer, float& last, float amount, Run&& run) noexcept
    {
        dryScratch.capture (buffer);
        run();
        dryScratch.blend (buffer, last < 0.0f ? amount : last, amount);
        last = amount;
    }

    // What a gain or blend was at the end of the last slice, so that the next
    // moves from there sample by sample (below 0: none yet).
    struct AppliedLevels
    {
        float inputGain = -1.0f, makeup = -1.0f, antiPop = -1.0f, multiband = -1.0f, width = -1.0f, glue = -1.0f;
    };

    void runMeters (const juce::AudioBuffer<float>& buffer, bool metering, EngineStatus& status) noexcept;
    void measurePostChain (const juce::AudioBuffer<float>& buffer, bool voiceMode) noexcept;

    // A sample that is not a number, is infinite, or lies beyond +80 dBFS
    // comes from a fault upstream, not from a microphone: it becomes silence.
    static constexpr float maxPlausibleSample = 1.0e4f;
    static void silenceImplausibleSamples (juce::AudioBuffer<float>& buffer) noexcept;

    static LinearPhaseInputs linearPhaseInputs (const EngineParameters& params, const ToneTargets& tone) noexcept;

    bool linearPhaseRuns (const EngineParameters& p) const noexcept;

    double fs = 44100.0;
    int chainLatency = 0;

    MonoMicInput micInput; // one microphone on one side of the pair feeds both
    MeasurementCaptures captures;
    StereoHighPass antiPop;
    StereoGate gate;
    juce::dsp::Compressor<float> glue;
    ChangedValue antiPopCutoff, gateThreshold, glueRatio, glueThreshold;
    EqPass eq;
    std::unique_ptr<LinearPhaseEq> linearPhase;
    BeastSaturation saturation;
    TransientShaper shaper;
    std::unique_ptr<MultibandDynamics> multiband;
    AirExciter exciter;
    SubHarmonics subHarmonics;
    WidthStage width;
    std::unique_ptr<FdnReverb> live, flavour;
    OutputStage output;
    OutputLimiter limiter;
    std::unique_ptr<IntegratedLoudnessMeter> loudnessMeter;
    TruePeakMeter truePeak;
    bool truePeakShown = true;
    std::unique_ptr<HitDetector> detector;
    DryScratch dryScratch;

    ParameterGlide glide;
    ModeChangeDip modeDip;
    bool warmLinearPhase = false; // the slice's linear-phase path only listens, about to start
    int meteredTarget = 0;        // the output target the host asks for, which the meters follow

    // Beyond the latency, the dip stays silent this long after a change: the
    // stages that start or stop settle meanwhile.
    int dipMarginSamples() const noexcept { return (int) std::lround (0.005 * fs); }
    bool hasRun = false; // a block has run since preparing
    AppliedLevels applied;
    MacroSet blockMacros;
    MacroSet shaped;             // the knobs' curves for shapedFrom
    EngineParameters shapedFrom; // compared byte for byte: equal bytes, equal values
    bool shapedValid = false;
    ModuleFades fades;
    HitMorph morph;
    AutoGain outputAutoGain;
    float duck = 0.0f;
    double outputEnergy = 0.0;
    float autoGainApplied = 1.0f; // the automatic gain at the end of the last block
};

} // namespace voxtram
