// An instance of the built LV2 bundle in a host: at two sample rates, in
// blocks of several sizes, processing exactly as the processor does run
// directly, and its hits arriving as MIDI notes at their samples.

#include "Lv2HostSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test::lv2host;

// Feeds the same samples to an LV2 instance and to a ZoreVizuroProcessor called directly, block by
// block, and compares what comes out. The first test runs about a second of seeded noise at two
// rates and demands a difference of exactly zero. The second gathers MIDI from both sides over a
// run of bursts, demands equal frames and bytes, then checks the notes themselves. Both sides
// carry state from block to block, so they start fresh together and must be given the same blocks
// in the same order.
TEST (Lv2Host, AnInstanceProcessesExactlyAsTheProcessorRunDirectly)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    for (const double rate : { 44100.0, 48000.0 })
    {
        Instance lv2 (host, rate);
        ASSERT_NE (lv2.instance, nullptr) << rate;

        ZoreVizuroProcessor direct;
        direct.prepareToPlay (rate, maxBlock);

        const auto left = programme ((int) rate, 1), right = programme ((int) rate, 2);
        juce::AudioBuffer<float> block (2, maxBlock);
        juce::MidiBuffer midi;
        juce::Random sizes (3);
        float worst = 0.0f, loudest = 0.0f;

        // Stopping maxBlock short of the end leaves room for whichever size is drawn: at 48000 the
        // last start is at most 45952. The fixed seed makes a failure repeatable.
        for (int start = 0; start + maxBlock <= (int) rate;)
        {
            const int n = std::array<int, 4> { 64, 256, 512, 100 }[(size_t) sizes.nextInt (4)];
            lv2.run (left.data() + start, right.data() + start, n);

            block.setSize (2, n, false, false, true);
            block.copyFrom (0, 0, left.data() + start, n);
            block.copyFrom (1, 0, right.data() + start, n);
            direct.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    worst = std::max (worst, std::abs (lv2.out[c][(size_t) i] - block.getSample (c, i)));
                    loudest = std::max (loudest, std::abs (block.getSample (c, i)));
                }

            start += n;
        }

        // Two silent outputs would also differ by zero, so the reference must be audible for the
        // next check to mean anything.
        EXPECT_GT (loudest, 0.05f) << rate;
        EXPECT_EQ (worst, 0.0f) << rate << " Hz";
        EXPECT_EQ (lv2.latency, (float) direct.getLatencySamples()) << "the latency port says what the processor reports";
        EXPECT_GT (lv2.latency, 40.0f);
    }
}

TEST (Lv2Host, AHitArrivesAsItsNoteAtItsSampleAndEnds50msLater)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    constexpr double rate = 48000.0;
    const auto x = snareLikeBursts (rate, 3, 0.3);

    for (const int block : { 32, 128, 512, 2048 })
    {
        Instance lv2 (host, rate);
        ASSERT_NE (lv2.instance, nullptr);
        ZoreVizuroProcessor direct;
        direct.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> fromHost, fromProcessor;

        for (int start = 0; start + block <= (int) x.size(); start += block)
        {
            lv2.run (x.data() + start, x.data() + start, block);

            // Event frames count from the start of their block; adding start puts them on one time
            // line, so frame 10 of the block at 256 becomes 266.
            for (auto& [frame, bytes] : lv2.midiOut())
                fromHost.emplace_back (start + frame, bytes);

            buffer.copyFrom (0, 0, x.data() + start, block);
            buffer.copyFrom (1, 0, x.data() + start, block);
            direct.processBlock (buffer, midi);

            for (const auto m : midi)
                fromProcessor.emplace_back (start + m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes));
        }

        ASSERT_EQ (fromHost.size(), 6u) << "block " << block << ": three notes, each on and off";
        EXPECT_EQ (fromHost, fromProcessor) << "block " << block << ": at the samples the hit engine names them";

        for (size_t i = 0; i < fromHost.size(); i += 2)
        {
            const auto& on = fromHost[i].second;
            const auto& off = fromHost[i + 1].second;
            ASSERT_EQ (on.size(), 3u);
            EXPECT_EQ (on[0], 0x99) << "note-on, channel 10";
            EXPECT_EQ (on[1], 38) << "a snare";
            EXPECT_GE (on[2], 1);
            EXPECT_EQ (off[0] & 0xf0, 0x80) << "note-off";
            EXPECT_EQ (off[1], 38);
            // 0.05 * 48000 is 2400 samples, more than the largest block of 2048, so a note ends in
            // a later run than it began, and its pending end must survive between blocks.
            EXPECT_EQ (fromHost[i + 1].first - fromHost[i].first, (int64_t) (0.05 * rate)) << "50 ms later";
        }
    }
}
