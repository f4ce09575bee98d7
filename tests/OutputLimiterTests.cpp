// Output staging, speaker simulation and the limiter with its safety ceiling.

#include "EngineTestSupport.h"
#include "ReferenceTruePeak.h"
#include "TestSupport.h"
#include "engine/maths/DspMath.h"
#include "engine/output/OutputLimiter.h"
#include "engine/output/OutputStage.h"
#include "engine/output/TruePeakLimiter.h"
#include "tools/render/OutputMeter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
constexpr double fs = 48000.0;

struct HostileSignal
{
    const char* name;
    std::function<float (int)> sample;
    // How far past the ceiling eight times oversampling may read it: a
    // tenth of a dB, but where most of the energy at the peak lies above 20
    // kHz, which a 12-sample interpolator cannot resolve (the standard's
    // reads it lower still).
    double eightTimesMarginDb = 0.1;
};

// The true peak of a signal as BS.1770-4's interpolator reads it (four
// times oversampled, 48 taps), in dB: what the renderer's summary reports.
float truePeakDbOf (const std::vector<float>& x, double rate = fs)
{
    render::OutputMeter meter (rate, 1);
    juce::AudioBuffer<float> buffer (1, (int) x.size());
    buffer.copyFrom (0, 0, x.data(), (int) x.size());
    meter.add (buffer, buffer.getNumSamples());
    return (float) meter.finish().truePeakDb;
}

