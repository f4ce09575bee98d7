#pragma once

// JUCE's noise gate (juce::dsp::NoiseGate) with the very same arithmetic, a
// frame at a time for both sides of a pair: the two sides' envelopes run in
// two lanes, and the power below the threshold is taken only on a side that
// is there.

#include "engine/maths/StereoPair.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace voxtram
{

class StereoGate
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
        update();
        reset();
    }

    void reset() noexcept { meanSquare = envelope = StereoPair::both (0.0f); }

    void setThreshold (float db) noexcept { thresholdDb = db, update(); }
    void setRatio (float r) noexcept { ratio = r, update(); }
    void setAttack (float ms) noexcept { attackMs = ms, update(); }
    void setRelease (float ms) noexcept { releaseMs = ms, update(); }

    // In place; without a right side, the left alone (the right's envelopes
    // left as they were).
    void process (float* left, float* right, int numSamples) noexcept
    {
        // Legend: meanSquare, the RMS follower's level (no attack, 50 ms
        // release); envelope, the gate's follower of its root.
        const auto squareRelease = StereoPair::both (rmsRelease), zero = StereoPair::both (0.0f);
        const auto attack = StereoPair::both (attackCte), release = StereoPair::both (releaseCte);
        const auto open = StereoPair::both (threshold);
        const auto before = StereoPair::of (meanSquare.right(), envelope.right());
        auto ms = meanSquare, env = envelope;

        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i], r = right != nullptr ? right[i] : l;
            const auto x = StereoPair::of (l, r);

            const auto square = x * x;
            ms = square + select (square > ms, zero, squareRelease) * (ms - square);
            const auto level = abs (sqrt (ms));
            env = level + select (level > env, attack, release) * (env - level);

            const int opened = (env > open).bits();
            float gains[2] = { 1.0f, 1.0f };

            if (opened != 3)
            {
                float levels[2];
                env.store (levels);

                for (int side = 0; side < (right != nullptr ? 2 : 1); ++side)
                    if ((opened & (1 << side)) == 0)
                        gains[side] = std::pow (levels[side] * thresholdInverse, exponent);
            }

            left[i] = gains[0] * l;

            if (right != nullptr)
                right[i] = gains[1] * r;
        }

        if (right == nullptr)
        {
            ms = StereoPair::of (ms.left(), before.left());
            env = StereoPair::of (env.left(), before.right());
        }

        meanSquare = ms;
        envelope = env;
    }

private:
    void update() noexcept
    {
        threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
        thresholdInverse = 1.0f / threshold;
        exponent = ratio - 1.0f;
        rmsRelease = coefficient (50.0f);
        attackCte = coefficient (attackMs);
        releaseCte = coefficient (releaseMs);
    }

    // As JUCE's ballistics filter limits it: no time, no smoothing.
    float coefficient (float ms) const noexcept { return ms < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / ms); }

    double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    float thresholdDb = -100.0f, ratio = 10.0f, attackMs = 1.0f, releaseMs = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 9.0f, rmsRelease = 0.0f, attackCte = 0.0f, releaseCte = 0.0f;
    StereoPair meanSquare = StereoPair::both (0.0f), envelope = StereoPair::both (0.0f);
};

} // namespace voxtram
