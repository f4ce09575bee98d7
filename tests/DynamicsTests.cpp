#include "EngineTestSupport.h"
#include "engine/chain/GainStaging.h"
#include "engine/chain/StageSettings.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/filters/StereoHighPass.h"

#include <gtest/gtest.h>

#include <complex>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Runs a shaper over a signal made by `signal(i)`; returns the lowest and
// highest gain it applied after `settleSamples`.
template <typename Signal>
std::pair<float, float> shaperGainRange (TransientShaper& shaper, Signal&& signal, int samples, int settleSamples)
{
    float lowest = 100.0f, highest = -100.0f;

    for (int i = 0; i < samples; ++i)
    {
        shaper.processSample (0, signal (i));

        if (i >= settleSamples)
        {
            lowest = std::min (lowest, shaper.gainDb (0));
            highest = std::max (highest, shaper.gainDb (0));
        }
    }

    return { lowest, highest };
}
} // namespace

TEST (NoiseGate, ThresholdRunsFromMinus80AtTheBottomToMinus26AtTheTop)
{
    struct Case
    {
        float gate;
        float levelDb;
        bool passes;
    }; // levelDb: sine peak
    const Case cases[] = {
        { 1.0f, -22.0f, true },
        { 1.0f, -30.0f, false },
        { 0.0015f, -74.0f, true },
        { 0.0015f, -86.0f, false }, // gate amount just above 0.01: about -79.5 dB
    };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p, open;

        for (auto* proc : { &p, &open })
            setIdentityChain (*proc);

        p.setParameterValue ("gateknobon", 1.0f);
        p.setParameterValue ("gate", c.gate);
        ASSERT_GT (shapeMacros (
                       [&]
                       {
            EngineParameters e;
            e.gate = c.gate;
            return e;
        }())
                       .gateAmount,
                   0.01f);

        const float amplitude = juce::Decibels::decibelsToGain (c.levelDb); // the gate follows the peak level
        const float gated = sineGainDb (p, 48000.0, 1000.0, amplitude) - sineGainDb (open, 48000.0, 1000.0, amplitude);

        if (c.passes)
            EXPECT_NEAR (gated, 0.0f, 0.5f) << "gate " << c.gate << " at " << c.levelDb << " dB";
        else
            EXPECT_LT (gated, -20.0f) << "gate " << c.gate << " at " << c.levelDb << " dB";
    }
}

TEST (TransientShaper, GainStaysWithinPlus5Point8AndMinus4Point8Decibels)
{
    constexpr double fs = 48000.0;
    juce::Random random (6);

    for (int trial = 0; trial < 12; ++trial)
    {
        TransientShaper shaper;
        shaper.prepare ({ fs, 512, 2 });
        shaper.setSettings (transientShaperSettings (true, random.nextFloat(), random.nextFloat()));
        const int burst = 200 + random.nextInt (4000), gap = 200 + random.nextInt (20000);

        const auto [lowest, highest] = shaperGainRange (
            shaper,
            [&] (int i)
            {
            return (i % (burst + gap)) < burst ? std::sin (i * 0.01f) * 0.8f : 0.0f;
            },
            (int) fs * 2, 0);

        EXPECT_LE (highest, TransientShaper::maxBoostDb + 1.0e-4f);
        EXPECT_GE (lowest, TransientShaper::maxCutDb - 1.0e-4f);
    }

    // Full attack after silence reaches the top of the range.
    TransientShaper shaper;
    shaper.prepare ({ fs, 512, 2 });
    shaper.setSettings (transientShaperSettings (true, 1.0f, 1.0f));
    const auto [lowest, highest] = shaperGainRange (
        shaper,
        [] (int i)
        {
        return i < 48000 ? 0.0f : std::sin (i * 0.02f) * 0.8f;
        },
        48000 + 4800, 0);
    EXPECT_GT (highest, 5.5f);
    EXPECT_GE (lowest, 0.0f);
}

TEST (TransientShaper, SteadyToneLowersTheGainByTheSustainDepth)
{
    constexpr double fs = 48000.0;
    const std::pair<float, float> settings[] = { { 1.0f, 0.0f }, { 0.38f, 0.66f }, { 0.0f, 0.2f }, { 0.7f, 0.9f } };

    for (const auto& [attack, sustain] : settings)
    {
        TransientShaper shaper;
        shaper.prepare ({ fs, 512, 2 });
        shaper.setSettings (transientShaperSettings (true, attack, sustain));
        // A constant level below 160 Hz: the fast and slow envelopes meet.
        const auto [lowest, highest] = shaperGainRange (
            shaper,
            [] (int)
            {
            return 0.5f;
            },
            (int) fs * 3, (int) fs * 2);

        const float a = macroTaper (std::pow (logTaper (attack), 0.54f));
        const float s = std::pow (logTaper (sustain), 0.72f);
        const float expected = -6.4f * (1.0f - s) * (0.22f + 0.48f * a);
        EXPECT_NEAR (lowest, expected, 0.01f) << attack << ", " << sustain;
        EXPECT_NEAR (highest, expected, 0.01f) << attack << ", " << sustain;
    }
}