const HostileSignal hostileSignals[] = {
    { "full-scale square", [] (int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
    { "impulse train", [] (int i) { return i % 100 == 0 ? 1.0f : 0.0f; } },
    { "inter-sample-peak sine", [] (int i) { return (float) std::sin (juce::MathConstants<double>::halfPi * i + 0.785398); } },
    { "DC", [] (int) { return 1.0f; } },
    // Clipped full-band noise: the band-limit before the limiter and its finer
    // reading hold it at the ceiling eight times oversampled, as everything else.
    { "+20 dBFS noise", [] (int i) { return 10.0f * (float) ((((unsigned) i * 1103515245u + 12345u) >> 8) & 0xffff) / 32768.0f - 10.0f; } },
};
} // namespace

TEST (OutputLimiter, HoldsEveryHostileSignalWithinTheCeiling)
{
    struct SetUp
    {
        bool limiterOn;
        float limPct;
    };
    const SetUp setUps[] = { { true, 1.0f }, { false, 1.0f }, { true, 0.5f }, { true, 0.0f } };

    for (const auto& setUp : setUps)
    {
        for (const auto& signal : hostileSignals)
        {
            ZoreVizuroProcessor p;
            p.setParameterValue ("limiteron", setUp.limiterOn ? 1.0f : 0.0f);
            p.setParameterValue ("limpct", setUp.limPct);
            p.setParameterValue ("mixmode", 2.0f);
            p.setParameterValue ("outputgain", 6.0f);
            p.prepareToPlay (fs, 256);

            // YouTube -14 LUFS (ceiling offset -1 dB) with the -1 dB default ceiling.
            const float ceiling = setUp.limiterOn && setUp.limPct >= 0.999f ? dbToGain (-1.0f) : 1.0f;
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            float peak = 0.0f;
            std::vector<float> left;

            for (int block = 0; block < 200; ++block)
            {
                for (int i = 0; i < 256; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, signal.sample (block * 256 + i));

                p.processBlock (buffer, midi);
                peak = std::max ({ peak, buffer.getMagnitude (0, 0, 256), buffer.getMagnitude (1, 0, 256) });
                left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
            }

            const auto name = std::string (signal.name) + ", limiter " + (setUp.limiterOn ? "on" : "off") + " at "
                              + std::to_string (setUp.limPct);
            EXPECT_LE (peak, ceiling) << name;

            // At the full amount the ceiling holds between the samples too:
            // as the standard's interpolator reads it, and within 0.1 dB as
            // eight times oversampling does.
            if (setUp.limiterOn && setUp.limPct >= 0.999f)
            {
                EXPECT_LE (truePeakDbOf (left), gainToDb (ceiling) + 0.01f) << name;
                EXPECT_LE (truePeakDb8x (left), gainToDb (ceiling) + signal.eightTimesMarginDb) << name;
            }
        }
    }
}

TEST (OutputLimiter, RealBeatboxPushedIntoItHoldsTheCeilingAsTheStandardAndEightTimesOversamplingReadIt)
{
    // Dense, limited material is where a lenient interpolator under-reads:
    // two real takes at the defaults (the limiter on at 100 %, -1 dB), the
    // input raised by 0, 12 and 18 dB.
    for (const char* take : { "afr-freestyle.flac", "tmo-freestyle-snares.flac" })
    {
        const auto recording = readBeatboxFixture (take);
        ASSERT_FALSE (recording.samples.empty()) << take;

        for (const float gainDb : { 0.0f, 12.0f, 18.0f })
        {
            ZoreVizuroProcessor p;
            p.setParameterValue ("inputgain", gainDb);
            p.prepareToPlay (recording.rate, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            std::vector<float> sides[2];

            for (size_t start = 0; start < recording.samples.size(); start += 512)
            {
                const int n = (int) std::min<size_t> (512, recording.samples.size() - start);
                buffer.setSize (2, n, false, false, true);

                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, recording.samples.data() + start, n);

                p.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    sides[c].insert (sides[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
            }

            const auto what = std::string (take) + " +" + std::to_string ((int) gainDb) + " dB";

            for (const auto& side : sides)
            {
                EXPECT_LE (truePeakDbOf (side, recording.rate), -1.0f + 0.01f) << what;
                EXPECT_LE (truePeakDb8x (side), -1.0 + 0.1) << what;
            }
        }
    }
}

TEST (OutputLimiter, HoldsTheCeilingBetweenTheSamplesNearTheTopOfTheBand)
{
    // A low tone under a loud one near the top of the band, pushed 6 dB past
    // the ceiling: where a short interpolator reads the peaks between the
    // samples up to 2 dB low (the standard's 48 taps at 0.44 of the rate),
    // eight times oversampling reads them over the ceiling unless the
    // look-ahead reads them right. Above 0.45 of the rate the band-limit
    // takes the tone away (a whine at 0.47 of the rate, 20 dB down at least).
    struct Case
    {
        double rate, topShare;
        bool removed;
    };
    const Case cases[] = { { 48000.0, 0.40, false },
                           { 48000.0, 0.44, false },
                           { 44100.0, 0.44, false },
                           { 44100.0, 0.47, true },
                           { 48000.0, 0.47, true } };

    for (const auto& c : cases)
    {
        const auto what = std::to_string (c.topShare) + " of " + std::to_string ((int) c.rate);
        OutputLimiter limiter;
        limiter.prepare ({ c.rate, 256, 2 });
        limiter.setSettings ({ true, -1.0f, 1.0f });
        juce::AudioBuffer<float> block (2, 256);
        std::vector<float> in, out;
        const double top = c.topShare * c.rate, pi = juce::MathConstants<double>::pi;

        for (int b = 0; b < 300; ++b)
        {
            for (int i = 0; i < 256; ++i)
            {
                const double t = (b * 256 + i) / c.rate;
                const auto x = (float) (1.2 * std::sin (2.0 * pi * top * t + 0.3) + 0.8 * std::sin (2.0 * pi * 180.0 * t));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
                in.push_back (x);
            }

            limiter.process (block);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
        }

        std::vector<float> settled (out.begin() + (long) c.rate / 2, out.end());

        for (size_t i = 0; i < 256; ++i)
        {
            const auto w = (float) (0.5 - 0.5 * std::cos (pi * (double) i / 256.0));
            settled[i] *= w;
            settled[settled.size() - 1 - i] *= w;
        }

        EXPECT_LE (truePeakDb8x (settled), -1.0 + 0.1) << what;
        EXPECT_LE (truePeakDbOf (settled, c.rate), -1.0f + 0.01f) << what;

        if (c.removed)
        {
            // The tone's share of the output against the input's: its
            // amplitude by least squares over the settled stretch.
            const auto amplitudeOf = [&] (const std::vector<float>& y, size_t from)
            {
                double cs = 0.0, sn = 0.0;

                for (size_t i = from; i < from + 20000; ++i)
                {
                    const double phase = 2.0 * pi * top * (double) i / c.rate;
                    cs += y[i] * std::cos (phase);
                    sn += y[i] * std::sin (phase);
                }

                return 2.0 * std::sqrt (cs * cs + sn * sn) / 20000.0;
            };

            EXPECT_LT (20.0 * std::log10 (amplitudeOf (out, (size_t) c.rate) / amplitudeOf (in, (size_t) c.rate)), -20.0) << what;
        }
    }
}

TEST (OutputLimiter, SwitchedOffItPassesEverythingUpToFullScale)
{
    const auto ceiling = OutputLimiter::ceilingFor (false, -6.0f);
    EXPECT_EQ (ceiling.c, 1.0f);
    EXPECT_EQ (ceiling.t, 1.0f) << "nothing bends below full scale";

    for (const float x : { 0.0f, 0.3f, -0.7f, 0.94f, -0.99f, 1.0f })
        EXPECT_EQ (OutputLimiter::softCeiling (x, ceiling), x);

    EXPECT_LE (OutputLimiter::softCeiling (50.0f, ceiling), 1.0f);

    // A 0.9 sine passes at its level; a sine pushed 3 dB past full scale
    // comes out at full scale by one steady gain (a clip, or a gain riding
    // the tone, would put aliases and sidebands around it): the peak of each
    // stretch of it the same within a thousandth of a dB, at a quarter of
    // the rate too, where a short interpolator's reading moves most with the
    // tone's phase against the samples.
    struct Case
    {
        double rate, hz;
        float amplitude;
    };
    const Case cases[] = {
        { 48000.0, 1000.0, 0.9f }, { 44100.0, 10998.6, 1.41f }, { 48000.0, 15000.0, 1.41f }, { 44100.0, 3000.0, 1.41f }
    };

    for (const auto& c : cases)
    {
        OutputLimiter limiter;
        limiter.prepare ({ c.rate, 256, 2 });
        limiter.setSettings ({ false, 0.0f, 1.0f });
        juce::AudioBuffer<float> a (2, 256);
        std::vector<float> out;

        for (int block = 0; block < 400; ++block)
        {
            fillSine (a, c.rate, c.hz, c.amplitude, block * 256);
            limiter.process (a);
            out.insert (out.end(), a.getReadPointer (1), a.getReadPointer (1) + 256);
        }

        const std::vector<float> settled (out.begin() + (long) c.rate / 2, out.end());
        const auto what = std::to_string (c.hz) + " Hz at " + std::to_string (c.rate);
        float lowest = 2.0f, highest = 0.0f;

        for (size_t start = 0; start + 1000 <= settled.size(); start += 1000)
        {
            const float peak = juce::FloatVectorOperations::findMaximum (settled.data() + start, 1000);
            lowest = std::min (lowest, peak);
            highest = std::max (highest, peak);
        }

        EXPECT_LE (highest, 1.0f) << what;
        EXPECT_LT (gainToDb (highest) - gainToDb (lowest), 0.001f) << what;
        // Between the samples too (faded in and out, so that the cut ends
        // ring nothing into the reading).
        auto faded = settled;

        for (size_t i = 0; i < 256; ++i)
        {
            const auto w = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double) i / 256.0));
            faded[i] *= w;
            faded[faded.size() - 1 - i] *= w;
        }

        EXPECT_LE (truePeakDb8x (faded), 0.0) << what;

        if (c.amplitude < 1.0f)
            EXPECT_NEAR (gainToDb (highest), gainToDb (c.amplitude), 0.05f) << what;
    }
}

