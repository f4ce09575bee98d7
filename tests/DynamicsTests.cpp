#include "EngineTestSupport.h"
#include "engine/chain/GainStaging.h"
#include "engine/chain/StageSettings.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/StereoGate.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/filters/StereoHighPass.h"
#include "engine/filters/ThreeBandSplit.h"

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
    // The limits start far outside any expected gain, so the first measured sample replaces both.
    // If settleSamples is not below samples, nothing is measured and 100 and -100 come back.
    float lowest = 100.0f, highest = -100.0f;

    for (int i = 0; i < samples; ++i)
    {
        // Only channel 0 is driven. The shaper keeps its state afterwards, so a test can go on
        // with it or read its final gain.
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

TEST (TransientShaper, ABlockOfBothSidesIsEachSideSampleBySample)
{
    // The block runs both sides in two lanes; each lane must give what one
    // side alone gives, bit for bit: through attacks and releases, a steady
    // level, near-silence (where the envelopes stop shaping), the shaper
    // switched off and on, and mono blocks, which leave the right side as it
    // was.
    constexpr double fs = 48000.0;
    TransientShaper block, single;

    for (auto* s : { &block, &single })
        s->prepare ({ fs, 512, 2 });

    juce::Random random (17);
    juce::AudioBuffer<float> buffer (2, 512);
    int differing = 0;

    for (int b = 0; b < 240; ++b)
    {
        const auto settings =
            transientShaperSettings (b % 60 < 45, 0.2f + 0.6f * (float) (b % 7) / 6.0f, 0.1f + 0.1f * (float) (b % 5));

        for (auto* s : { &block, &single })
            s->setSettings (settings);

        const int n = 1 + (b * 53) % 512;
        const int channels = b % 11 == 5 ? 1 : 2;
        buffer.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float level = b % 8 < 2 ? (c == 0 ? 0.8f : 0.3f) : (b % 8 < 6 ? 0.05f : 1.0e-7f);
                buffer.setSample (c, i, level * (random.nextFloat() - 0.5f + (i < 24 ? 1.0f : 0.0f)));
            }

        juce::AudioBuffer<float> expected (buffer);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                expected.setSample (c, i, single.processSample (c, expected.getSample (c, i)));

        block.process (buffer);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                differing += buffer.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;

        differing += block.gainDb (1) != single.gainDb (1) ? 1 : 0;
    }

    EXPECT_EQ (differing, 0);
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

namespace
{
// A band's gain with its compressor and limiter at rest: its own makeup and
// the limiter's fixed one, 7.5/4 dB above the limiter's threshold.
double restingBandGain (const MultibandDynamics& dyn, int b)
{
    return dyn.band (b).gain * std::pow (10.0, 7.5 / 40.0) * std::pow (10.0, -dyn.band (b).limiterThresholdDb / 20.0);
}
} // namespace

// A stepped sine sweep at -40 dBFS, far below every threshold, from 20 Hz to
// 20 kHz and at both crossovers: the level out over the level in is the
// bands' gains weighted by each band's share of the Linkwitz-Riley split
// (1 / (1 + W^4) below a corner, prewarped at it), mixed with unity by the
// mix, which lies between the smallest and the largest of those everywhere.
// The Butterworth pairs this stage split with before read 7 dB under the
// smallest gain at 160 Hz and 10 dB under it near 3 kHz; the input mixed in
// as it came, rather than the bands' own sum, would comb 4 dB down at the
// crossovers at the default mix.
TEST (MultibandDynamics, AtRestItIsTheBandGainsOverAFlatSplitWithNoNotch)
{
    struct Case
    {
        double rate;
        bool voiceMode;
        float mix;
    };
    const Case cases[] = { { 48000.0, false, 1.0f },
                           { 44100.0, true, 1.0f },
                           { 96000.0, false, 1.0f },
                           { 48000.0, false, 0.62f },
                           { 44100.0, true, 0.3f } };
    MultibandDynamics::Settings settings;
    settings.subAmount = 0.5f;
    settings.detailAmount = 0.4f;
    settings.airAmount = 0.7f;
    settings.limiterSpeed = 2;

    for (const auto& c : cases)
    {
        settings.voiceMode = c.voiceMode;
        settings.mix = c.mix;
        MultibandDynamics probe;
        probe.setSettings (settings);
        probe.prepare ({ c.rate, 512, 2 });
        probe.setSettings (settings);
        const double fl = probe.lowCrossoverHz(), fh = probe.highCrossoverHz();
        const auto mixed = [&c] (double gain)
        {
            return c.mix * gain + (1.0 - c.mix);
        };
        const double gains[3] = { restingBandGain (probe, 0), restingBandGain (probe, 1), restingBandGain (probe, 2) };
        const double lowest = mixed (std::min ({ gains[0], gains[1], gains[2] })),
                     highest = mixed (std::max ({ gains[0], gains[1], gains[2] }));
        ASSERT_GT (highest / lowest, 1.05) << "band gains apart, so that their weighting shows";

        std::vector<double> sweep { fl, fh };

        for (double hz = 20.0; hz <= 20000.0; hz *= std::pow (2.0, 1.0 / 6.0))
            sweep.push_back (hz);

        for (const double hz : sweep)
        {
            const auto lowShare = [&] (double corner)
            {
                const double w = std::tan (juce::MathConstants<double>::pi * hz / c.rate)
                                 / std::tan (juce::MathConstants<double>::pi * corner / c.rate);
                return 1.0 / (1.0 + std::pow (w, 4.0));
            };
            const double low = lowShare (fl), mid = (1.0 - low) * lowShare (fh), high = (1.0 - low) * (1.0 - lowShare (fh));
            const double expectedDb = 20.0 * std::log10 (mixed (gains[0] * low + gains[1] * mid + gains[2] * high));

            MultibandDynamics dyn;
            dyn.setSettings (settings);
            dyn.prepare ({ c.rate, 512, 2 });
            const int settle = (int) (0.05 * c.rate);
            const int measured = (int) std::max (0.1 * c.rate, 20.0 * c.rate / hz);
            const int blocks = (settle + measured) / 512 + 1;
            juce::AudioBuffer<float> buffer (2, 512);
            std::complex<double> in, out;

            for (int block = 0; block < blocks; ++block)
            {
                fillSine (buffer, c.rate, hz, 0.01f, block * 512);
                const auto before = buffer;
                dyn.setSettings (settings);
                dyn.process (buffer);

                for (int i = 0; i < 512; ++i)
                {
                    const int n = block * 512 + i - settle;

                    if (n < 0 || n >= measured)
                        continue;

                    const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (n + 0.5) / measured);
                    const auto turn = std::polar (w, -juce::MathConstants<double>::twoPi * hz * n / c.rate);
                    in += (double) before.getSample (0, i) * turn;
                    out += (double) buffer.getSample (0, i) * turn;
                }
            }

            const double gainDb = 20.0 * std::log10 (std::abs (out) / std::abs (in));
            const auto where = [&]
            {
                return std::to_string (hz) + " Hz at " + std::to_string ((int) c.rate) + (c.voiceMode ? ", voice" : ", beatbox")
                       + ", mix " + std::to_string (c.mix);
            };
            EXPECT_NEAR (gainDb, expectedDb, 0.02) << where();
            EXPECT_GT (gainDb, 20.0 * std::log10 (lowest) - 0.02) << "a notch, " << where();
            EXPECT_LT (gainDb, 20.0 * std::log10 (highest) + 0.02) << where();
        }
    }
}

