// CALIBRATE and ANALYZE: what they measure, when they finish, what they
// write, and that a run that heard nothing writes nothing.

#include "EngineTestSupport.h"
#include "engine/chain/MacroCurves.h"
#include "engine/maths/DspMath.h"

#include <gtest/gtest.h>

#include <functional>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// At this rate the 4 s of CALIBRATE are 192000 samples and the 5 s of ANALYZE are 240000.
constexpr double fs = 48000.0;

// Feeds `sample (index)` on both channels in blocks of `blockSize` until
// `stop` says so after a block, or `maxSamples` have gone; returns the samples fed.
juce::int64 feed (ZoreVizuroProcessor& p, int blockSize, const std::function<float (juce::int64)>& sample,
                  const std::function<bool()>& stop, juce::int64 maxSamples)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Each call counts from 0 again: a second call on the same processor restarts the signal,
    // while the processor carries on from where it was.
    juce::int64 position = 0;

    // At least one block goes through, and the end is looked at only between blocks. The count
    // returned is therefore a multiple of blockSize and can pass maxSamples: with blocks of 512, a
    // limit of 48000 gives 94 blocks, or 48128 samples.
    do
    {
        // processBlock writes its output into the same buffer, so the input has to be filled in
        // anew for each block.
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, sample (position + i));

        p.processBlock (buffer, midi);
        position += blockSize;
    } while (position < maxSamples && ! stop());

    return position;
}

// A steady level: a square wave of +/-0.1 (every sample's magnitude is 0.1).
float steadySquare (juce::int64 i)
{
    // Fifty samples a side make a period of 100, which is 480 Hz at 48 kHz. Peak and RMS are
    // equal, so the crest is 0 dB.
    return (i / 50) % 2 == 0 ? 0.1f : -0.1f;
}

// RMS -20 dB, peak -6 dB: the steady square and one sample at -6 dBFS.
float analyzeExample (juce::int64 i)
{
    // The single peak, about 0.501, adds only some 0.0004 dB to the RMS over 240000 samples, which
    // is inside the tolerance of 0.001 dB used below.
    return i == 1000 ? dbToGain (-6.0f) : steadySquare (i);
}
} // namespace

TEST (Calibrate, ASteadySignalGivesWhatItsFormulasPredictAfterExactly4Seconds)
{
    for (const int blockSize : { 32, 100, 512, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, blockSize);
        p.startCalibration();

        const auto fed = feed (
            p, blockSize, steadySquare,
            [&p]
            {
            return ! p.calibrating.load() && p.calibrateDone.load();
            },
            (juce::int64) (5 * fs));

        // The run ends in the block that holds its 192000th sample.
        EXPECT_GE (fed, 192000);
        EXPECT_LT (fed - blockSize, 192000);
        EXPECT_EQ (p.calibrateProgress.load(), 1.0f);

        // Floor, RMS and peak all 0.1: gate 3.2 x 0.1 limited to 0.25,
        // loudness 0.26 + 1.45 (0.13 - 0.1), smart 0.4 + 0.14 log10 (1).
        EXPECT_FLOAT_EQ (p.calibrateResult.gate.load(), 0.25f);
        EXPECT_NEAR (p.calibrateResult.loudness.load(), 0.3035f, 1.0e-5f);
        EXPECT_FLOAT_EQ (p.calibrateResult.smart.load(), 0.4f);
        EXPECT_NEAR (p.calibrateResult.floorDb.load(), -20.0f, 1.0e-4f);
        EXPECT_NEAR (p.calibrateResult.peakDb.load(), -20.0f, 1.0e-4f);
        EXPECT_FALSE (p.calibrateNoInput.load());

        // The block that finished already glides toward the new gate and
        // lands on it within half a second...
        EXPECT_GT (p.getEngine()->macros().gateAmount, macroTaper (logTaper (0.04f)));
        feed (
            p, blockSize, steadySquare,
            []
            {
            return false;
            },
            (juce::int64) (0.5 * fs));
        EXPECT_FLOAT_EQ (p.getEngine()->macros().gateAmount, macroTaper (logTaper (0.25f)));

        // ...and the parameters themselves follow from the message thread.
        EXPECT_TRUE (p.hasPendingParameterWrites());
        p.applyPendingParameterWrites();
        EXPECT_FALSE (p.hasPendingParameterWrites());
        EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.25f);
        EXPECT_NEAR (valueOf (p, "loudness"), 0.3035f, 1.0e-5f);
        EXPECT_FLOAT_EQ (valueOf (p, "smart"), 0.4f);
    }
}

