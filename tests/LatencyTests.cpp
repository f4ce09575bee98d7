// The latency the processor reports is the delay its output has: a host that
// compensates it, or the renderer that takes it back out, finds a click on
// its own sample, and no switch or mode moves the audio in time.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test;

namespace
{
struct SetUp
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // over the identity chain
};

// Set-ups whose stages delay without dispersing a click: the oversamplers,
// the limiter's look-ahead and the linear-phase EQ. (The minimum-phase
// filters of the EQ, the crossovers and the width stage spread a click over
// a few samples, as any analogue-style filter does; that is phase, not
// latency, and no host compensates it.)
const SetUp delayingSetUps[] = {
    { "everything off", {} },
    { "limiter on", { { "limiteron", 1.0f } } },
    { "Total Beast saturating", { { "saturationon", 1.0f }, { "mixmode", 2.0f }, { "satpct", 1.0f } } },
    { "linear-phase EQ", { { "eqon", 1.0f }, { "lineareq", 1.0f }, { "eqpct", 1.0f } } },
    { "bypassed", { { "bypass", 1.0f } } },
};

// Where the (left plus right) output of a click fed at `at` peaks, with the
// reported latency taken out.
double clickPeakAfterLatency (ZoreVizuroProcessor& p, int blockSize, int at)
{
    const int total = at + 8192;
    std::vector<float> mid;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        block.clear();

        if (at >= start && at < start + blockSize)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, at - start, 0.25f);

        p.processBlock (block, midi);

        for (int i = 0; i < blockSize; ++i)
            mid.push_back (block.getSample (0, i) + block.getSample (1, i));
    }

    size_t peak = 0;

    for (size_t i = 0; i < mid.size(); ++i)
        if (std::abs (mid[i]) > std::abs (mid[peak]))
            peak = i;

    return (double) peak - p.getLatencySamples() - at;
}
} // namespace

TEST (Latency, AClickLandsOnItsInputSampleOnceTheReportedLatencyIsTakenOut)
{
    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& setUp : delayingSetUps)
        {
            SCOPED_TRACE (std::string (setUp.name) + " at " + std::to_string ((int) rate) + " Hz");
            ZoreVizuroProcessor p;
            setIdentityChain (p);

            for (const auto& [id, value] : setUp.values)
                p.setParameterValue (id, value);

            p.prepareToPlay (rate, 256);
            const int reported = p.getLatencySamples();
            EXPECT_NEAR (clickPeakAfterLatency (p, 256, 3000), 0.0, 1.0);
            EXPECT_EQ (p.getLatencySamples(), reported) << "as reported from preparation on";
        }
    }
}

TEST (Latency, NoSwitchOrModeChangesIt)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 128);
    runOneBlock (p, 2, 128);
    const int latency = p.getLatencySamples();

    const std::pair<const char*, float> changes[] = {
        { "mixmode", 1.0f },      { "mixmode", 2.0f },    { "saturationon", 0.0f }, { "limiteron", 0.0f }, { "limpct", 0.5f },
        { "eqon", 0.0f },         { "dynamicson", 0.0f }, { "widthon", 0.0f },      { "reverbon", 0.0f },  { "voicemode", 1.0f },
        { "wildcardmode", 1.0f }, { "speaker", 3.0f },    { "outputtarget", 0.0f }, { "bypass", 1.0f },
    };

    for (const auto& [id, value] : changes)
    {
        p.setParameterValue (id, value);
        runOneBlock (p, 2, 128);
        EXPECT_EQ (p.getLatencySamples(), latency) << id << " " << value;
    }
}
