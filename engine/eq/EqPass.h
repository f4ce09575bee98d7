#pragma once

#include "engine/eq/ToneFilterBank.h"
#include "engine/maths/StereoPair.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace voxtram
{

// The per-sample EQ pass: cupped-mic correction, tone chain, anti-feedback
// notches, de-harsh and the IIR 3-band EQ (or, in pure wildcard mode, the
// reduced wildcard tone path), blended against the input by the EQ amount.
class EqPass
{
public:
    // What the filters are designed from: the tone chain's sections, the
    // wildcard path's air corner, the 3-band EQ and the anti-feedback notches.
    struct Targets
    {
        float hpfHz = 0.0f, mudDb = 0.0f, presenceHz = 1000.0f, presenceQ = 0.78f, presenceDb = 0.0f, airHz = 8000.0f,
              airDb = 0.0f;
        float airAmount = 0.0f; // 0..1, moves the wildcard air shelf's corner
        float eqLowDb = 0.0f, eqMidDb = 0.0f, eqHighDb = 0.0f;
        std::array<float, 3> notchHz {}; // 0 for a notch that is off
        float notchQ = 14.0f, notchDepthDb = -6.5f;

        bool operator== (const Targets& o) const noexcept;
    };

    struct Settings
    {
        Targets targets;
        bool wildcardPure = false;
        bool linearPhaseActive = false; // the FIR path replaces tone chain and 3-band EQ
        bool voiceMode = false;
        float smartAmount = 0.0f;
        float eqAmount = 1.0f;
    };

    EqPass();

    // Allocates the working copies for blocks of up to maximumBlockSize.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block: aims every filter at the block's targets (designing
    // only when they moved) and keeps the block's switches and amounts.
    void setSettings (const Settings& settings) noexcept;

    // Once per block: the cupped level follows the switch with a time
    // constant of 5.12 s, alike in time at any block.
    void updateCuppedLevel (bool cupped, int numSamples) noexcept;

    // Sum over the block of (L^2 + R^2)/2 (R = L for a mono block), in double precision.
    static double blockEnergy (const juce::AudioBuffer<float>& buffer) noexcept;

    // Filters the block in place (channel 0 only for a mono buffer).
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The harshness level as the de-harsh gain follows it (smoothed).
    float harshEnvelope() const noexcept { return harshSmoothed.back().right(); }

    // The harshness level, smoothed as the de-harsh gain is, at each of the
    // last block's numSamples samples, or nullptr where that block did not
    // follow it.
    const float* harshTrace (int numSamples) const noexcept
    {
        return harshTraceLength == numSamples ? work.getReadPointer (harshTraceChannel) : nullptr;
    }
    float cuppedLevel() const noexcept { return cupped; }
    ToneFilterBank* toneBank() noexcept { return bank.get(); }

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // One band of JUCE's design, filtered with JUCE's arithmetic on both
    // channels at once.
    struct StereoBand
    {
        Coefficients::Ptr coefficients; // as designed, normalised
        StereoBiquad filter;
    };
    using BandChain = std::array<StereoBand*, 3>;

    // Three bands in series over a block, each sample through all three
    // before the next: the bands' recursions overlap.
    static void filterThrough (const BandChain& bands, float* left, float* right, int numSamples) noexcept;

    void processStandard (float* left, float* right, int numSamples) noexcept;
    void processWildcard (float* left, float* right, int numSamples) noexcept;
    void deHarsh (float* left, float* right, int numSamples, float smartAmount) noexcept;

    // Working copies: dry left and right, scratch left and right, and the
    // right channel of a mono block, and the harshness envelope's trace.
    enum WorkChannel
    {
        dryLeft,
        dryRight,
        scratchLeft,
        scratchRight,
        monoRight,
        harshTraceChannel,
        numWorkChannels
    };

    double sampleRate = 44100.0;
    std::unique_ptr<ToneFilterBank> bank;
    StereoBand lowShelf, midPeak, highShelf;        // IIR 3-band EQ
    StereoBand wildHighPass, wildPresence, wildAir; // wildcard tone path
    juce::AudioBuffer<float> work;
    float cupped = 0.0f, harshEnv = 0.0f;
    Settings block;            // this block's settings; the filters were last designed from its targets ...
    bool targetsValid = false; // ... at the present rate
    int harshTraceLength = 0;

    float harshSmoothing = 0.0f; // the one-pole share a sample of the smoothers below
    // The de-harsh gain (left lane) and the harshness level (right lane)
    // through two one-pole smoothers in series.
    std::array<StereoPair, 2> harshSmoothed {};
};

} // namespace voxtram
