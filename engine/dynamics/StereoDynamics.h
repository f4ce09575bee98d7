#pragma once

// JUCE's peak compressor and two-stage limiter (juce::dsp::Compressor and
// juce::dsp::Limiter) with the very same arithmetic, a frame at a time for
// both sides of a pair, so that a stage can run them inside one pass over
// its block instead of one pass per channel and per stage.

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

} // namespace voxtram