TEST (OutputLimiter, ItsBlendWithTheUnlimitedSignalDoesNotComb)
{
    for (const double hz : { 200.0, 2000.0, 7000.0, 12000.0, 16000.0 })
    {
        OutputLimiter limiter;
        limiter.prepare ({ fs, 256, 2 });
        limiter.setSettings ({ true, -1.0f, 0.5f });
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        double inEnergy = 0.0, outEnergy = 0.0;

        for (int block = 0; block < 100; ++block)
        {
            fillSine (in, fs, hz, 0.1f, block * 256);
            out.makeCopyOf (in);
            limiter.process (out);

            for (int i = 0; i < 256 && block >= 20; ++i)
            {
                inEnergy += (double) in.getSample (0, i) * in.getSample (0, i);
                outEnergy += (double) out.getSample (0, i) * out.getSample (0, i);
            }
        }

        EXPECT_NEAR (10.0 * std::log10 (outEnergy / inEnergy), 0.0, 0.05) << hz << " Hz";
    }
}

TEST (OutputStage, TrimFollowsTheTargetAndOnlyPullsDown)
{
    // "Live PA" (-12 LUFS) measuring -8 LUFS: -1.0 + max(-6, 0.35 x -4) = -2.4 dB.
    EXPECT_FLOAT_EQ (OutputStage::trimTargetDb (1, -8.0f), -2.4f);
    EXPECT_FLOAT_EQ (OutputStage::trimTargetDb (1, -30.0f), -1.0f) << "a quiet programme is not raised";
    EXPECT_FLOAT_EQ (OutputStage::trimTargetDb (4, 0.0f), -8.5f - 6.0f) << "at most 6 dB below the base";

    for (const float measured : { -70.0f, -14.0f, 0.0f })
        EXPECT_EQ (OutputStage::trimTargetDb (0, measured), 0.0f) << "Custom never trims";
}

