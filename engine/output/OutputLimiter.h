#pragma once

#include "engine/filters/Oversampler4x.h"
#include "engine/maths/StereoPair.h"
#include "engine/output/TruePeakLimiter.h"

namespace voxtram
{

// The output limiter: a tanh soft ceiling run at four times the sample rate,
// a band-limit of the top of the band (from 0.44 of the rate), then a
// look-ahead gain that holds the true peak within the ceiling, and a hard
// clip there that the gain leaves nothing to act on. Switched off, or below
// the full amount, the look-ahead holds the true peak at 0 dBFS instead,
// and nothing bends. Whatever the set-up, no sample leaves it beyond +/-1,
// and everything passes delayed by latencySamples().
class OutputLimiter
{
public:
    struct Ceiling
    {
        float c, t, k; // ceiling, threshold, knee (linear)
    };

    // On: c = 10^(ceilingDb/20) limited to 0.05..1, t = 0.78 c; off: c = 1 (and no bend).
    static Ceiling ceilingFor (bool limiterOn, float ceilingDb) noexcept;

    // |x| up to t passes; above it the excess bends into the knee, never past c.
    static float softCeiling (float x, const Ceiling& ceiling) noexcept;

    struct Settings
    {
        bool limiterOn = true;
        float ceilingDb = -1.0f; // the effective ceiling
        float amount = 1.0f;     // limpct
    };

    // The band-limit's sections at this rate, as JUCE's IIR filters take them.
    static juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>> bandLimitDesign (double sampleRate);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept { settings = s; }
    bool isReady() const noexcept { return oversampler.isReady(); }

    // The oversampling filters' delay at low frequencies and the look-ahead.
    double latencySamples() const { return Oversampler4x::delaySamples() + truePeak.latencySamples(); }

    // Below an amount of 0.999 part of the unlimited signal is mixed back in
    // (inside the oversampled loop, so both parts line up in time); the
    // result's true peak is then held at 0 dBFS. The true peak is held at
    // the ceiling at the full amount only.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    void limitBand (juce::AudioBuffer<float>& buffer) noexcept;

    Oversampler4x oversampler;
    std::array<StereoBiquad, 3> bandLimit; // the elliptic low-pass's sections, both channels at once
    int bandLimitSections = 0;
    TruePeakLimiter truePeak;
    Settings settings;
};

} // namespace voxtram
