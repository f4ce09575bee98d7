#pragma once

#include "engine/maths/StereoPair.h"

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// A stereo pair split into three bands by two fourth-order Linkwitz-Riley
// crossovers: low below the lower corner, mid between the corners, high above
// the upper one. Each crossover is two Butterworth sections of the
// trapezoidal state-variable filter (the filter and the two states
// juce::dsp::LinkwitzRileyFilter keeps, to within float rounding), its high
// band the first section's all-pass less its low band. The low band runs
// through the upper crossover's all-pass too, so the three bands share one
// phase and add up to an all-pass: their sum has the input's magnitude at
// every frequency, and each band's share of it is |low| + |mid| + |high| = 1.
class ThreeBandSplit
{
public:
    struct Settings
    {
        float lowHz = 160.0f, highHz = 2900.0f; // the crossovers, lower first

        bool operator== (const Settings& o) const noexcept { return lowHz == o.lowHz && highHz == o.highHz; }
    };

    struct Bands
    {
        StereoPair low, mid, high;
    };

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;

    // Designs the crossovers (and may come before prepare, which keeps it).
    void setSettings (const Settings& settings) noexcept;

    // One frame, both sides.
    Bands process (StereoPair x) noexcept
    {
        // The lower crossover: its low band, and the rest above it (the
        // section's all-pass less the low band).
        const auto first = lower.run (x, s1, s2);
        const auto low = lower.runLowPass (first.lowPass, s3, s4);
        const auto rest = first.allPass - low;

        // The upper crossover's first section over the rest and its all-pass
        // over the low band share their coefficients: one pass of four lanes.
        const auto third = upper.run (FourLanes::of (rest.left(), rest.right(), low.left(), low.right()), s5, s6);
        const auto restLow = StereoPair::of (third.lowPass.lane<0>(), third.lowPass.lane<1>());
        const auto mid = upper.runLowPass (restLow, s7, s8);

        return { StereoPair::of (third.allPass.lane<2>(), third.allPass.lane<3>()), mid,
                 StereoPair::of (third.allPass.lane<0>(), third.allPass.lane<1>()) - mid };
    }

    // After a block: states that have decayed below the normal range set to
    // zero, as JUCE's filters leave them.
    void snapToZero() noexcept;

    // A block: each side of the input (one or two channels) split into the
    // same channel of the three band buffers, which hold at least as many
    // channels and samples.
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low, juce::AudioBuffer<float>& mid,
                  juce::AudioBuffer<float>& high) noexcept;

    const Settings& settings() const noexcept { return applied; }

private:
    using FourLanes = Lanes<4>;

    // One Butterworth section's outputs for a frame.
    template <int N>
    struct Outputs
    {
        Lanes<N> lowPass, allPass;
    };

    // One crossover's coefficients, shared by its sections: the trapezoidal
    // state-variable filter (g the prewarped corner, k = sqrt 2) written so
    // that a section's input reaches its low-pass through three operations
    // rather than seven: the split runs a frame's sections one after another,
    // and the shorter that path, the sooner the next frames can begin.
    struct Crossover
    {
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, twoK = 0.0f;

        void design (double hz, double sampleRate) noexcept;

        // The section's band- and low-pass; its states moved on.
        template <int N>
        void step (Lanes<N> x, Lanes<N>& s1, Lanes<N>& s2, Lanes<N>& band, Lanes<N>& low) const noexcept
        {
            const auto v3 = x - s2;
            band = Lanes<N>::all (a1) * s1 + Lanes<N>::all (a2) * v3;
            low = s2 + Lanes<N>::all (a2) * s1 + Lanes<N>::all (a3) * v3;
            s1 = band + band - s1;
            s2 = low + low - s2;
        }

        template <int N>
        Outputs<N> run (Lanes<N> x, Lanes<N>& s1, Lanes<N>& s2) const noexcept
        {
            Lanes<N> band, low;
            step (x, s1, s2, band, low);
            return { low, x - Lanes<N>::all (twoK) * band }; // the all-pass: low - k band + high
        }

        // A section whose all-pass is not used.
        template <int N>
        Lanes<N> runLowPass (Lanes<N> x, Lanes<N>& s1, Lanes<N>& s2) const noexcept
        {
            Lanes<N> band, low;
            step (x, s1, s2, band, low);
            return low;
        }
    };

    double sampleRate = 44100.0;
    Settings applied;
    Crossover lower, upper;
    // The lower crossover's two sections; the upper one's first section
    // (lanes 0 and 1) beside the low band's all-pass (lanes 2 and 3); its
    // second section.
    StereoPair s1 {}, s2 {}, s3 {}, s4 {}, s7 {}, s8 {};
    FourLanes s5 {}, s6 {};
};

} // namespace voxtram