TEST (OutputStage, TheTrimFollowsTheLoudnessStepsWithoutCorners)
{
    // The integrated loudness is measured again every 100 ms, so the trim's
    // target moves in steps. A trim that turned at each step would ride a
    // steady tone with sidebands 10 Hz apart (-74 dBc, one lag of 128 ms);
    // through two lags its slope changes by a small part of the step from
    // one 10 ms block to the next.
    OutputStage output;
    output.prepare ({ fs, 480, 2 });
    output.jumpTrimTo (OutputStage::trimTargetDb (2, -70.0f));
    juce::AudioBuffer<float> ones (2, 480);
    std::vector<double> gainsDb;

    for (int block = 0; block < 300; ++block)
    {
        // YouTube -14 LUFS; the programme measures 2 dB louder every 100 ms.
        const float measured = -16.0f + 2.0f * (float) std::min (block / 10, 6);
        output.setSettings ({ 2, -1.0f, true, 0, 0.0f, measured });

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 480);

        output.stage (ones);
        gainsDb.push_back (gainToDb (ones.getSample (0, 479)));
    }

    const double step = 0.35 * 2.0; // each loudness step moves the target by 0.7 dB
    double corner = 0.0;

    for (size_t k = 1; k + 1 < gainsDb.size(); ++k)
        corner = std::max (corner, std::abs (gainsDb[k + 1] - 2.0 * gainsDb[k] + gainsDb[k - 1]));

    EXPECT_LT (corner, 0.005 * step);
    EXPECT_NEAR (gainsDb.back(), OutputStage::trimTargetDb (2, -4.0f), 0.05) << "it lands on the target";
}

