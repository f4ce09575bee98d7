// One contract over every stage unit, at several sample rates and block
// sizes: silence stays silent, and a signal processed in one block equals the
// same signal processed in uneven chunks.

#include "DspTestSupport.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/eq/EqPass.h"
#include "engine/eq/LinearPhaseEq.h"
#include "engine/filters/ThreeBandSplit.h"
#include "engine/meters/LoudnessMeter.h"
#include "engine/output/OutputLimiter.h"
#include "engine/output/OutputStage.h"
#include "engine/output/TruePeakLimiter.h"
#include "engine/saturation/AirExciter.h"
#include "engine/saturation/BeastSaturation.h"
#include "engine/saturation/SubHarmonics.h"
#include "engine/space/FdnReverb.h"
#include "engine/space/WidthStage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
using Process = std::function<void (juce::AudioBuffer<float>&)>;

// One row of the contract. Each call of make must build a fresh, independent instance, because the
// test holds three at once (one for silence, one for whole blocks, one for chunks) and state
// shared between them would spoil the comparison.
struct StageUnderTest
{
    std::string name;
    std::function<Process (const juce::dsp::ProcessSpec&)> make;
    float tolerance = 1.0e-5f; // largest difference between one block and uneven chunks
};

// A unit of the uniform contract: its settings given before prepare (for the
// units that design from them there) and once every block, as the chain
// gives them, then process.
template <typename Unit>
StageUnderTest uniform (std::string name, typename Unit::Settings settings, float tolerance = 1.0e-5f)
{
    const auto make = [settings] (const juce::dsp::ProcessSpec& spec)
    {
        // Shared ownership because std::function needs a callable that can be copied: copies of
        // the returned Process then drive the same unit and its running state, and the unit lives
        // as long as the last copy.
        auto unit = std::make_shared<Unit>();
        unit->setSettings (settings);
        unit->prepare (spec);
        return Process (
            [unit, settings] (juce::AudioBuffer<float>& b)
            {
            // The chunked run reaches this at more places in the signal than the whole run does,
            // so a setter that disturbed running state on receiving equal settings would show as a
            // difference.
            unit->setSettings (settings);
            unit->process (b);
        });
    };

    return { std::move (name), make, tolerance };
}

// Wraps a stage object made now and kept alive by the returned function.
template <typename Stage, typename Run>
Process keep (std::shared_ptr<Stage> stage, Run run)
{
    // Both captures are held by value, so whatever run itself holds, such as the three band
    // buffers of the ThreeBandSplit row, lives as long as the stage.
    return [stage, run] (juce::AudioBuffer<float>& b)
    {
        run (*stage, b);
        };
}

// The three EqPass rows differ in these two flags alone; targets and amounts are shared, so a
// failure in just one row points at its mode.
EqPass::Settings eqSettings (bool wildcardPure, bool linearPhaseActive)
{
    EqPass::Settings s;
    s.targets = { 90.0f, -2.5f, 2600.0f, 0.8f, 3.0f, 9000.0f, 2.0f, 0.5f, 4.0f, -1.0f, 2.0f, { 315.0f, 1000.0f, 4000.0f },
                  16.0f, -8.0f };
    s.wildcardPure = wildcardPure;
    s.linearPhaseActive = linearPhaseActive;
    s.smartAmount = 0.4f;
    s.eqAmount = 0.9f;
    return s;
}

LinearPhaseEq::Settings linearPhaseSettings()
{
    LinearPhaseEq::Settings s;
    s.inputs = { 4.0f, -3.0f, 2.5f, 90.0f, -2.5f, 2600.0f, 0.8f, 3.0f, 9000.0f, 2.0f };
    s.eqAmount = 0.7f; // the dry path, 128 samples late, blended in
    return s;
}