// JUCE's compressor's arithmetic (its ballistics filter's peak follower and
// its gain) on what the high band's detector reads: sqrt (2 m), m the
// square of the sample through four one-pole low-passes at 2 kHz.
struct SmoothedDetectorCompressor
{
    double fs = 48000.0;
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f, attack = 0.0f, release = 0.0f, smoothing = 0.0f;
    float power[2][4] {}, level[2] {};

    void setUp (double rate, const MultibandDynamics::BandSettings& band)
    {
        fs = rate;
        threshold = juce::Decibels::decibelsToGain (band.thresholdDb, -200.0f);
        thresholdInverse = 1.0f / threshold;
        ratioInverse = 1.0f / band.ratio;
        const auto cte = [this] (float ms)
        {
            return (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / fs / ms);
        };
        attack = cte (band.attackMs);
        release = cte (band.releaseMs);
        smoothing = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 2000.0 / fs));
    }

    float process (int ch, float x)
    {
        float m = x * x;

        for (auto& p : power[ch])
            m = p = p + smoothing * (m - p);

        const float in = std::sqrt (m * 2.0f);
        const float envelope = in + (in > level[ch] ? attack : release) * (level[ch] - in);
        level[ch] = envelope;
        return (envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f)) * x;
    }
};

// The stage is its split's bands, each through JUCE's own compressor (the
// high band's reading the smoothed detector above) and limiter set as
// band() says, summed with the band gains and mixed with the
// bands' unprocessed sum: sample for sample, bit for bit, over loud stereo
// bursts (the sides apart) and a quiet floor, through attack, release, the
// brick wall, and a change of loudness, speed, mode and mix mid-way (the
// crossovers and every band's settings moved, the limiters' makeup gliding,
// the mix moving over that block sample by sample).
TEST (MultibandDynamics, SampleForSampleItsSplitThroughJucesCompressorsAndLimiters)
{
    constexpr double fs = 48000.0;
    constexpr int n = 256;
    const juce::dsp::ProcessSpec spec { fs, n, 2 };
    MultibandDynamics::Settings settings { 0.6f, 0.7f, 0.3f, 0.5f, 0.6f, 0.5f, 0.3f, false, true, 1, 0.62f };

    MultibandDynamics dyn;
    dyn.setSettings (settings);
    dyn.prepare (spec);
    dyn.setSettings (settings);

    ThreeBandSplit split;
    std::array<juce::dsp::Compressor<float>, 3> compressors;
    std::array<juce::dsp::Limiter<float>, 3> limiters;
    SmoothedDetectorCompressor highCompressor;

    // As the stage sets its bands up; prepared after, as the stage's are.
    const auto setUp = [&]
    {
        split.setSettings ({ dyn.lowCrossoverHz(), dyn.highCrossoverHz() });

        for (int b = 0; b < 3; ++b)
        {
            const auto& band = dyn.band (b);
            compressors[(size_t) b].setAttack (band.attackMs);
            compressors[(size_t) b].setRelease (band.releaseMs);
            compressors[(size_t) b].setRatio (band.ratio);
            compressors[(size_t) b].setThreshold (band.thresholdDb);
            limiters[(size_t) b].setThreshold (band.limiterThresholdDb);
            limiters[(size_t) b].setRelease (band.limiterReleaseMs);
        }

        highCompressor.setUp (fs, dyn.band (2));
    };
    setUp();
    split.prepare (spec);

    for (int b = 0; b < 3; ++b)
    {
        compressors[(size_t) b].prepare (spec);
        limiters[(size_t) b].prepare (spec);
    }

    juce::Random random (21);
    juce::AudioBuffer<float> ours (2, n), input (2, n);
    std::array<juce::AudioBuffer<float>, 3> bands { juce::AudioBuffer<float> (2, n), juce::AudioBuffer<float> (2, n),
                                                    juce::AudioBuffer<float> (2, n) };
    int differing = 0;
    float lastMix = settings.mix; // the mix moves over a block from the one before

    for (int block = 0; block < 300; ++block)
    {
        if (block == 150)
        {
            settings.loudAmount = 0.9f;
            settings.limiterSpeed = 2;
            settings.voiceMode = true;
            settings.mix = 1.0f;
            dyn.setSettings (settings);
            setUp();
        }

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, (random.nextFloat() - 0.5f) * (block % 10 < 3 ? (ch == 0 ? 4.0f : 2.5f) : 0.01f));

        ours.makeCopyOf (input);
        dyn.setSettings (settings);
        dyn.process (ours);

        split.process (input, bands[0], bands[1], bands[2]);
        juce::AudioBuffer<float> unprocessed (2, n);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                unprocessed.setSample (ch, i,
                                       bands[0].getSample (ch, i) + bands[1].getSample (ch, i) + bands[2].getSample (ch, i));

        for (int b = 0; b < 3; ++b)
        {
            juce::dsp::AudioBlock<float> audio (bands[(size_t) b]);
            juce::dsp::ProcessContextReplacing<float> context (audio);

            if (b < 2)
                compressors[(size_t) b].process (context);
            else
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        bands[2].setSample (ch, i, highCompressor.process (ch, bands[2].getSample (ch, i)));

            limiters[(size_t) b].process (context);
        }

        const float g0 = dyn.band (0).gain, g1 = dyn.band (1).gain, g2 = dyn.band (2).gain;
        const float mixStep = (settings.mix - lastMix) / (float) n;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                float expected =
                    g0 * bands[0].getSample (ch, i) + g1 * bands[1].getSample (ch, i) + g2 * bands[2].getSample (ch, i);
                const float mix = mixStep == 0.0f ? lastMix : lastMix + mixStep * (float) (i + 1);

                if (lastMix < 0.999f || settings.mix < 0.999f)
                    expected = mix * expected + (1.0f - mix) * unprocessed.getSample (ch, i);

                differing += ours.getSample (ch, i) != expected ? 1 : 0;
            }

        lastMix = settings.mix;
    }

    EXPECT_EQ (differing, 0);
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
    // The bracket comes to 1 + 0.005 - 0.0033 = 1.0017, so the expected gain is about 1.0418.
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

