// The audio thread must not allocate: every allocation on the thread a test
// counts on (CountingAllocator.h) fails it.

#include "CountingAllocator.h"
#include "EngineTestSupport.h"
#include "TortureSetUps.h"
#include "core/parameters/ParameterIds.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// The MIDI buffer a host hands over, with room reserved for a block's
// notes as JUCE's VST3 and LV2 wrappers reserve it (2048 and 8192 bytes).
struct HostMidiBuffer : juce::MidiBuffer
{
    HostMidiBuffer() { ensureSize (2048); }
};
} // namespace

using namespace voxtram;
using namespace voxtram::test;

TEST (RealtimeSafety, CountingAllocatorSeesAllocations)
{
    allocations = 0;
    {
        CountedScope scope;
        auto* p = new std::vector<int> (100);
        delete p;
    }
    EXPECT_GE (allocations.load(), 2);
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingWhileEveryParameterMoves)
{
    constexpr int maxBlock = 512;
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, maxBlock);

    juce::Random random (12);
    juce::AudioBuffer<float> stereo (2, maxBlock), mono (1, maxBlock);
    HostMidiBuffer midi;
    const auto& table = parameterTable();
    long worst = 0;

    for (int block = 0; block < 3000; ++block)
    {
        // Move a handful of parameters between blocks, as automation would
        // (outside the counted region: notifying the host may allocate).
        for (int k = 0; k < 6; ++k)
        {
            const auto& spec = table[(size_t) random.nextInt (numParameters)];

            if (juce::String (spec.id) != "bypass" || random.nextInt (10) == 0)
                p.apvts.getParameter (spec.id)->setValueNotifyingHost (random.nextFloat());
        }

        auto& buffer = block % 7 == 0 ? mono : stereo;
        const int n = 1 + random.nextInt (maxBlock);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (block % 50 < 10 ? 0.9f : 0.05f));

        // Ten blocks in forty the host bypasses the plug-in: its crossfade
        // out of the chain runs the chain too.
        const bool hostBypassed = block % 40 >= 30;
        allocations = 0;
        {
            CountedScope scope;

            if (hostBypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
        }
        worst = std::max (worst, allocations.load());
    }

    EXPECT_EQ (worst, 0);
}

// A VST3 or LV2 host hands the plug-in its parameter moves on the audio
// thread, just before the block: the moves and what they set going (the
// venue moves the loudness) allocate nothing there either.
TEST (RealtimeSafety, AHostMovingParametersOnTheAudioThreadAllocatesNothing)
{
    constexpr int maxBlock = 256;
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, maxBlock);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    HostMidiBuffer midi;
    std::vector<juce::RangedAudioParameter*> moved;

    for (const auto* id : { ids::venue, ids::eqhigh, ids::mixmode, ids::outputtarget, ids::inputgain })
        moved.push_back (p.apvts.getParameter (id));

    long worst = 0;

    for (int block = 0; block < 200; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < maxBlock; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (i + block * maxBlock)));

        allocations = 0;
        {
            CountedScope scope;

            for (auto* parameter : moved)
                parameter->setValueNotifyingHost ((float) ((block / 3) % 2));

            p.processBlock (buffer, midi);
        }
        worst = std::max (worst, allocations.load());
    }

    EXPECT_EQ (worst, 0);
}