std::vector<StageUnderTest> stages()
{
    MultibandDynamics::Settings dynamics { 0.6f, 0.7f, 0.3f, 0.5f, 0.6f, 0.5f, 0.3f, false, true, 1 };

    // The names go into the trace of a failure, so rows of the same unit need different ones.
    // Every row here takes the default tolerance of 1.0e-5.
    return {
        uniform<BeastSaturation> ("BeastSaturation", { true, 3.4f, 0.6f }),
        uniform<BeastSaturation> ("BeastSaturation passing through", { false, 3.4f, 0.6f }),
        uniform<AirExciter> ("AirExciter", { 0.16f, 5.43f, 0.16f }),
        uniform<SubHarmonics> ("SubHarmonics", { 0.9f, 1.0f }),
        uniform<EqPass> ("EqPass", eqSettings (false, false)),
        uniform<EqPass> ("EqPass beside the linear-phase path", eqSettings (false, true)),
        uniform<EqPass> ("EqPass in pure wildcard mode", eqSettings (true, false)),
        uniform<LinearPhaseEq> ("LinearPhaseEq", linearPhaseSettings()),
        uniform<TransientShaper> ("TransientShaper", { true, 0.8f, 0.4f }),
        uniform<MultibandDynamics> ("MultibandDynamics", dynamics),
        { "ThreeBandSplit", [] (const juce::dsp::ProcessSpec& spec)
          {
        // Its bands written back weighted apart, so that each one's
        // continuity across chunks shows.
        auto split = std::make_shared<ThreeBandSplit>();
        split->setSettings ({ 180.0f, 3200.0f });
        split->prepare (spec);
        // Scratch buffers made once per instance. They sit behind a pointer because keep calls its
        // function as const, where buffers captured by value could not be written. Both runs hand
        // over at most maximumBlockSize samples, so the bands are long enough for any chunk.
        auto bands = std::make_shared<std::array<juce::AudioBuffer<float>, 3>>();

        for (auto& band : *bands)
            band.setSize (2, (int) spec.maximumBlockSize);

        return keep (split,
                     [bands] (ThreeBandSplit& st, juce::AudioBuffer<float>& b)
                     {
            auto& [low, mid, high] = *bands;
            st.process (b, low, mid, high);

            // Weights of 1, -0.5 and 2 stop errors in two bands from cancelling. If 0.01 moved
            // from low to mid, a plain sum would not change, but here the output moves by -0.01 -
            // 0.005 = -0.015, far beyond the tolerance.
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, low.getSample (c, i) - 0.5f * mid.getSample (c, i) + 2.0f * high.getSample (c, i));
        });
         } },
        uniform<WidthStage> ("WidthStage", { 0.7f, WidthStage::sideFactor (false, 1, 0.7f) }),
        { "FdnReverb", [] (const juce::dsp::ProcessSpec& spec)
          {
        auto r = std::make_shared<FdnReverb> (1.56f);
        r->prepare (spec);
        // Unlike the uniform rows, this one gives its settings once, after prepare, so the two
        // runs differ in nothing but the block lengths.
        r->setSettings ({ 3.6f, 0.0f, 5400.0f, 130.0f, 0.3f, 0.8f });
        return keep (r,
                     [] (FdnReverb& st, auto& b)
                     {
            st.process (b);
        });
         } },
        { "Speaker", [] (const juce::dsp::ProcessSpec& spec)
          {
        auto o = std::make_shared<OutputStage>();
        o->prepare (spec);
        OutputStage::Settings s;
        s.speaker = 1;
        o->setSettings (s);
        return keep (o,
                     [] (OutputStage& st, auto& b)
                     {
            st.speaker (b);
        });
         } },
        uniform<OutputLimiter> ("OutputLimiter", { true, -3.0f, 0.7f }),
        uniform<OutputLimiter> ("OutputLimiterAtFullAmount", { true, -6.0f, 1.0f }),
        uniform<TruePeakLimiter> ("TruePeakLimiter", { 0.3f }),
        };
}

