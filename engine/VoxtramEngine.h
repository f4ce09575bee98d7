#pragma once

#include "DryScratch.h"
#include "EngineParameters.h"
#include "EngineStatus.h"
#include "EqPass.h"
#include "GainStaging.h"
#include "HitDetector.h"
#include "HitMorph.h"
#include "MacroCurves.h"
#include "ModuleFades.h"
#include "MultibandDynamics.h"
#include "TransientShaper.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace voxtram
{

// The whole signal chain for one block, knowing nothing of the host: the
// processor hands it the block's parameters and the status to publish.
class VoxtramEngine
{
public:
    VoxtramEngine();

    // Sizes and resets every stage. Module fades start at the switch positions.
    void prepare (double sampleRate, int maxBlock, const EngineParameters& params);
    void release();

    // Runs the chain in place on a stereo or mono block (not for bypass) and
    // returns the latency the host should be told of.
    int process (juce::AudioBuffer<float>& buffer, const EngineParameters& params, EngineStatus& status) noexcept;

    HitDetector* hitDetector() noexcept { return detector.get(); }

    // For inspection.
    const MacroSet& macros() const noexcept { return blockMacros; }
    const ModuleFades& moduleFades() const noexcept { return fades; }
    const HitMorph& hitMorph() const noexcept { return morph; }
    const EqPass& eqPass() const noexcept { return eq; }
    const TransientShaper& transientShaper() const noexcept { return shaper; }
    const MultibandDynamics* multibandDynamics() const noexcept { return multiband.get(); }
    float autoGain() const noexcept { return outputAutoGain.currentGain(); }
    float duckLevel() const noexcept { return duck; }
    double sampleRate() const noexcept { return fs; }

private:
    void runAntiPopAndGate (juce::AudioBuffer<float>& buffer, const EngineParameters& params) noexcept;
    void runInputGain (juce::AudioBuffer<float>& buffer, const EngineParameters& params) noexcept;
    void runTransientShaper (juce::AudioBuffer<float>& buffer, bool switchOn) noexcept;
    bool runMultiband (juce::AudioBuffer<float>& buffer, const EngineParameters& params, float amount) noexcept;
    void runGlue (juce::AudioBuffer<float>& buffer, float amount) noexcept;
    void measurePostChain (const juce::AudioBuffer<float>& buffer, bool voiceMode) noexcept;
    static MultibandDynamics::Settings multibandSettings (const EngineParameters& params, const MacroSet& macros) noexcept;

    // Stages still to be built. Each is called at its place in the chain and
    // leaves the block unchanged for now.
    void captureMeasurements (const juce::AudioBuffer<float>&) noexcept {}
    void runLinearPhaseEq (juce::AudioBuffer<float>&) noexcept {}
    void runSaturation (juce::AudioBuffer<float>&, float /*amount*/) noexcept {}
    void runExciter (juce::AudioBuffer<float>&) noexcept {}
    void runSubHarmonics (juce::AudioBuffer<float>&) noexcept {}
    void runWidth (juce::AudioBuffer<float>&, float /*amount*/) noexcept {}
    void runLiveReverb (juce::AudioBuffer<float>&) noexcept {}
    void runFlavourReverb (juce::AudioBuffer<float>&) noexcept {}
    void runOutputStaging (juce::AudioBuffer<float>&) noexcept {}
    void runLimiter (juce::AudioBuffer<float>&) noexcept {}
    void runMeters (const juce::AudioBuffer<float>&) noexcept {}

    double fs = 44100.0;

    juce::dsp::StateVariableTPTFilter<float> antiPop;
    juce::dsp::NoiseGate<float> gate;
    juce::dsp::Compressor<float> glue;
    EqPass eq;
    TransientShaper shaper;
    std::unique_ptr<MultibandDynamics> multiband;
    std::unique_ptr<HitDetector> detector;
    DryScratch dryScratch;

    MacroSet blockMacros;
    ModuleFades fades;
    HitMorph morph;
    AutoGain outputAutoGain;
    float duck = 0.0f;
    double outputEnergy = 0.0;
};

} // namespace voxtram