TEST (Calibrate, ARequestDuringARunStartsItAfresh)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 480);
    p.startCalibration();
    feed (
        p, 480, steadySquare,
        []
        {
        return false;
        },
        (juce::int64) (2 * fs));
    // 2 s are 200 blocks of 480, or 96000 of the 192000 samples.
    EXPECT_NEAR (p.calibrateProgress.load(), 0.5f, 1.0e-6f);

    p.startCalibration();
    const auto fed = feed (
        p, 480, steadySquare,
        [&p]
        {
        return ! p.calibrating.load();
        },
        (juce::int64) (5 * fs));
    // A run that had merely carried on would have ended after another 96000 samples. The full
    // count shows that the second request threw the first half away, and 400 blocks of 480 hit it
    // exactly.
    EXPECT_EQ (fed, 192000);
    EXPECT_TRUE (p.calibrateDone.load());
}

TEST (Assistants, ARunThatHeardNothingWritesNothingAndSaysSo)
{
    ZoreVizuroProcessor p;
    // ANALYZE would set the limiter switch to 1 and the target to 2. Starting both at 0 makes an
    // unwanted write show up in the comparison below.
    p.setParameterValue ("limiteron", 0.0f);
    p.setParameterValue ("outputtarget", 0.0f);
    p.prepareToPlay (fs, 512);
    const auto before = parameterValues (p);

    p.startCalibration();
    p.startAnalysis();

    // Digital silence, and a hiss far below -80 dBFS.
    feed (
        p, 512,
        [] (juce::int64 i)
        {
        // The hiss steps through seven values from -5.0e-5 to 5.0e-5, a peak of about -86 dBFS. It
        // is there so that input which is not exactly zero also counts as nothing heard.
        return i < 100000 ? 0.0f : 5.0e-5f * (float) ((i % 7) - 3) / 3.0f;
        },
        [&p]
        {
        // The wait looks at the running flags, since the done flags stay false when nothing was
        // heard.
        return ! p.calibrating.load() && ! p.analyzing.load();
    },
        (juce::int64) (6 * fs));

    EXPECT_TRUE (p.calibrateNoInput.load());
    EXPECT_TRUE (p.analyzeNoInput.load());
    EXPECT_FALSE (p.calibrateDone.load());
    EXPECT_FALSE (p.analyzeDone.load());
    EXPECT_FALSE (p.hasPendingParameterWrites());
    // With nothing pending this call has to leave each parameter as it was.
    p.applyPendingParameterWrites();
    EXPECT_EQ (parameterValues (p), before);
    // No run has finished on this processor yet, so -90 is the value it started with.
    EXPECT_EQ (p.calibrateResult.floorDb.load(), -90.0f) << "the previous result stands";

    // The next run that hears something clears the flag and writes.
    p.startCalibration();
    feed (
        p, 512, steadySquare,
        [&p]
        {
        return p.calibrateDone.load();
        },
        (juce::int64) (5 * fs));
    EXPECT_FALSE (p.calibrateNoInput.load());
    p.applyPendingParameterWrites();
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.25f);
}

TEST (Assistants, NonFiniteSamplesAreLeftOutOfTheMeasurement)
{
    // Each call uses a fresh processor and runs both measurements over the same signal, so the two
    // result arrays differ only through the bad samples.
    const auto run = [] (bool poisoned)
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 256);
        p.startCalibration();
        p.startAnalysis();
        feed (
            p, 256,
            [poisoned] (juce::int64 i)
            {
            // The first bad sample is at index 5. The step of 10007 is odd, so infinity and NaN
            // take turns: 5 is infinity, 10012 is NaN. The 240000 samples of ANALYZE hold 24 of
            // them, and the peak at 1000 is not among them.
            if (poisoned && i % 10007 == 5)
                return i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

            return analyzeExample (i);
            },
            [&p]
            {
            return p.calibrateDone.load() && p.analyzeDone.load();
        },
            (juce::int64) (6 * fs));
        return std::array<float, 8> { p.calibrateResult.gate,    p.calibrateResult.loudness, p.calibrateResult.smart,
                                      p.calibrateResult.floorDb, p.analyzeResult.rmsDb,      p.analyzeResult.ceiling,
                                      p.analyzeResult.attack,    p.analyzeResult.sustain };
    };

    const auto clean = run (false), poisoned = run (true);

    for (size_t k = 0; k < clean.size(); ++k)
    {
        EXPECT_TRUE (std::isfinite (poisoned[k])) << k;
        // A small tolerance is needed because leaving samples out slightly changes what the
        // averages are taken over.
        EXPECT_NEAR (poisoned[k], clean[k], 1.0e-3f) << k;
    }
}

