// voxtram-render's contracts: what it renders and how it lines up with its
// input.

#include "EngineTestSupport.h"
#include "RendererFileSupport.h"
#include "RendererTestSupport.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::renderer;
using voxtram::render::runRenderer;

// Runs the same audio down two paths, the command line with its files and a processor driven by
// hand in blocks of 512, and wants the same floats from both. 32-bit files in and out keep
// quantising from hiding or adding a difference.
TEST (Renderer, AFileRenderedWithDefaultsEqualsTheProcessorRunInMemory)
{
    Scratch s;
    const auto input = programme (2, 48000, 3);
    writeWav (s / "in.wav", input, 48000.0);

    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.wav"), "--bits", "32" });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_NE (run.out.find ("realtime factor"), std::string::npos);
    const auto rendered = readWav (s / "out.wav");

    // The file starts where the processor's output catches up with its
    // input: the reported latency later, silence fed in behind the input.
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 512);
    const int latency = p.getLatencySamples();
    // The loop steps by whole blocks until it has passed 48000 + latency, so its last block can
    // run up to 511 samples beyond that. The extra 512 gives it room.
    juce::AudioBuffer<float> output (2, 48000 + latency + 512), block (2, 512);
    juce::MidiBuffer midi;

    for (int start = 0; start < 48000 + latency; start += 512)
    {
        // The processor writes its output into the same buffer, so each block is emptied first.
        // Without this, the blocks after the input would feed old output back in rather than
        // silence.
        block.clear();

        // 48000 is not a multiple of 512: the last input block starts at 47616 and takes only 384
        // samples, the rest of it staying silent. Later blocks copy nothing and just push the
        // delayed output through.
        for (int c = 0; c < 2 && start < 48000; ++c)
            block.copyFrom (c, 0, input, c, start, std::min (512, 48000 - start));

        p.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, 512);
    }

    juce::AudioBuffer<float> expected (2, 48000);

    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, output, c, latency, 48000);

    ASSERT_EQ (rendered.getNumSamples(), 48000);
    // The tolerance is zero on purpose: a changed default, a latency off by one sample or a
    // different way of feeding the blocks shows up here.
    EXPECT_EQ (largestDifference (rendered, expected), 0.0f);
}

TEST (Renderer, WithTheLinearPhaseEqTheOutputLinesUpWithTheInput)
{
    Scratch s;
    juce::AudioBuffer<float> impulse (1, 20000);
    impulse.clear();
    impulse.setSample (0, 7000, 0.5f);
    writeWav (s / "impulse.wav", impulse, 44100.0);

    const auto render = [&] (const char* name, const char* lineareq)
    {
        const auto run = renderWith ({ path (s / "impulse.wav"), path (s / name), "--set", std::string ("lineareq=") + lineareq,
                                       "--set", "eqpct=1", "--bits", "32", "--quiet" });
        EXPECT_EQ (run.code, 0) << run.err;
        const auto out = readWav (s / name);
        EXPECT_EQ (out.getNumSamples(), 20000) << "the input's length";
        return out;
    };
    const auto peakOf = [] (const juce::AudioBuffer<float>& out)
    {
        int at = 0;

        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, at)))
                at = i;

        return at;
    };

    // The FIR's 128 samples are taken back out: the impulse lands where it
    // does without the FIR (a few samples on: the chain's own filters). The
    // two responses differ in phase, and the band-limit before the limiter
    // rings near Nyquist, so that their largest samples may lie a few
    // samples apart; the two line up where they correlate best.
    const auto fir = render ("fir.wav", "on"), iir = render ("iir.wav", "off");
    int bestLag = 0;
    double best = -1.0;

    for (int lag = -200; lag <= 200; ++lag)
    {
        double sum = 0.0;

        for (int i = 6500; i < 8500; ++i)
            sum += (double) fir.getSample (0, i + lag) * iir.getSample (0, i);

        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }

    EXPECT_EQ (bestLag, 0);
    EXPECT_NEAR (peakOf (fir), 7000, 12);
    EXPECT_NEAR (peakOf (iir), 7000, 12);

    const auto tail =
        renderWith ({ path (s / "impulse.wav"), path (s / "tail.wav"), "--set", "lineareq=on", "--tail", "0.5", "--quiet" });
    ASSERT_EQ (tail.code, 0);
    EXPECT_EQ (readWav (s / "tail.wav").getNumSamples(), 20000 + 22050);
}