TEST (TransientShaper, InactiveShaperGlidesBackToUnityWithA14msSmoother)
{
    constexpr double fs = 48000.0;
    TransientShaper shaper;
    shaper.prepare ({ fs, 512, 2 });
    shaper.setSettings (transientShaperSettings (true, 0.0f, 0.0f));
    shaperGainRange (
        shaper,
        [] (int)
        {
        return 0.5f;
        },
        (int) fs, 0);
    const float start = shaper.gainDb (0);
    ASSERT_LT (start, -1.0f);

    shaper.setSettings (transientShaperSettings (true, 0.0f, 1.0f)); // attack 0, sustain 1: nothing to shape
    EXPECT_FALSE (shaper.isActive());
    const int samples = (int) (0.014 * fs);
    shaperGainRange (
        shaper,
        [] (int)
        {
        return 0.5f;
        },
        samples, 0);

    EXPECT_NEAR (shaper.gainDb (0) / start, std::exp (-1.0f), 0.01f);
}

TEST (MultibandDynamics, SettingsFollowLoudnessVenueSpeedAndVoice)
{
    MultibandDynamics dyn;
    dyn.prepare ({ 48000.0, 256, 2 });

    MultibandDynamics::Settings s;
    s.beastAmount = 0.5f;
    s.limiterSpeed = 0;
    dyn.setSettings (s);
    const float o = 1.1f * 0.5f;
    EXPECT_FLOAT_EQ (dyn.band (0).ratio, 1.34f + 0.38f * o) << "loudness 0";
    EXPECT_FLOAT_EQ (dyn.band (0).thresholdDb, -24.0f);
    EXPECT_FLOAT_EQ (dyn.band (0).releaseMs, 156.0f) << "Home";
    const float punch[3] = { dyn.band (0).limiterThresholdDb, dyn.band (1).limiterThresholdDb, dyn.band (2).limiterThresholdDb };

    s.limiterSpeed = 2;
    s.stage = true;
    s.voiceMode = true;
    s.loudAmount = s.smartAmount = s.detailAmount = 1.0f;
    dyn.setSettings (s);

    for (int b = 0; b < 3; ++b)
        EXPECT_FLOAT_EQ (dyn.band (b).limiterThresholdDb, punch[b] - 1.8f) << "Clamp against Punch, band " << b;

    EXPECT_FLOAT_EQ (dyn.band (0).releaseMs, 128.0f) << "Stage";
    EXPECT_FLOAT_EQ (dyn.band (2).ratio, 5.4f) << "ratios are limited";
    EXPECT_EQ (dyn.lowCrossoverHz(), 180.0f);
    EXPECT_EQ (dyn.highCrossoverHz(), 3200.0f);
}

TEST (MultibandDynamics, QuietSignalIsTheCrossoverSumWithBandAndLimiterGains)
{
    // Far below every threshold the compressors leave the bands alone; the
    // limiters add their fixed makeup of 7.5/4 dB plus their threshold.
    constexpr double fs = 48000.0;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    MultibandDynamics::Settings settings;
    settings.subAmount = 0.5f;
    settings.detailAmount = 0.4f;
    settings.airAmount = 0.7f;
    settings.limiterSpeed = 2;

    for (const double hz : { 60.0, 1000.0, 9000.0 })
    {
        MultibandDynamics dyn;
        dyn.prepare ({ fs, 512, 2 });
        dyn.setSettings (settings);

        const auto response = [hz] (const Coefficients::Ptr& c)
        {
            const auto* k = c->coefficients.begin(); // b0 b1 b2 a1 a2, normalised
            const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / fs);
            return ((double) k[0] + (double) k[1] * z + (double) k[2] * z * z)
                   / (1.0 + (double) k[3] * z + (double) k[4] * z * z);
        };
        const auto lowLp = response (Coefficients::makeLowPass (fs, 160.0f, 0.707f));
        const auto lowHp = response (Coefficients::makeHighPass (fs, 160.0f, 0.707f));
        const auto highLp = response (Coefficients::makeLowPass (fs, 2900.0f, 0.707f));
        const auto highHp = response (Coefficients::makeHighPass (fs, 2900.0f, 0.707f));
        const auto bandGain = [&dyn] (int b)
        {
            return dyn.band (b).gain * std::pow (10.0, 7.5 / 40.0) * std::pow (10.0, -dyn.band (b).limiterThresholdDb / 20.0);
        };
        const double expectedDb =
            20.0 * std::log10 (std::abs (bandGain (0) * lowLp + bandGain (1) * lowHp * highLp + bandGain (2) * lowHp * highHp));

        juce::AudioBuffer<float> buffer (2, 512);
        double in = 0.0, out = 0.0;

        for (int block = 0; block < 200; ++block)
        {
            fillSine (buffer, fs, hz, 0.001f, block * 512);
            const double before = buffer.getRMSLevel (0, 0, 512);
            dyn.process (buffer);

            if (block >= 100)
            {
                in += before * before;
                out += (double) buffer.getRMSLevel (0, 0, 512) * buffer.getRMSLevel (0, 0, 512);
            }
        }

        EXPECT_NEAR (10.0 * std::log10 (out / in), expectedDb, 0.05) << hz << " Hz";
    }
}

