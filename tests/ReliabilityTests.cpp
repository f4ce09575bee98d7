// Hostile conditions for the whole processor: every sample rate, block size,
// layout and kind of set-up against silence, hostile signals, random
// chunking, missing input channels and numbers that are not audio.

#include "EngineTestSupport.h"
#include "TortureSetUps.h"
#include "engine/maths/DspMath.h"
#include "engine/output/OutputTargets.h"

#include <gtest/gtest.h>

#include <functional>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::torture;

namespace
{
// Host block sizes; 0 stands for a block larger than the one announced.
constexpr int largerThanAnnounced = 0;
const int blockSizes[] = { 1, 7, 64, 511, 4096, largerThanAnnounced };
const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

struct Case
{
    double rate;
    int block;
    const Layout* layout;
    const SetUp* setUp;

    int announced() const { return block == largerThanAnnounced ? 256 : block; }
    int delivered() const { return block == largerThanAnnounced ? 1500 : block; }

    std::string describe() const
    {
        return std::string (setUp->name) + ", " + layout->name + ", " + std::to_string ((int) rate) + " Hz, blocks of "
               + (block == largerThanAnnounced ? std::string ("1500 (256 announced)") : std::to_string (block));
    }
};

std::unique_ptr<ZoreVizuroProcessor> makeProcessor (const Case& c, const std::function<void (ZoreVizuroProcessor&)>& extra = {})
{
    auto p = std::make_unique<ZoreVizuroProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.layout->inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (c.layout->outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p->setBusesLayout (layout));
    c.setUp->apply (*p);

    if (extra)
        extra (*p);

    p->prepareToPlay (c.rate, c.announced());
    return p;
}

// Runs `samples` of a signal through the processor in the case's blocks.
// Channels past the inputs start with garbage, as a host may leave them.
template <typename Signal, typename Check>
void run (ZoreVizuroProcessor& p, const Case& c, int samples, Signal&& signal, Check&& check)
{
    const int channels = std::max (c.layout->inputs, c.layout->outputs);
    juce::AudioBuffer<float> block (channels, c.delivered());
    juce::MidiBuffer midi;

    for (int start = 0; start < samples; start += c.delivered())
    {
        const int n = std::min (c.delivered(), samples - start);
        block.setSize (channels, n, false, false, true);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, ch < c.layout->inputs ? signal (start + i, ch) : std::numeric_limits<float>::quiet_NaN());

        p.processBlock (block, midi);
        check (block, start);
    }
}

float effectiveCeiling (ZoreVizuroProcessor& p)
{
    if (valueOf (p, "limiteron") < 0.5f)
        return 1.0f;

    const float e = std::min (outputTarget ((int) valueOf (p, "outputtarget")).ceilingOffsetDb, valueOf (p, "limiterceiling"));
    return std::clamp (dbToGain (e), 0.05f, 1.0f);
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;

    for (const double rate : rates)
        for (const int block : blockSizes)
            for (const auto& layout : layouts)
                for (const auto& setUp : setUps)
                    cases.push_back ({ rate, block, &layout, &setUp });

    return cases;
}

int signalLength (const Case& c)
{
    return c.block == 1 ? 768 : std::max (4096, 3 * c.delivered());
}
} // namespace

TEST (Torture, SilenceStaysFiniteAndQuiet)
{
    for (const auto& c : allCases())
    {
        auto p = makeProcessor (c);
        bool finite = true;
        float loudest = 0.0f;

        run (
            *p, c, signalLength (c),
            [] (int, int)
            {
            return 0.0f;
            },
            [&] (const juce::AudioBuffer<float>& b, int)
            {
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                {
                    finite = finite && std::isfinite (b.getSample (ch, i));
                    loudest = std::max (loudest, std::abs (b.getSample (ch, i)));
                }
        });

        EXPECT_TRUE (finite) << c.describe();
        EXPECT_LT (loudest, 1.0e-6f) << c.describe();
    }
}

