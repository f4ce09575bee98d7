// The gated integrated loudness meter and the true-peak meter.

#include "EngineTestSupport.h"
#include "engine/meters/LoudnessMeter.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// A 1 kHz sine on both channels at the given levels (dBFS) for the given
// seconds, one after the other, through a fresh meter; the final reading.
float integratedLoudnessOf (double fs, std::initializer_list<std::pair<float, double>> programme, int channels = 2)
{
    IntegratedLoudnessMeter meter;
    meter.prepare ({ fs, 480, (juce::uint32) channels });
    std::atomic<float> reading { -70.0f };
    juce::AudioBuffer<float> block (channels, 480);
    juce::int64 position = 0;

    for (const auto& [levelDb, seconds] : programme)
    {
        const auto end = position + (juce::int64) (seconds * fs);

        for (; position < end; position += block.getNumSamples())
        {
            fillSine (block, fs, 1000.0, std::pow (10.0f, levelDb / 20.0f), position);
            meter.process (block, reading);
        }
    }

    return reading.load();
}
} // namespace

TEST (LoudnessMeter, StereoSineAtMinus23DbfsReadsMinus23Lufs)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        EXPECT_NEAR (integratedLoudnessOf (fs, { { -23.0f, 20.0 } }), -23.0f, 0.1f) << fs << " Hz";
}

TEST (LoudnessMeter, TheRelativeGateLeavesOutTheQuietParts)
{
    // -36 / -23 / -36 dBFS for 10 / 40 / 10 s: the quiet parts lie more than
    // 10 LU below the programme and do not count.
    EXPECT_NEAR (integratedLoudnessOf (48000.0, { { -36.0f, 10.0 }, { -23.0f, 40.0 }, { -36.0f, 10.0 } }), -23.0f, 0.1f);

    // Silence below the absolute gate does not pull the reading down either.
    EXPECT_NEAR (integratedLoudnessOf (48000.0, { { -23.0f, 20.0 }, { -120.0f, 20.0 } }), -23.0f, 0.1f);
    EXPECT_EQ (integratedLoudnessOf (48000.0, { { -120.0f, 5.0 } }), -70.0f);
}

TEST (LoudnessMeter, AMonoBlockReadsAsBothSidesAlike)
{
    EXPECT_NEAR (integratedLoudnessOf (48000.0, { { -23.0f, 5.0 } }, 1), integratedLoudnessOf (48000.0, { { -23.0f, 5.0 } }, 2),
                 1.0e-4f);
}

TEST (LoudnessMeter, AGatingBlockEndsEvery100msOnceTheFirst400msAreIn)
{
    constexpr double fs = 48000.0;
    IntegratedLoudnessMeter meter;
    meter.prepare ({ fs, 96, 2 });
    std::atomic<float> reading { 1.0f };    // no reading ever gives +1
    juce::AudioBuffer<float> block (2, 96); // 2 ms
    std::vector<int> updatedAtMs;
    float last = reading;

    for (int ms = 2; ms <= 1000; ms += 2)
    {
        // A slowly rising level, so that every new gating block changes the reading.
        fillSine (block, fs, 1000.0, 0.01f + 0.2f * (float) ms / 1000.0f, (juce::int64) (ms - 2) * 96 / 2);
        meter.process (block, reading);

        if (reading.load() != last)
            updatedAtMs.push_back (ms);

        last = reading.load();
    }

    EXPECT_EQ (updatedAtMs, (std::vector<int> { 400, 500, 600, 700, 800, 900, 1000 }));
}

TEST (TruePeakMeter, ReadsThePeakBetweenSamplesAndFallsAtMost04DbPerBlock)
{
    TruePeakMeter meter;
    meter.prepare ({ 48000.0, 256, 2 });
    std::atomic<float> reading { -90.0f };
    juce::AudioBuffer<float> block (2, 256);

    // A quarter-rate sine at 45 degrees: every sample at 0.707 of the peak.
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::halfPi * (b * 256 + i) + 0.7853981));

        meter.process (block, reading);
    }

    EXPECT_NEAR (block.getMagnitude (0, 0, 256), 0.5f * 0.70711f, 1.0e-4f);
    EXPECT_NEAR (reading.load(), -6.02f, 0.3f);

    // Then silence: the reading falls by 0.4 dB a block.
    float previous = reading.load();

    for (int b = 0; b < 30; ++b)
    {
        block.clear();
        meter.process (block, reading);
        const float now = reading.load();

        if (b > 2) // once the oversampling filters have rung out
        {
            EXPECT_NEAR (previous - now, 0.4f, 1.0e-3f);
        }

        EXPECT_LE (previous - now, 0.4f + 1.0e-4f);
        previous = now;
    }
}

TEST (Metering, CustomTargetPublishesTheResetReadings)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 200; ++block)
    {
        fillSine (buffer, 48000.0, 440.0, 0.5f, block * 512);
        p.processBlock (buffer, midi);
    }

    EXPECT_GT (p.measuredLufs.load(), -40.0f) << "YouTube -14 LUFS meters the output";
    EXPECT_GT (p.truePeakDb.load(), -20.0f);
    EXPECT_GT (p.shortTermLufs.load(), -40.0f);

    p.setParameterValue ("outputtarget", 0.0f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.measuredLufs.load(), -70.0f);
    EXPECT_EQ (p.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (p.truePeakDb.load(), -90.0f);
    EXPECT_EQ (p.targetLufs.load(), -14.0f);

    p.setParameterValue ("outputtarget", 4.0f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.targetLufs.load(), -23.0f);
}

TEST (Metering, ATruePeakDisplayTurnedOffChangesNoSample)
{
    // A tool without a display turns the true-peak reading off: the sound,
    // and the loudness reading the output trim follows, stay as they were.
    ZoreVizuroProcessor shown, hidden;
    shown.prepareToPlay (48000.0, 512);
    hidden.prepareToPlay (48000.0, 512);
    hidden.getEngine()->showTruePeak (false);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 200; ++block)
    {
        fillSine (a, 48000.0, 440.0, 0.5f, block * 512);
        b.makeCopyOf (a);
        shown.processBlock (a, midi);
        hidden.processBlock (b, midi);
        ASSERT_EQ (largestDifference (a, b), 0.0f) << "block " << block;
    }

    EXPECT_EQ (shown.measuredLufs.load(), hidden.measuredLufs.load());
    EXPECT_GT (shown.truePeakDb.load(), -20.0f);
    EXPECT_EQ (hidden.truePeakDb.load(), -90.0f);
}
