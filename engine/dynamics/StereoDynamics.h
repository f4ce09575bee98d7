#pragma once

// JUCE's peak compressor and two-stage limiter (juce::dsp::Compressor and
// juce::dsp::Limiter) with the very same arithmetic, a frame at a time for
// both sides of a pair, so that a stage can run them inside one pass over
// its block instead of one pass per channel and per stage.

#include "engine/maths/Lanes.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace voxtram
{

// A peak follower (attack and release as JUCE's ballistics filter sets them)
// and a gain of (envelope / threshold)^(1/ratio - 1) above the threshold.
class StereoCompressor
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
        update();
        reset();
    }

    void reset() noexcept { level[0] = level[1] = 0.0f; }

    void setThreshold (float db) noexcept { thresholdDb = db, update(); }
    void setRatio (float r) noexcept { ratio = r, update(); }
    void setAttack (float ms) noexcept { attackMs = ms, update(); }
    void setRelease (float ms) noexcept { releaseMs = ms, update(); }

    // What the per-sample arithmetic reads: the gain above the threshold is
    // (envelope * thresholdInverse)^exponent.
    struct Coefficients
    {
        float threshold, thresholdInverse, exponent, attack, release;
    };

    Coefficients coefficients() const noexcept
    {
        return { threshold, thresholdInverse, ratioInverse - 1.0f, attackCte, releaseCte };
    }

    float process (int side, float x) noexcept
    {
        const float in = std::abs (x);
        const float cte = in > level[side] ? attackCte : releaseCte;
        const float envelope = in + cte * (level[side] - in);
        level[side] = envelope;
        const float gain = envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f);
        return gain * x;
    }

private:
    void update() noexcept
    {
        threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
        thresholdInverse = 1.0f / threshold;
        ratioInverse = 1.0f / ratio;
        attackCte = coefficient (attackMs);
        releaseCte = coefficient (releaseMs);
    }

    float coefficient (float ms) const noexcept { return ms < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / ms); }

    double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    float thresholdDb = 0.0f, ratio = 1.0f, attackMs = 1.0f, releaseMs = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f, attackCte = 0.0f, releaseCte = 0.0f;
    float level[2] {};
};

// A gentle compressor (-10 dB, 4:1), a brick-wall one at the threshold, a
// makeup gain gliding over a millisecond to each new setting, and a clip at
// full scale.
class StereoLimiter
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        rate = spec.sampleRate;
        gentle.prepare (spec);
        brickWall.prepare (spec);
        update();
        reset();
    }

    void reset() noexcept
    {
        gentle.reset();
        brickWall.reset();
        makeup.reset (rate, 0.001);
    }

    void setThreshold (float db) noexcept { thresholdDb = db, update(); }
    void setRelease (float ms) noexcept { releaseMs = ms, update(); }

    const StereoCompressor& gentleStage() const noexcept { return gentle; }
    const StereoCompressor& brickWallStage() const noexcept { return brickWall; }
    float nextMakeup() noexcept { return makeup.getNextValue(); }

    // One frame, both sides, in place.
    void process (float& left, float& right) noexcept
    {
        const float gain = makeup.getNextValue();
        left = juce::jlimit (-1.0f, 1.0f, brickWall.process (0, gentle.process (0, left)) * gain);
        right = juce::jlimit (-1.0f, 1.0f, brickWall.process (1, gentle.process (1, right)) * gain);
    }

private:
    void update() noexcept
    {
        gentle.setThreshold (-10.0f);
        gentle.setRatio (4.0f);
        gentle.setAttack (2.0f);
        gentle.setRelease (200.0f);
        brickWall.setThreshold (thresholdDb);
        brickWall.setRatio (1000.0f);
        brickWall.setAttack (0.001f);
        brickWall.setRelease (releaseMs);

        const auto ratioInverse = (float) (1.0 / 4.0);
        auto gain = (float) std::pow (10.0, 10.0 * (1.0 - ratioInverse) / 40.0);
        gain *= juce::Decibels::decibelsToGain (-thresholdDb, -100.0f);
        makeup.setTargetValue (gain);
    }

    double rate = 44100.0;
    float thresholdDb = -10.0f, releaseMs = 100.0f;
    StereoCompressor gentle, brickWall;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> makeup;
};