TEST (Torture, HostileSignalsStayWithinTheCeilingAndTheirTailsDieDown)
{
    for (const auto& c : allCases())
    {
        auto p = makeProcessor (c,
                                [] (ZoreVizuroProcessor& q)
                                {
            q.setParameterValue ("limpct", 1.0f);
        });
        const float ceiling = effectiveCeiling (*p);

        for (const auto& [name, signal] : hostileSignals)
        {
            float peak = 0.0f;
            bool finite = true;
            run (*p, c, signalLength (c), signal,
                 [&] (const juce::AudioBuffer<float>& b, int)
                 {
                for (int ch = 0; ch < b.getNumChannels(); ++ch)
                    for (int i = 0; i < b.getNumSamples(); ++i)
                    {
                        finite = finite && std::isfinite (b.getSample (ch, i));
                        peak = std::max (peak, std::abs (b.getSample (ch, i)));
                    }
            });

            EXPECT_TRUE (finite) << name << ": " << c.describe();
            EXPECT_LE (peak, ceiling) << name << ": " << c.describe();
        }

        // Then silence: what rings on (reverbs) falls, and stays finite.
        float first = 0.0f, last = 0.0f;
        const int length = signalLength (c);
        run (
            *p, c, 2 * length,
            [] (int, int)
            {
            return 0.0f;
            },
            [&] (const juce::AudioBuffer<float>& b, int start)
            {
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
            {
                const float m = b.getMagnitude (ch, 0, b.getNumSamples());
                ASSERT_TRUE (std::isfinite (m)) << c.describe();
                (start < length ? first : last) = std::max (start < length ? first : last, m);
            }
        });

        // Over the few milliseconds a one-sample-block run lasts, the gains
        // still recovering from the hostile signals (the output trim, the
        // automatic gain, the limiter, each moving in time, not per block)
        // may lift a tail by a few per cent; it must not grow beyond that.
        EXPECT_LE (last, 1.1f * std::max (first, 1.0e-6f)) << c.describe();
    }
}

TEST (Torture, RandomChunksGiveWhatWholeBlocksGive)
{
    // The Parts move the output trim, the reverb ducking, the cupped level,
    // the auto gain, the hit morph and the exciter's harshness guard once per
    // block, so a signal cut into other blocks moves them otherwise by
    // design; here they are held still (no output target, no ducking, those
    // off) and everything else must come out the same to float rounding.
    const auto atRest = [] (ZoreVizuroProcessor& p)
    {
        setAll (p, { { "outputtarget", 0.0f },
                     { "revducklive", 0.0f },
                     { "revduckflavour", 0.0f },
                     { "autogain", 0.0f },
                     { "adaptivehit", 0.0f },
                     { "cupped", 0.0f },
                     { "airknobon", 0.0f } });
    };

    for (const auto& c : allCases())
    {
        if (c.block == 1)
            continue; // one-sample blocks cannot be cut

        auto whole = makeProcessor (c, atRest), chunked = makeProcessor (c, atRest);
        const int length = signalLength (c);
        std::vector<float> expected;

        run (*whole, c, length, programme,
             [&] (const juce::AudioBuffer<float>& b, int)
             {
            for (int i = 0; i < b.getNumSamples(); ++i)
                expected.push_back (b.getSample (b.getNumChannels() - 1, i));
        });

        // The same signal in random chunks no larger than the case's blocks.
        juce::Random random ((juce::int64) c.rate + c.block);
        const int channels = std::max (c.layout->inputs, c.layout->outputs);
        juce::MidiBuffer midi;
        float worst = 0.0f;

        for (int start = 0; start < length;)
        {
            const int n = std::min (length - start, 1 + random.nextInt (c.delivered()));
            juce::AudioBuffer<float> chunk (channels, n);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    chunk.setSample (ch, i, ch < c.layout->inputs ? programme (start + i, ch) : 12345.0f);

            chunked->processBlock (chunk, midi);

            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs (chunk.getSample (channels - 1, i) - expected[(size_t) (start + i)]));

            start += n;
        }

        EXPECT_LT (worst, c.setUp->chunkTolerance) << c.describe();
    }
}