TEST (Analyze, RmsMinus20AndPeakMinus6GiveTheWorkedExample)
{
    ZoreVizuroProcessor p;
    // These three start at 0 so that the checks at the end can tell that ANALYZE itself switched
    // them on and chose target 2.
    p.setParameterValue ("punchknobon", 0.0f);
    p.setParameterValue ("limiteron", 0.0f);
    p.setParameterValue ("outputtarget", 0.0f);
    p.prepareToPlay (fs, 512);
    p.startAnalysis();

    const auto fed = feed (
        p, 512, analyzeExample,
        [&p]
        {
        return p.analyzeDone.load();
        },
        (juce::int64) (6 * fs));
    // 240000 is not a multiple of 512, so the run ends inside the 469th block, after 240128
    // samples.
    EXPECT_GE (fed, 240000);
    EXPECT_LT (fed - 512, 240000);

    // Crest 14 dB, loudness estimate -20.691 LUFS, so nothing over -14.
    EXPECT_NEAR (p.analyzeResult.rmsDb.load(), -20.0f, 1.0e-3f);
    EXPECT_NEAR (p.analyzeResult.peakDb.load(), -6.0f, 1.0e-3f);
    // The estimate lies 0.691 below the RMS of -20 dB.
    EXPECT_NEAR (p.analyzeResult.lufsEstimate.load(), -20.691f, 1.0e-3f);
    EXPECT_NEAR (p.analyzeResult.ceiling.load(), -1.1f, 1.0e-4f);
    EXPECT_NEAR (p.analyzeResult.attack.load(), 0.548f, 1.0e-4f);
    EXPECT_NEAR (p.analyzeResult.sustain.load(), 0.66f, 1.0e-4f);
    EXPECT_FALSE (p.analyzing.load());

    p.applyPendingParameterWrites();
    EXPECT_NEAR (valueOf (p, "limiterceiling"), -1.1f, 1.0e-4f);
    EXPECT_NEAR (valueOf (p, "transientattack"), 0.548f, 1.0e-4f);
    EXPECT_NEAR (valueOf (p, "transientsustain"), 0.66f, 1.0e-4f);
    EXPECT_EQ (valueOf (p, "punchknobon"), 1.0f);
    EXPECT_EQ (valueOf (p, "limiteron"), 1.0f);
    EXPECT_EQ (valueOf (p, "outputtarget"), 2.0f);
}

TEST (Assistants, ParametersAreWrittenOnTheMessageThreadNotInsideBlockProcessing)
{
    // A host listener that notes whether a change reached it from inside processBlock.
    struct HostSpy : juce::AudioProcessorListener
    {
        // A plain bool is enough, since the test calls processBlock itself and a change made
        // inside it would reach the listener on the same thread.
        bool inBlock = false;
        int duringBlocks = 0;
        std::vector<std::pair<int, float>> afterwards;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (inBlock)
                ++duringBlocks;
            else
                afterwards.emplace_back (index, value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
    };

    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 512);
    // The spy is added after preparation, so it notes only what happens from the runs onward.
    HostSpy spy;
    p.addListener (&spy);
    p.startCalibration();
    p.startAnalysis();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // ANALYZE is the longer run, 5 s against 4 s, so once it is done the results of both are
    // waiting. The loop has no other limit.
    for (juce::int64 position = 0; ! p.analyzeDone.load(); position += 512)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, analyzeExample (position + i));

        spy.inBlock = true;
        p.processBlock (buffer, midi);
        spy.inBlock = false;
    }

    EXPECT_EQ (spy.duringBlocks, 0);
    p.applyPendingParameterWrites();
    // The spy is declared after the processor and so is destroyed first; left in the list, it
    // would be a dangling pointer.
    p.removeListener (&spy);

    // gate, loudness, smart, then the six of ANALYZE, in that order.
    std::vector<juce::String> written;

    // The listener receives parameter indexes. Turning them into IDs keeps the expected list
    // independent of where each parameter stands in the processor.
    for (const auto& [index, value] : spy.afterwards)
        written.push_back (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index])->getParameterID());

    EXPECT_EQ (written, (std::vector<juce::String> { "gate", "loudness", "smart", "limiterceiling", "transientattack",
                                                     "transientsustain", "punchknobon", "limiteron", "outputtarget" }));
}