TEST (GainStaging, MakeupIsTheBodyGainWithKnobsOffAndScalesWithItsAmount)
{
    EngineParameters p;
    MacroSet off;

    EXPECT_FLOAT_EQ (makeupGain (p, off), 1.02f * 1.02f);

    p.makeupPct = 0.0f;
    EXPECT_EQ (makeupGain (p, off), 1.0f);

    p.makeupPct = 1.0f;
    p.voiceMode = true;
    p.popFilter = true;
    p.mic = 1; // makeup 0.1
    EXPECT_FLOAT_EQ (makeupGain (p, off), 1.04f * (1.0f + 0.05f * 0.1f - 0.22f * 0.015f));
}

TEST (GainStaging, AutoGainIsBoundedAndIgnoresSmallDifferences)
{
    constexpr double fs = 48000.0;
    constexpr int n = 480;
    struct Case
    {
        float differenceDb;
        float expectedDb;
    };
    const Case cases[] = {
        { 20.0f, 3.0f }, { -20.0f, -4.0f }, { 0.9f, 0.0f }, { -0.9f, 0.0f }, { 3.0f, 1.1f }, { -5.0f, -1.8f }
    };

    for (const auto& c : cases)
    {
        AutoGain gain;
        gain.prepare ({ fs, (juce::uint32) n, 2 });
        const double outRms = 0.1, inRms = outRms * std::pow (10.0, c.differenceDb / 20.0);
        float applied = 1.0f;

        for (int block = 0; block < 2000; ++block)
            applied = gain.update (true, inRms * inRms * n, outRms * outRms * n, n);

        EXPECT_NEAR (juce::Decibels::gainToDecibels (applied), c.expectedDb, 0.05f) << c.differenceDb << " dB apart";
    }
}

TEST (GainStaging, DisengagedAutoGainDriftsToUnityWithoutActing)
{
    AutoGain gain;
    gain.prepare ({ 48000.0, 480, 2 });

    for (int block = 0; block < 500; ++block)
        gain.update (true, 1.0 * 480, 0.01 * 480, 480);

    ASSERT_GT (gain.currentGain(), 1.3f);

    for (int block = 0; block < 1000; ++block)
        EXPECT_EQ (gain.update (false, 1.0 * 480, 0.01 * 480, 480), 1.0f);

    EXPECT_NEAR (gain.currentGain(), 1.0f, 1.0e-3f);
}

// The split and the dynamics are designed again only when their settings
// change, and always after the rate does: prepared at 48 kHz, then at 96 kHz
// with the very same settings, the stage sounds as one prepared at 96 kHz
// alone.
TEST (MultibandDynamics, SameSettingsAtANewRateAreDesignedForThatRate)
{
    MultibandDynamics::Settings s;
    s.loudAmount = 0.6f;
    s.smackAmount = 0.3f;

    // Each set up before it is prepared, as the engine does (the fresh one
    // first prepared to learn its rate).
    MultibandDynamics moved, fresh;
    moved.setSettings (s);
    moved.prepare ({ 48000.0, 256, 2 });
    moved.setSettings (s);
    moved.prepare ({ 96000.0, 256, 2 });
    fresh.prepare ({ 96000.0, 256, 2 });
    fresh.setSettings (s);
    fresh.prepare ({ 96000.0, 256, 2 });

    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    float worst = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        fillSine (a, 96000.0, 2900.0, 0.5f, block * 256);
        b.makeCopyOf (a);

        for (auto* stage : { &moved, &fresh })
        {
            stage->setSettings (s);
            stage->process (stage == &moved ? a : b);
        }

        for (int i = 0; i < 256; ++i)
            worst = std::max (worst, std::abs (a.getSample (0, i) - b.getSample (0, i)));
    }

    EXPECT_EQ (worst, 0.0f);
}