TEST (RealtimeSafety, HeaviestChainWithReverbsAndAssistantsRunningAllocatesNothing)
{
    // Every module at its heaviest, both reverbs up, metering and a speaker
    // on, CALIBRATE and ANALYZE started again and again so that runs start,
    // finish and post their parameter writes inside counted blocks.
    constexpr int maxBlock = 512;
    ZoreVizuroProcessor p;
    const std::pair<const char*, float> heaviest[] = {
        { "mixmode", 2.0f },  { "cupped", 1.0f },  { "fbfreq1", 6.0f }, { "fbfreq2", 10.0f },        { "fbfreq3", 15.0f },
        { "live", 1.0f },     { "flavour", 1.0f }, { "speaker", 1.0f }, { "transientattack", 0.9f }, { "gate", 0.4f },
        { "autogain", 1.0f }, { "dynpct", 0.3f },  { "limpct", 0.6f },  { "satpct", 0.7f },          { "widpct", 0.8f },
    };

    for (const auto& [id, value] : heaviest)
        p.setParameterValue (id, value);

    p.prepareToPlay (8000.0, maxBlock); // a low rate finishes runs sooner

    juce::Random random (5);
    juce::AudioBuffer<float> stereo (2, maxBlock), mono (1, maxBlock);
    HostMidiBuffer midi;
    long worst = 0;
    int finishedRuns = 0;

    for (int block = 0; block < 1500; ++block)
    {
        if (block % 200 == 0)
        {
            p.startCalibration();
            p.startAnalysis();
            p.applyPendingParameterWrites(); // as the message thread's timer would
        }

        auto& buffer = block % 5 == 0 ? mono : stereo;
        const int n = 1 + random.nextInt (maxBlock);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (block % 20 < 4 ? 0.9f : 0.05f));

        const bool wasAnalyzing = p.analyzing.load();
        allocations = 0;
        {
            CountedScope scope;
            p.processBlock (buffer, midi);
        }
        worst = std::max (worst, allocations.load());
        finishedRuns += wasAnalyzing && ! p.analyzing.load() && p.analyzeDone.load() ? 1 : 0;
    }

    EXPECT_EQ (worst, 0);
    EXPECT_GE (finishedRuns, 3) << "runs finished inside counted blocks";
    EXPECT_TRUE (p.calibrateDone.load());
}

TEST (RealtimeSafety, LearningNamingAndClearingHitsAllocatesNothing)
{
    // Hits in every block size, LEARN passes of each class completing and
    // adding examples, the taught classes deciding, corrections from the hit
    // lane and their undoing, then a CLEAR.
    using voxtram::sounds::Sound;
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 512);
    const auto take = voxtram::sounds::makeTake (
        { Sound::kick, Sound::snare, Sound::hiHat, Sound::inwardK, Sound::kick, Sound::snare, Sound::hiHat, Sound::kick },
        48000.0, -12.0f, 0.2, 3, 6.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    HostMidiBuffer midi;
    juce::Random random (9);
    size_t position = 0;
    long worst = 0;
    const uint32_t hitsBefore = p.hitCount.load();

    for (int round = 0; round < 12; ++round)
    {
        if (round < 9)
            p.startLearning (1 + round % 3);
        else if (round == 11)
            p.clearLearnedHits();

        // Corrections: each round's first blocks correct the hits heard
        // lately, to every class and to "not a hit"; round 10 undoes some.
        const auto correct = [&] (int b)
        {
            if (round == 9 && b % 20 == 0)
                p.correctHit (p.hitCount.load(), (b / 20) % 5);
            else if (round == 10 && b % 50 == 0)
                p.undoHitCorrection();
        };

        for (int b = 0; b < 300; ++b)
        {
            const int n = 1 + random.nextInt (512);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i, position = (position + 1) % take.samples.size())
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, take.samples[position]);

            correct (b);
            allocations = 0;
            {
                CountedScope scope;
                p.processBlock (buffer, midi);
            }
            worst = std::max (worst, allocations.load());
        }

        if (round == 8)
        {
            ASSERT_GT (p.getHitDetector()->snapshotProfiles().printCount[2], 0) << "passes added examples";
        }

        if (round == 9)
        {
            ASSERT_GT (p.getHitCorrectionsToUndo(), 0) << "corrections were served";
        }
    }

    EXPECT_EQ (worst, 0);
    EXPECT_GT (p.hitCount.load(), hitsBefore + 50) << "hits were named in counted blocks";
    EXPECT_EQ (p.getLearnedMask(), 0) << "the clear was served in a counted block";
}

