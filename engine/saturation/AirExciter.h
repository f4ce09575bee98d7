#pragma once

#include "engine/maths/StereoPairs.h"

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// The air exciter: the band above 9.8 kHz shaped as tanh (drive h) would
// shape it, band-limited, added in place. At 44.1 kHz and up every odd
// harmonic of that band lies above 20 kHz (above Nyquist at 44.1 and 48),
// so what a tanh leaves of it in the audible band is the band's own gain at
// its level (tanh's fundamental gain for a sine, from the band's envelope
// over 2 ms) and the third harmonic of what the band's slope lets through
// below 6 kHz (its cube, weighted as tanh weighs its third harmonic): no
// aliases, and the same sound at every rate. Its level follows the band's
// energy (26 ms), never falls below a small floor, and backs off while the
// de-harsh detector hears harshness.
class AirExciter
{
public:
    struct Settings
    {
        float amount = 0.0f;    // 0..0.3, scale of what is added
        float drive = 1.75f;    // tanh drive of the high band
        float unguarded = 0.0f; // the amount before the harshness guard
    };

    // The amount at a harshness envelope: the guard takes up to 45 % off.
    static float guardedAmount (float unguarded, float harshEnvelope) noexcept
    {
        return std::clamp (unguarded * std::clamp (1.0f - 2.4f * harshEnvelope, 0.55f, 1.0f), 0.0f, 0.3f);
    }

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block.
    void setSettings (const Settings& settings) noexcept { block = settings; }

    // At sample rates where the 9.8 kHz corner lies above Nyquist there is
    // no air band, and the exciter adds nothing.
    bool hasAirBand() const noexcept { return cornerHz > 0.0; }

    // harshTrace, when given, holds the EQ's harshness envelope at every
    // sample of the block: the guard then follows it sample by sample
    // rather than holding the settings' amount over the block.
    void process (juce::AudioBuffer<float>& buffer, const float* harshTrace = nullptr) noexcept;

    // The band's mean square over 26 ms.
    float energy (int channel) const noexcept { return channel == 0 ? means.lane<0>() : means.lane<1>(); }

private:
    // The shaping's two weights at the band's envelope and level, drive
    // included: linear, on the band (tanh's fundamental gain less the 0.94
    // taken away); cubic, on the part below 6 kHz.
    struct Weights
    {
        StereoPair linear = StereoPair::both (0.0f), cubic = StereoPair::both (0.0f);
    };
    static Weights weightsAt (StereoPair meanSquare, StereoPair levelSquare, float drive) noexcept;

    Settings block;
    StereoBiquad highPass; // 9.8 kHz, both sides
    // The 6 kHz elliptic's two sections side by side, the second a sample
    // behind the first: its input, the first's output, lies in `lower`.
    FourLaneBiquad lowPass;
    FourLanes lower = FourLanes::all (0.0f);
    // The band's mean square over 26 ms and over 2 ms, then each over 2 ms
    // more: the level, and the envelope the shaping reads.
    FourLanes means = FourLanes::all (0.0f), smoothed = FourLanes::all (0.0f);
    StereoPair lowEnergy = StereoPair::both (0.0f); // mean square of the part below 6 kHz, 2 ms
    // The weights move along a straight line over slices of this many
    // samples, to those at the envelope where the slice starts.
    static constexpr int slice = 32;
    Weights weights, target, weightSteps; // now, where the slice ends, the step a sample
    int sliceLeft = 0;                    // samples of the slice still to run
    double cornerHz = 9800.0;
    FourLanes meanCoefficients = FourLanes::all (0.0f); // 26 ms, 2 ms
    float fastCoefficient = 0.0f;                       // 2 ms
};

} // namespace voxtram