// The multiband's compressors and limiters are JUCE's, frame by frame for a
// pair: the same samples, bit for bit, through attack, release, the brick
// wall and a threshold moved mid-way (the makeup gain's glide).
TEST (StereoDynamics, SampleForSampleWhatJucesCompressorAndLimiterGive)
{
    constexpr double fs = 48000.0;
    const juce::dsp::ProcessSpec spec { fs, 256, 2 };

    juce::dsp::Compressor<float> compressor;
    juce::dsp::Limiter<float> limiter;
    StereoCompressor stereoCompressor;
    StereoLimiter stereoLimiter;

    compressor.setAttack (16.0f), stereoCompressor.setAttack (16.0f);
    compressor.setRelease (110.0f), stereoCompressor.setRelease (110.0f);
    compressor.setRatio (3.1f), stereoCompressor.setRatio (3.1f);
    compressor.setThreshold (-20.0f), stereoCompressor.setThreshold (-20.0f);
    limiter.setThreshold (-1.8f), stereoLimiter.setThreshold (-1.8f);
    limiter.setRelease (50.0f), stereoLimiter.setRelease (50.0f);
    compressor.prepare (spec), stereoCompressor.prepare (spec);
    limiter.prepare (spec), stereoLimiter.prepare (spec);

    juce::Random random (12);
    juce::AudioBuffer<float> juce (2, 256), ours (2, 256);
    int differing = 0;

    for (int block = 0; block < 200; ++block)
    {
        if (block == 90)
        {
            limiter.setThreshold (-4.0f), stereoLimiter.setThreshold (-4.0f);
            compressor.setRatio (5.0f), stereoCompressor.setRatio (5.0f);
        }

        // Bursts up to +6 dBFS over a quiet floor, the sides different.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 2; ++c)
                juce.setSample (c, i, (random.nextFloat() - 0.5f) * (block % 10 < 3 ? (c == 0 ? 4.0f : 2.5f) : 0.01f));

        ours.makeCopyOf (juce);
        juce::dsp::AudioBlock<float> audio (juce);
        juce::dsp::ProcessContextReplacing<float> context (audio);
        compressor.process (context);
        limiter.process (context);

        float* left = ours.getWritePointer (0);
        float* right = ours.getWritePointer (1);

        for (int i = 0; i < 256; ++i)
        {
            left[i] = stereoCompressor.process (0, left[i]);
            right[i] = stereoCompressor.process (1, right[i]);
            stereoLimiter.process (left[i], right[i]);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                differing += juce.getSample (c, i) != ours.getSample (c, i) ? 1 : 0;
    }

    EXPECT_EQ (differing, 0);
}

TEST (StereoHighPass, SampleForSampleWhatJucesStateVariableHighPassGives)
{
    // The anti-pop filter: JUCE's TPT high-pass and this one over the same
    // stereo noise with plosive-like thumps, in blocks of odd sizes, the
    // corner moved mid-way, and a tail near silence (where a snap of the
    // states to zero, which the build leaves out, would show).
    constexpr double fs = 48000.0;
    juce::dsp::StateVariableTPTFilter<float> theirs;
    theirs.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    theirs.setResonance (1.0f / std::sqrt (2.0f));
    theirs.prepare ({ fs, 512, 2 });
    theirs.setCutoffFrequency (35.0f);
    StereoHighPass ours;
    ours.setResonance (1.0f / std::sqrt (2.0f));
    ours.prepare ({ fs, 512, 2 });
    ours.setCutoffFrequency (35.0f);

    juce::Random random (12);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    int differing = 0;

    for (int block = 0; block < 600; ++block)
    {
        const int n = 1 + (block * 37) % 512;
        const float level = block < 500 ? 0.5f : 1.0e-9f;
        a.setSize (2, n, false, false, true);
        b.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                a.setSample (c, i, level * (random.nextFloat() - 0.5f + (i < 40 && block % 7 == 0 ? 2.0f : 0.0f)));

        b.makeCopyOf (a, true);

        if (block == 300)
        {
            theirs.setCutoffFrequency (110.0f);
            ours.setCutoffFrequency (110.0f);
        }

        juce::dsp::AudioBlock<float> whole (a);
        theirs.process (juce::dsp::ProcessContextReplacing<float> (whole));
        ours.process (b.getWritePointer (0), b.getWritePointer (1), n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                differing += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;
    }

    EXPECT_EQ (differing, 0);
}