// The seed is fixed, so equal lengths give equal signals. Samples 0 to 699 are loud (0.8), 700 to
// 2099 quiet (0.05), then it repeats. The first jump falls 28 samples into a 32-sample block, so
// level changes are met inside blocks too. Noise on the left and a sine on the right make mixed-up
// channels show.
juce::AudioBuffer<float> testSignal (int samples)
{
    juce::AudioBuffer<float> signal (2, samples);
    juce::Random random (8);

    for (int i = 0; i < samples; ++i)
    {
        const float burst = (i / 700) % 3 == 0 ? 0.8f : 0.05f;
        signal.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * burst);
        signal.setSample (1, i, 0.5f * std::sin ((float) i * 0.03f) * burst);
    }

    return signal;
}

// Processes the signal in place, in runs of 1 to maxChunk samples. A chunk is never empty, so the
// loop always advances, and never longer than the block size the stage was prepared for. With 20
// samples left and a draw of 32, the last chunk is 20.
void processInChunks (const std::function<void (juce::AudioBuffer<float>&)>& process, juce::AudioBuffer<float>& signal,
                      int maxChunk, juce::Random& random)
{
    for (int start = 0; start < signal.getNumSamples();)
    {
        const int n = std::min (signal.getNumSamples() - start, 1 + random.nextInt (maxChunk));
        // Refers to the signal's own memory from start onwards, so what process writes lands in
        // the signal and needs no copying back.
        juce::AudioBuffer<float> chunk (signal.getArrayOfWritePointers(), 2, start, n);
        process (chunk);
        start += n;
    }
}
} // namespace

TEST (StageContract, SilenceStaysSilentAndChunkingChangesNothing)
{
    const double rates[] = { 22050.0, 48000.0, 96000.0 };
    const int blocks[] = { 32, 512 };

    for (const auto& stage : stages())
    {
        for (const double fs : rates)
        {
            for (const int maxBlock : blocks)
            {
                SCOPED_TRACE (stage.name + " at " + std::to_string ((int) fs) + " Hz, blocks of " + std::to_string (maxBlock));

                const juce::dsp::ProcessSpec spec { fs, (juce::uint32) maxBlock, 2 };
                // This instance hears nothing but silence. One that had already processed the
                // signal could still be ringing out and would fail the exact check below.
                auto silentProcess = stage.make (spec);
                juce::AudioBuffer<float> silence (2, maxBlock);
                float loudest = 0.0f;

                for (int block = 0; block < 50; ++block)
                {
                    // Needed before every block: the stage writes its output into this buffer,
                    // which would otherwise come back as the next input.
                    silence.clear();
                    silentProcess (silence);
                    loudest =
                        std::max ({ loudest, silence.getMagnitude (0, 0, maxBlock), silence.getMagnitude (1, 0, maxBlock) });
                }

                // Exactly zero, with no tolerance: even a tiny offset or noise of the stage's own
                // fails. The magnitude is absolute, so negative samples count as well.
                EXPECT_EQ (loudest, 0.0f);

                auto whole = testSignal (maxBlock * 40);
                // Copied before either run, since both work in place; this gives the chunked run
                // the untouched input. The length is 1280 samples for blocks of 32 and 20480 for
                // blocks of 512.
                auto chunked = whole;
                auto wholeProcess = stage.make (spec);
                auto chunkedProcess = stage.make (spec);
                // Seeded anew for each combination, so a failure repeats with the same chunk
                // lengths whichever stages ran before it.
                juce::Random random (21);

                for (int start = 0; start < whole.getNumSamples(); start += maxBlock)
                {
                    juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), 2, start, maxBlock);
                    wholeProcess (block);
                }

                processInChunks (chunkedProcess, chunked, maxBlock, random);

                float worst = 0.0f;

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < whole.getNumSamples(); ++i)
                        worst = std::max (worst, std::abs (whole.getSample (c, i) - chunked.getSample (c, i)));

                // The largest difference at any sample of either channel, not an average, so a
                // single click at a chunk border is enough to fail.
                EXPECT_LT (worst, stage.tolerance);
            }
        }
    }
}