TEST (RealtimeSafety, NoSetUpRateLayoutOrBlockSizeOfTheTortureCasesAllocates)
{
    using namespace voxtram::test::torture;

    for (const auto& setUp : setUps)
        for (const double rate : { 8000.0, 44100.0, 192000.0 })
            for (const auto& layout : layouts)
                for (const int blockSize : { 1, 7, 64, 511, 4096 })
                {
                    ZoreVizuroProcessor p;
                    juce::AudioProcessor::BusesLayout buses;
                    buses.inputBuses.add (layout.inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
                    buses.outputBuses.add (layout.outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
                    ASSERT_TRUE (p.setBusesLayout (buses));
                    setUp.apply (p);
                    p.prepareToPlay (rate, blockSize);

                    const int channels = std::max (layout.inputs, layout.outputs);
                    juce::AudioBuffer<float> buffer (channels, blockSize);
                    HostMidiBuffer midi;
                    const int length = blockSize == 1 ? 512 : std::max (2 * blockSize, 3072);
                    long worst = 0;

                    // The programme, then the loudest hostile signal, then a NaN.
                    for (int start = 0; start < length; start += blockSize)
                    {
                        for (int ch = 0; ch < channels; ++ch)
                            for (int i = 0; i < blockSize; ++i)
                                buffer.setSample (ch, i,
                                                  start < length / 2 ? programme (start + i, ch)
                                                                     : hostileSignals[2].second (start + i, ch));

                        if (start + blockSize >= length)
                            buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());

                        allocations = 0;
                        {
                            CountedScope scope;
                            p.processBlock (buffer, midi);
                        }
                        worst = std::max (worst, allocations.load());
                    }

                    EXPECT_EQ (worst, 0) << setUp.name << ", " << layout.name << ", " << rate << " Hz, blocks of " << blockSize;
                }
}

TEST (RealtimeSafety, AnEqSweepThroughTheLinearPhasePathAllocatesNothing)
{
    // Turning eqmid while the linear-phase path runs redesigns the kernel
    // as often as the last one has faded in (every 50 ms); the audio thread
    // must still not allocate.
    for (const int blockSize : { 32, 512 })
    {
        ZoreVizuroProcessor p;
        p.setParameterValue ("lineareq", 1.0f);
        p.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        HostMidiBuffer midi;
        long worst = 0;
        const int blocks = 48000 * 2 / blockSize; // a two-second sweep

        for (int block = 0; block < blocks; ++block)
        {
            p.setParameterValue ("eqmid", -12.0f + 24.0f * (float) block / (float) blocks);
            fillSine (buffer, 48000.0, 700.0, 0.3f, block * blockSize);

            allocations = 0;
            {
                CountedScope scope;
                p.processBlock (buffer, midi);
            }
            worst = std::max (worst, allocations.load());
        }

        EXPECT_EQ (worst, 0) << "blocks of " << blockSize;
        EXPECT_GE (p.getEngine()->linearPhaseEq()->designCount(), 2.0 / SymmetricFir::fadeSeconds - 2)
            << "blocks of " << blockSize;
    }
}

TEST (RealtimeSafety, OnlyABlockLargerThanAnnouncedMayGrowBuffersAndOnlyOnce)
{
    if (! countsMalloc)
        GTEST_SKIP() << "buffers grow through malloc, which a sanitizer build does not let us count";

    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 1024);
    HostMidiBuffer midi;
    fillSine (buffer, 48000.0, 300.0, 0.5f, 0);

    std::vector<long> counts;

    for (int block = 0; block < 4; ++block)
    {
        allocations = 0;
        {
            CountedScope scope;
            p.processBlock (buffer, midi);
        }
        counts.push_back (allocations.load());
    }

    EXPECT_GT (counts[0], 0);
    EXPECT_EQ (counts[1], 0);
    EXPECT_EQ (counts[3], 0);
}

TEST (RealtimeSafety, AnOpenEditorAddsNoAllocationToAutomationOnTheAudioThread)
{
    // A host automating a listened switch on its audio thread reaches the
    // editor's parameter listener there.
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    const char* const switches[] = { "eqon", "wildcardmode", "gateknobon", "adaptivehit" };
    const auto automate = [&] (float value)
    {
        for (const auto* id : switches)
        {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (value);
        }
    };

    long counted = -1;
    std::thread audio (
        [&]
        {
        automate (0.0f); // the framework's own first-time set-up is not counted
        allocations = 0;
        {
            CountedScope scope;
            for (int i = 0; i < 50; ++i)
                automate ((float) (i % 2));
        }
        counted = allocations.load();
    });
    audio.join();

    EXPECT_EQ (counted, 0);
}