// A mono block is the left side of the same signal on both sides, bit for
// bit, mixed and not, the mix held and moving from block to block, through
// loud bursts and a quiet floor.
TEST (MultibandDynamics, AMonoBlockIsTheLeftOfIdenticalStereoBitForBit)
{
    for (const float mix : { 1.0f, 0.62f, -1.0f }) // below 0: moving
    {
        MultibandDynamics::Settings s { 0.6f, 0.7f, 0.3f, 0.5f, 0.6f, 0.5f, 0.3f, false, true, 1, mix };
        MultibandDynamics mono, stereo;

        for (auto* d : { &mono, &stereo })
        {
            d->setSettings (s);
            d->prepare ({ 48000.0, 128, 2 });
        }

        juce::Random random (9);
        juce::AudioBuffer<float> m (1, 128), st (2, 128);
        int differing = 0;

        for (int block = 0; block < 300; ++block)
        {
            fillNoise (st, random, block % 40 < 8 ? 0.7f : 0.02f);
            m.copyFrom (0, 0, st, 0, 0, 128);

            if (mix < 0.0f)
                s.mix = 0.2f + 0.8f * (float) (block % 7) / 6.0f;

            for (auto* d : { &mono, &stereo })
                d->setSettings (s);

            mono.process (m);
            stereo.process (st);

            for (int i = 0; i < 128; ++i)
                differing += m.getSample (0, i) != st.getSample (0, i) || st.getSample (1, i) != st.getSample (0, i) ? 1 : 0;
        }

        EXPECT_EQ (differing, 0) << "mix " << mix;
    }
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

TEST (StereoGate, SampleForSampleWhatJucesNoiseGateGives)
{
    // The chain's gate: JUCE's noise gate and this one over the same stereo
    // bursts, the sides at different levels so that one side opens while the
    // other stays shut, in blocks of odd sizes, the threshold moved mid-way,
    // and now and then a mono block, which must leave the right side's
    // envelopes where they were.
    constexpr double fs = 48000.0;
    juce::dsp::NoiseGate<float> theirs;
    StereoGate ours;

    theirs.prepare ({ fs, 512, 2 });
    ours.prepare ({ fs, 512, 2 });
    theirs.setAttack (1.0f), ours.setAttack (1.0f);
    theirs.setRelease (55.0f), ours.setRelease (55.0f);
    theirs.setRatio (8.0f), ours.setRatio (8.0f);
    theirs.setThreshold (-50.0f), ours.setThreshold (-50.0f);

    juce::Random random (31);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    int differing = 0, shut = 0;

    for (int block = 0; block < 400; ++block)
    {
        const int n = 1 + (block * 41) % 512;
        const bool mono = block % 9 == 4;
        const int channels = mono ? 1 : 2;
        a.setSize (channels, n, false, false, true);
        b.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float level = block % 6 < 2 ? (c == 0 ? 0.5f : 0.004f) : (c == 0 ? 0.002f : 0.0003f);
                a.setSample (c, i, level * (random.nextFloat() - 0.5f));
            }

        b.makeCopyOf (a, true);

        if (block == 200)
            theirs.setThreshold (-70.0f), ours.setThreshold (-70.0f);

        juce::dsp::AudioBlock<float> whole (a);
        theirs.process (juce::dsp::ProcessContextReplacing<float> (whole));
        ours.process (b.getWritePointer (0), mono ? nullptr : b.getWritePointer (1), n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                differing += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;
                shut += std::abs (b.getSample (c, i)) < 1.0e-6f ? 1 : 0;
            }
    }

    EXPECT_EQ (differing, 0);
    EXPECT_GT (shut, 10000); // the gate did shut: the power's path ran
}