// StereoCompressor's arithmetic on N lanes at once, each lane a compressor
// of its own (its own settings and envelope): the same bits, lane by lane,
// as StereoCompressor::process. The power is taken, one lane at a time, only
// where an envelope has reached its threshold.
//
// With a smoothed detector, what the envelope follows is not |x| but
// sqrt (2 m), m the square of x through four one-pole low-passes: a sine's
// peak, as |x| reads it, but without |x|'s corners. |x| at the sample rate
// folds its harmonics (4f, 6f, ... about the rate), and a tone near the top
// of the band beats with them: the envelope, and so the gain, swings at the
// difference, a few tens of Hz, and the tone's sidebands land on its
// harmonics folded (-36 dBc at 11 kHz at 44.1 kHz). x squared holds only 2f,
// which the low-passes take down before the follower sees it.
template <int N>
class CompressorLanes
{
public:
    void reset() noexcept
    {
        level = Lanes<N>::all (0.0f);

        for (auto& p : power)
            p = Lanes<N>::all (0.0f);
    }

    // The smoothed detector with its low-passes at cornerHz (at or below 0:
    // |x|, StereoCompressor's own).
    void setDetectorSmoothing (double sampleRate, double cornerHz) noexcept
    {
        smoothing =
            cornerHz > 0.0 ? (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * cornerHz / sampleRate)) : 0.0f;
    }

    // Once a block: the smoothed detector's states, decaying in silence,
    // go to zero before they turn denormal.
    void snapToZero() noexcept
    {
        const auto floor = Lanes<N>::all (1.0e-30f), zero = Lanes<N>::all (0.0f);

        for (auto& p : power)
            p = select (p > floor, p, zero);
    }

    // Lane `lane` takes the settings `compressor` has now.
    void setLane (int lane, const StereoCompressor& compressor) noexcept
    {
        const auto c = compressor.coefficients();
        threshold[lane] = c.threshold;
        thresholdInverse[lane] = c.thresholdInverse;
        exponent[lane] = c.exponent;
        attack[lane] = c.attack;
        release[lane] = c.release;
    }

    Lanes<N> process (Lanes<N> x) noexcept
    {
        const auto in = smoothing > 0.0f ? smoothedMagnitude (x) : abs (x);
        const auto cte = select (in > level, Lanes<N>::load (attack), Lanes<N>::load (release));
        const auto envelope = in + cte * (level - in);
        level = envelope;
        const int below = (envelope < Lanes<N>::load (threshold)).bits();

        if (below == (1 << N) - 1)
            return x;

        alignas (16) float gain[(size_t) N];
        envelope.store (gain);

        for (int i = 0; i < N; ++i)
            gain[i] = (below & (1 << i)) != 0 ? 1.0f : std::pow (gain[i] * thresholdInverse[i], exponent[i]);

        return Lanes<N>::load (gain) * x;
    }

private:
    Lanes<N> smoothedMagnitude (Lanes<N> x) noexcept
    {
        const auto b = Lanes<N>::all (smoothing);
        auto m = x * x;

        for (auto& p : power)
            m = p = p + b * (m - p);

        return sqrt (m * Lanes<N>::all (2.0f));
    }

    float smoothing = 0.0f;
    Lanes<N> power[4] { Lanes<N>::all (0.0f), Lanes<N>::all (0.0f), Lanes<N>::all (0.0f), Lanes<N>::all (0.0f) };
    alignas (16) float threshold[(size_t) N] {},
        thresholdInverse[(size_t) N] {}, exponent[(size_t) N] {}, attack[(size_t) N] {}, release[(size_t) N] {};
    Lanes<N> level = Lanes<N>::all (0.0f);
};

} // namespace voxtram