namespace
{
// A meter under the contract: what it reads after the signal it was given.
struct MeterUnderTest
{
    const char* name;
    // Gives two functions over one meter: the first feeds it, the second reads it. The reading
    // must also work before anything is fed, because the test takes its baseline then.
    std::function<std::pair<Process, std::function<float()>> (double sampleRate, int maxBlock)> make;
};

std::vector<MeterUnderTest> meters()
{
    return {
        { "IntegratedLoudnessMeter", [] (double fs, int maxBlock)
          {
        auto m = std::make_shared<IntegratedLoudnessMeter>();
        // Starts at the silent reading because the reader below compares the two values even
        // before the first block has been processed.
        auto published = std::make_shared<std::atomic<float>> (IntegratedLoudnessMeter::silenceLufs);
        m->prepare ({ fs, (juce::uint32) maxBlock, 2 });
        return std::make_pair (Process (
                                   [m, published] (juce::AudioBuffer<float>& b)
                                   {
            m->process (b, *published);
        }),
                               std::function<float()> (
                                   [m, published]
                                   {
            EXPECT_EQ (published->load(), m->integratedLufs()) << "it publishes what it reads";
            return m->integratedLufs();
                               }));
         } },
        // The largest true peak it read; the published reading falls by a
        // step per block and so depends on the blocks by design.
        { "TruePeakMeter", [] (double fs, int maxBlock)
          {
        auto m = std::make_shared<TruePeakMeter>();
        // Shared by both functions: the feeding one raises it, the reading one returns it. It
        // never falls, so the result covers the whole signal however it was cut.
        auto largest = std::make_shared<float> (0.0f);
        m->prepare ({ fs, (juce::uint32) maxBlock, 2 });
        return std::make_pair (Process (
                                   [m, largest] (juce::AudioBuffer<float>& b)
                                   {
            *largest = std::max (*largest, m->blockPeak (b));
        }),
                               std::function<float()> (
                                   [largest]
                                   {
            return *largest;
                               }));
         } },
        };
}
} // namespace

TEST (StageContract, AMeterReadsTheSameInOneBlockOrInChunks)
{
    const double rates[] = { 22050.0, 48000.0, 96000.0 };
    const int blocks[] = { 32, 512 };

    for (const auto& meter : meters())
    {
        for (const double fs : rates)
        {
            for (const int maxBlock : blocks)
            {
                SCOPED_TRACE (std::string (meter.name) + " at " + std::to_string ((int) fs) + " Hz, blocks of "
                              + std::to_string (maxBlock));

                // Long enough for a few of the loudness meter's 400 ms gating blocks.
                const int length = (int) (1.3 * fs) / maxBlock * maxBlock;
                auto [silentProcess, silentReading] = meter.make (fs, maxBlock);
                // The baseline for two checks: silence must leave the reading exactly here, and
                // the signal must move it away.
                const float unfed = silentReading();
                juce::AudioBuffer<float> silence (2, maxBlock);

                // The length was cut to whole blocks, so no short block is left over. At 22050 Hz
                // and blocks of 512 that is 55 blocks, or 28160 samples, about 1.28 seconds.
                for (int start = 0; start < length; start += maxBlock)
                {
                    silence.clear();
                    silentProcess (silence);
                }

                EXPECT_EQ (silentReading(), unfed) << "silence reads as nothing";

                auto signal = testSignal (length);
                auto copy = signal;
                auto [wholeProcess, wholeReading] = meter.make (fs, maxBlock);
                auto [chunkedProcess, chunkedReading] = meter.make (fs, maxBlock);
                juce::Random random (21);

                for (int start = 0; start < length; start += maxBlock)
                {
                    juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, maxBlock);
                    wholeProcess (block);
                }

                processInChunks (chunkedProcess, copy, maxBlock, random);

                // Without this, two meters that ignored their input would agree with each other
                // and pass the comparison below.
                EXPECT_NE (wholeReading(), unfed) << "the signal was read";
                EXPECT_NEAR (chunkedReading(), wholeReading(), 1.0e-4f);
            }
        }
    }
}