TEST (OutputStage, AUserCeilingBelowTheTargetsLowersThePreGainAndTheCeiling)
{
    // -6 dB with "YouTube -14 LUFS" (ceiling offset -1): effective ceiling -6,
    // pre-gain -5 dB, limiter ceiling 10^(-6/20) with its threshold at 0.78 of it.
    OutputStage output;
    output.prepare ({ fs, 64, 2 });
    juce::AudioBuffer<float> ones (2, 64);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 64);

    output.setSettings ({ 2, -6.0f, true, 0, 0.0f, -70.0f });
    const float e = output.stage (ones);
    EXPECT_FLOAT_EQ (e, -6.0f);

    // Gliding from 0 toward the -2.2 dB base through two lags of 0.25 s.
    const float share = shareOver (64, 0.25, fs);
    const float trimAfterOneBlock = share * share * -2.2f;
    EXPECT_NEAR (gainToDb (ones.getSample (0, 0)), -5.0f + trimAfterOneBlock, 1.0e-4f);

    const auto l = OutputLimiter::ceilingFor (true, e);
    EXPECT_FLOAT_EQ (l.c, dbToGain (-6.0f));
    EXPECT_FLOAT_EQ (l.t, 0.78f * dbToGain (-6.0f));

    // Switched off, the limiter takes no pre-gain.
    OutputStage off;
    off.prepare ({ fs, 64, 2 });
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 64);
    off.setSettings ({ 0, -6.0f, false, 2, 0.0f, -70.0f });
    off.stage (ones);
    EXPECT_NEAR (gainToDb (ones.getSample (0, 0)), -6.0f, 1.0e-4f) << "the -6 dB pad alone";
}

TEST (OutputStage, SmallRoomLowPassesFortyFourPercentAt5kHz)
{
    const auto gainDb = [] (double hz)
    {
        OutputStage output;
        output.prepare ({ fs, 256, 2 });
        OutputStage::Settings smallRoom;
        smallRoom.speaker = 2;
        output.setSettings (smallRoom);
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        double inEnergy = 0.0, outEnergy = 0.0;

        for (int block = 0; block < 100; ++block)
        {
            fillSine (in, fs, hz, 0.3f, block * 256);
            out.makeCopyOf (in);
            output.speaker (out);

            for (int i = 0; i < 256 && block >= 20; ++i)
            {
                inEnergy += (double) in.getSample (0, i) * in.getSample (0, i);
                outEnergy += (double) out.getSample (0, i) * out.getSample (0, i);
            }
        }

        return 10.0 * std::log10 (outEnergy / inEnergy);
    };

    EXPECT_NEAR (gainDb (50.0), 0.15, 0.01);
    // At its corner the low-pass is 3 dB down at -45 degrees: |0.56 + 0.44 (1 - j)/2| = 0.8105.
    EXPECT_NEAR (gainDb (5000.0), 0.15 + 20.0 * std::log10 (0.81049), 0.01);
}

TEST (TruePeakLimiter, BelowTheCeilingItIsAWholeSampleDelayAndReturnsToOneAfterAPeak)
{
    // Quiet noise, a burst far past the ceiling, quiet noise again: before
    // the burst and a few seconds after it, the output is the input
    // latencySamples() later, bit for bit; at any block size.
    for (const int blockSize : { 1, 64, 500 })
    {
        TruePeakLimiter limiter;
        limiter.prepare ({ fs, (juce::uint32) blockSize, 1 });
        limiter.setSettings ({ 0.891f });
        const int delay = limiter.latencySamples();
        juce::Random random (4);
        std::vector<float> in, out;
        juce::AudioBuffer<float> block (1, blockSize);
        const int total = (int) (4.0 * fs);

        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const bool burst = start + i >= 24000 && start + i < 26400;
                block.setSample (0, i, (random.nextFloat() - 0.5f) * (burst ? 4.0f : 0.6f));
                in.push_back (block.getSample (0, i));
            }

            limiter.process (block);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        int before = 0, after = 0;

        for (int t = delay; t < 24000 - delay; ++t)
            before += out[(size_t) t] != in[(size_t) (t - delay)] ? 1 : 0;

        for (int t = (int) (3.0 * fs); t < total; ++t)
            after += out[(size_t) t] != in[(size_t) (t - delay)] ? 1 : 0;

        EXPECT_EQ (before, 0) << "block " << blockSize;
        EXPECT_EQ (after, 0) << "block " << blockSize;

        // The burst itself: held at the ceiling between the samples.
        const std::vector<float> burst (out.begin() + 24000 + delay - 100, out.begin() + 26400 + delay + 100);
        EXPECT_LE (truePeakDbOf (burst), gainToDb (0.891f) + 0.05f) << "block " << blockSize;
    }
}