TEST (Torture, AnOutputWithoutAnInputCarriesTheMonoInputNotOldMemory)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        const Case c { rate, 256, &layouts[2], &setUps[0] };
        auto p = makeProcessor (c);
        auto reference = makeProcessor ({ rate, 256, &layouts[1], &setUps[0] });
        float worst = 0.0f;
        std::vector<float> left, right;

        // The missing input channel holds NaN on every block (run() does that).
        run (*p, c, 8192, programme,
             [&] (const juce::AudioBuffer<float>& b, int)
             {
            for (int i = 0; i < b.getNumSamples(); ++i)
                right.push_back (b.getSample (1, i));
        });

        // As if the mono input had come on both sides.
        run (
            *reference, { rate, 256, &layouts[1], &setUps[0] }, 8192,
            [] (int i, int)
            {
            return programme (i, 0);
            },
            [&] (const juce::AudioBuffer<float>& b, int start)
            {
            for (int i = 0; i < b.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (b.getSample (1, i) - right[(size_t) (start + i)]));
        });

        EXPECT_EQ (worst, 0.0f) << rate;
    }
}

TEST (NonFiniteInput, PlaysAsSilenceAndLeavesNoOtherTrace)
{
    struct Fault
    {
        const char* name;
        std::function<void (juce::AudioBuffer<float>&)> inject;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Fault faults[] = {
        { "one NaN", [nan] (auto& b) { b.setSample (0, 100, nan); } },
        { "+Inf", [inf] (auto& b) { b.setSample (1, 7, inf); } },
        { "-Inf", [inf] (auto& b) { b.setSample (0, 0, -inf); } },
        { "1e30", [] (auto& b) { b.setSample (0, 200, 1.0e30f); } },
        { "a whole block of NaN", [nan] (auto& b)
          {
              for (int ch = 0; ch < b.getNumChannels(); ++ch)
                  juce::FloatVectorOperations::fill (b.getWritePointer (ch), nan, b.getNumSamples());
          } },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    for (const auto& setUp : setUps)
    {
        for (const auto& fault : faults)
        {
            ZoreVizuroProcessor faulty, clean;

            for (auto* p : { &faulty, &clean })
            {
                setUp.apply (*p);
                p->prepareToPlay (rate, blockSize);
            }

            juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
            juce::MidiBuffer midi;
            bool finite = true;
            float worst = 0.0f;

            for (int block = 0; block < (int) rate / blockSize; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        a.setSample (ch, i, programme (block * blockSize + i, ch));

                if (block >= 20 && block < 23) // three faulty blocks, a tenth of a second in
                    fault.inject (a);

                // The twin hears silence where the faulty one hears garbage.
                b.makeCopyOf (a);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! (std::abs (b.getSample (ch, i)) <= 1.0e4f))
                            b.setSample (ch, i, 0.0f);

                faulty.processBlock (a, midi);
                clean.processBlock (b, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (a.getSample (ch, i));

                worst = std::max (worst, largestDifference (a, b));
            }

            EXPECT_TRUE (finite) << fault.name << ", " << setUp.name;
            EXPECT_EQ (worst, 0.0f) << fault.name << ", " << setUp.name << ": plays as its twin hearing silence there";
        }
    }
}

TEST (NonFiniteInput, AParameterSetToNaNPlaysAsItsDefault)
{
    // A host's automation can deliver NaN as a normalised value; JUCE passes
    // it on to a number or a switch as it is, and rounds it to some legal
    // index for a choice. Numbers and switches then play their defaults;
    // every parameter plays finite audio.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const int count = ZoreVizuroProcessor().getParameters().size();

    for (int index = 0; index < count; ++index)
    {
        ZoreVizuroProcessor hit, twin;
        auto* parameter = hit.getParameters()[index];
        auto* same = twin.getParameters()[index];

        // As JUCE's plug-in wrappers deliver a host's value.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        parameter->setValue (nan);
        parameter->sendValueChangedMessageToListeners (nan);
        same->setValue (same->getDefaultValue());
        same->sendValueChangedMessageToListeners (same->getDefaultValue());

        for (auto* p : { &hit, &twin })
            p->prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;
        float worst = 0.0f;
        bool finite = true;

        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    a.setSample (ch, i, programme (block * blockSize + i, ch));

            b.makeCopyOf (a);
            hit.processBlock (a, midi);
            twin.processBlock (b, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    finite = finite && std::isfinite (a.getSample (ch, i));

            worst = std::max (worst, largestDifference (a, b));
        }

        const auto name = parameter->getName (64);
        EXPECT_TRUE (finite) << name;

        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) == nullptr)
        {
            EXPECT_EQ (worst, 0.0f) << name;
        }
    }
}