TEST (Assistants, ReleaseStopsAnalyzeButNotCalibrate)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 512);
    p.startCalibration();
    p.startAnalysis();
    feed (
        p, 512, steadySquare,
        []
        {
        return false;
        },
        (juce::int64) fs);

    p.releaseResources();
    EXPECT_FALSE (p.analyzing.load());
    EXPECT_EQ (p.analyzeProgress.load(), 0.0f);
    EXPECT_TRUE (p.calibrating.load());

    // Blocks continue without another prepareToPlay, which would itself stop the run. About 3 s
    // remain, so the limit of 4 s is enough.
    feed (
        p, 512, steadySquare,
        [&p]
        {
        return p.calibrateDone.load();
        },
        (juce::int64) (4 * fs));
    EXPECT_TRUE (p.calibrateDone.load()) << "calibration carried on";
    EXPECT_FALSE (p.analyzeDone.load()) << "analysis was cancelled without results";

    // Preparation stops a run without results; finished results stay.
    p.startCalibration();
    feed (
        p, 512, steadySquare,
        []
        {
        return false;
        },
        (juce::int64) fs);
    p.prepareToPlay (fs, 512);
    EXPECT_FALSE (p.calibrating.load());
    // The flag is left from the first, finished run; starting and then stopping a second one does
    // not clear it. Code that waits for a repeat run therefore has to watch calibrating as well.
    EXPECT_TRUE (p.calibrateDone.load());
}

// Both assistants alike: once a run has finished with a result, `...Done`
// stays set for as long as that result stands, through a second run that is
// still going, one stopped by a new stream and one that heard nothing; the
// result changes only when a later run finishes with one of its own.
TEST (Assistants, AFinishedResultStaysReadableUntilAnotherRunReplacesIt)
{
    struct Assistant
    {
        const char* name;
        void (*start) (ZoreVizuroProcessor&);
        std::atomic<bool> CaptureStatus::*running;
        std::atomic<bool> CaptureStatus::*done;
        std::atomic<bool> CaptureStatus::*noInput;
        float (*reading) (const ZoreVizuroProcessor&); // a figure of the result that follows the level
    };

    const Assistant assistants[] = {
        { "CALIBRATE", [] (ZoreVizuroProcessor& p) { p.startCalibration(); }, &CaptureStatus::calibrating,
          &CaptureStatus::calibrateDone, &CaptureStatus::calibrateNoInput,
          [] (const ZoreVizuroProcessor& p) { return p.calibrateResult.peakDb.load(); } },
        { "ANALYZE", [] (ZoreVizuroProcessor& p) { p.startAnalysis(); }, &CaptureStatus::analyzing,
          &CaptureStatus::analyzeDone, &CaptureStatus::analyzeNoInput,
          [] (const ZoreVizuroProcessor& p) { return p.analyzeResult.peakDb.load(); } },
    };

    const auto level = [] (float gain)
    {
        return [gain] (juce::int64 i)
        {
            return gain * steadySquare (i);
            };
    };

    for (const auto& a : assistants)
    {
        SCOPED_TRACE (a.name);
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 512);
        const auto runToTheEnd = [&] (const std::function<float (juce::int64)>& signal)
        {
            a.start (p);
            feed (
                p, 512, signal,
                []
                {
                return false;
                },
                512);
            ASSERT_TRUE ((p.*a.running).load());
            feed (
                p, 512, signal,
                [&]
                {
                return ! (p.*a.running).load();
                },
                (juce::int64) (6 * fs));
            ASSERT_FALSE ((p.*a.running).load());
        };

        runToTheEnd (level (1.0f)); // -20 dBFS
        ASSERT_TRUE ((p.*a.done).load());
        const float first = a.reading (p);
        EXPECT_NEAR (first, -20.0f, 1.0e-3f);

        // A second run, stopped by a new stream before it finishes.
        a.start (p);
        feed (
            p, 512, level (2.0f),
            []
            {
            return false;
            },
            (juce::int64) fs);
        EXPECT_TRUE ((p.*a.running).load());
        EXPECT_TRUE ((p.*a.done).load()) << "the first result stands while a second run goes";
        p.prepareToPlay (fs, 512);
        EXPECT_FALSE ((p.*a.running).load());
        EXPECT_TRUE ((p.*a.done).load()) << "a stopped run replaces nothing";
        EXPECT_EQ (a.reading (p), first);

        // A run that hears nothing says so and leaves the result.
        runToTheEnd (level (0.0f));
        EXPECT_TRUE ((p.*a.noInput).load());
        EXPECT_TRUE ((p.*a.done).load());
        EXPECT_EQ (a.reading (p), first);

        // One that finishes with a result of its own replaces it.
        runToTheEnd (level (2.0f)); // -14 dBFS
        EXPECT_FALSE ((p.*a.noInput).load());
        EXPECT_TRUE ((p.*a.done).load());
        EXPECT_NEAR (a.reading (p), -20.0f + gainToDb (2.0f), 1.0e-3f);
    }
}
