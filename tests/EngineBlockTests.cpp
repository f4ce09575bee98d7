// The chain at every block size, rate and layout a host may give it, and
// what preparation starts it from.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

// Runs whole processors on noise or sine blocks and judges the output by finiteness, by bounds, or
// by comparison with a second processor given the same input. Parameters are set before
// prepareToPlay, so preparation starts from them. Blocks are processed in place, so a reference
// input has to be copied before either processor runs. The comparisons demand a difference of
// exactly zero, so even a rounding difference between the two paths fails.
TEST (SignalChain, EveryBlockSizeAndSampleRateGivesFiniteBoundedOutput)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int sizes[] = { 1, 7, 64, 512, 8192 };

    for (const double fs : rates)
    {
        for (const int size : sizes)
        {
            ZoreVizuroProcessor p;
            p.setParameterValue ("cupped", 1.0f);
            p.setParameterValue ("fbfreq2", 18.0f);
            p.prepareToPlay (fs, size);

            // The fixed seed restarts the same noise sequence for each combination, so a failure
            // can be repeated.
            juce::Random random (1);
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            float peak = 0.0f;
            bool finite = true;
            // A quarter of a second, but at least four blocks: 48 kHz with 512 samples gives 12000
            // / 512 = 23, while 8 kHz with 8192 gives 2000 / 8192 = 0 and is raised to 4.
            const int blocks = std::max (4, (int) (0.25 * fs) / size);

            for (int block = 0; block < blocks; ++block)
            {
                fillNoise (buffer, random, 0.5f);
                p.processBlock (buffer, midi);

                for (int i = 0; i < size; ++i)
                {
                    // Tracked apart from the peak because std::max keeps its first argument when
                    // the second is NaN, so a NaN would leave the peak looking normal.
                    finite = finite && std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i));
                    peak = std::max (peak, buffer.getMagnitude (0, i, 1));
                }
            }

            EXPECT_TRUE (finite) << fs << " Hz, block " << size;
            // A loose limit, about 18 dB over full scale: it catches output that runs away, not
            // output that is merely loud.
            EXPECT_LT (peak, 8.0f) << fs << " Hz, block " << size;
        }
    }
}

TEST (SignalChain, BlockLargerThanAnnouncedIsProcessed)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 64);

    // One processor takes all the sizes without being prepared again, so growing past the
    // announced 64, shrinking and growing once more are all covered.
    for (const int size : { 64, 4096, 100, 8192, 1 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        fillSine (buffer, 48000.0, 440.0, 0.25f, 0);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 0, size)));
        // The meter has to cover the whole block: if it reported only a part of an oversized one,
        // it would miss a peak lying elsewhere.
        EXPECT_EQ (p.outputPeakLeft.load(), buffer.getMagnitude (0, 0, size));
    }
}

TEST (SignalChain, AWiderLayoutRunsWithTheFirstTwoChannelsAsTheStereoPair)
{
    // Channels past the second get the whole-channel gains and the ceiling;
    // the stereo stages (and the 4x oversamplers) work on the first two.
    ZoreVizuroProcessor wide, stereo;

    for (auto* p : { &wide, &stereo })
    {
        p->setParameterValue ("mixmode", 2.0f);
        p->setParameterValue ("outputgain", 12.0f);
        p->prepareToPlay (48000.0, 256);
    }

    juce::Random random (8);
    juce::AudioBuffer<float> w (4, 256), s (2, 256);
    juce::MidiBuffer midi;
    float worstPair = 0.0f, loudestExtra = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        // Noise at 2.0 goes well past full scale, so the extra channels can only stay within 1.0
        // if the ceiling acts on them.
        fillNoise (w, random, 2.0f);
        // Copied before the wide processor overwrites w, so both get the same first two channels.
        s.copyFrom (0, 0, w, 0, 0, 256);
        s.copyFrom (1, 0, w, 1, 0, 256);
        wide.processBlock (w, midi);
        stereo.processBlock (s, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                worstPair = std::max (worstPair, std::abs (w.getSample (c, i) - s.getSample (c, i)));

        for (int c = 2; c < 4; ++c)
        {
            EXPECT_TRUE (std::isfinite (w.getMagnitude (c, 0, 256)));
            loudestExtra = std::max (loudestExtra, w.getMagnitude (c, 0, 256));
        }
    }

    // Exact equality also shows that the loud extra channels do not influence the gains applied to
    // the first two.
    EXPECT_EQ (worstPair, 0.0f);
    EXPECT_LE (loudestExtra, 1.0f);
}

TEST (Preparation, ModuleFadesStartAtTheSwitchPositions)
{
    ZoreVizuroProcessor p;
    p.setParameterValue ("eqon", 0.0f);
    p.setParameterValue ("reverbon", 0.0f);
    p.prepareToPlay (48000.0, 256);

    const auto& fades = p.getEngine()->moduleFades();
    EXPECT_EQ (fades.eq, 0.0f);
    EXPECT_EQ (fades.reverb, 0.0f);
    EXPECT_EQ (fades.dynamics, 1.0f);
    EXPECT_EQ (fades.saturation, 1.0f);
    EXPECT_EQ (fades.width, 1.0f);

    runOneBlock (p);
    // A fade starting from 0 would still be on its way after one block: with a 20 ms time
    // constant, 256 samples (5.3 ms) would bring it only to about 0.23.
    EXPECT_EQ (fades.dynamics, 1.0f) << "no fade-in after preparation";
}

TEST (Preparation, ReleaseThenPrepareAgainProcessesAsAFreshEngine)
{
    ZoreVizuroProcessor used, fresh;

    for (auto* p : { &used, &fresh })
    {
        p->setParameterValue ("cupped", 1.0f);
        p->setParameterValue ("lookahead", 2.0f);
    }

    // The first run uses another rate and block size than the second, so anything kept from it
    // would be wrong for the new settings and show up in the comparison.
    used.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    juce::Random random (30);

    for (int block = 0; block < 50; ++block)
    {
        fillNoise (buffer, random, 0.5f);
        used.processBlock (buffer, midi);
    }

    const int latency = used.getLatencySamples();
    used.releaseResources();
    EXPECT_EQ (used.getLatencySamples(), latency) << "the latency is the plug-in's, prepared or not";
    EXPECT_EQ (used.detectedHitClass.load(), 0);

    used.prepareToPlay (48000.0, 128);
    fresh.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> a (2, 128), b (2, 128);
    float worst = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        // Four loud blocks in every twenty, about 11 ms out of 53 ms, make the level-dependent
        // stages both react and recover.
        fillNoise (a, random, block % 20 < 4 ? 0.6f : 0.02f);
        b.makeCopyOf (a);
        used.processBlock (a, midi);
        fresh.processBlock (b, midi);
        worst = std::max (worst, largestDifference (a, b));
    }

    EXPECT_EQ (worst, 0.0f) << "preparation leaves nothing of the earlier run";
}
