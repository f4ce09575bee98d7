/*
 * Drives the whole processor the way a host does: it sets parameters, prepares, hands over blocks
 * and reads back the audio, the latency and the published status values. Requests such as learning
 * or clearing are only posted by their calls and take effect in the next block that is not
 * bypassed, so those tests check the state before and after running one. Preparation fixes the
 * latency, and the bypass tests use that figure to line the output up with the input. Setting a
 * parameter acts at once, without a block.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace voxtram;
using namespace voxtram::test;

TEST (ProcessorShell, FreshProcessorAnswersTheHostAsAStereoEffect)
{
    ZoreVizuroProcessor p;

    EXPECT_EQ (p.getName(), "VOXTRAM");
    EXPECT_EQ (p.getNumPrograms(), 2);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Defaults");
    EXPECT_EQ (p.getProgramName (1), "Veduver Uzuvo");
    // An index past the two programs gives an empty name.
    EXPECT_EQ (p.getProgramName (3), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi()) << "a note for every hit heard";
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    // The latency is zero only until prepareToPlay; the bypass and preparation tests expect more
    // than zero after it.
    EXPECT_EQ (p.getLatencySamples(), 0);

    // The bus pointers below are dereferenced at index 0, so a missing bus has to stop the test
    // here.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
}

// A host's program list: each program sets what its name says, over
// whatever was set before, and the profile slots stay.
TEST (ProcessorShell, EachProgramSetsWhatItsNameSaysAndKeepsTheSlots)
{
    // Two references built by direct calls: one holds the factory preset, the other the defaults.
    // The programs must end up at the same values.
    ZoreVizuroProcessor factory, defaults;
    factory.applyFactoryPreset();
    defaults.resetAllParametersToDefaults();

    ZoreVizuroProcessor p;
    // Slot 2 is saved before any program is chosen, so the loop can show that programs leave it in
    // place.
    p.setParameterValue ("gate", 0.9f);
    p.saveProfile (2);

    // The order 1, 0, 1 applies each program on top of the other, so a parameter that one of them
    // failed to write would keep the other's value.
    for (const auto& [program, reference] : { std::pair { 1, &factory }, std::pair { 0, &defaults }, std::pair { 1, &factory } })
    {
        // Moved before each change so that the program has something to overwrite.
        p.setParameterValue ("eqhigh", 7.0f);
        p.setCurrentProgram (program);
        EXPECT_EQ (p.getCurrentProgram(), program);

        // Compares the normalised values exactly, index by index, which works because all
        // processors list their parameters in the same order.
        for (int i = 0; i < p.getParameters().size(); ++i)
            EXPECT_EQ (p.getParameters()[i]->getValue(), reference->getParameters()[i]->getValue())
                << p.getProgramName (program) << ": " << p.getParameters()[i]->getName (100);

        EXPECT_TRUE (p.hasProfile (2)) << p.getProgramName (program);
    }

    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 1) << "a program past the list changes nothing";
}

TEST (ProcessorShell, AcceptsEveryBusLayoutAHostProposes)
{
    ZoreVizuroProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Mono and stereo in all four pairings, including those where input and output differ. The
    // first pair is spelled out so that the type of the list can be deduced.
    for (const auto& [in, out] : { std::pair { mono, mono }, { mono, stereo }, { stereo, mono }, { stereo, stereo } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    }
}

TEST (ProcessorShell, EditorCanBeCreatedAndDestroyed)
{
    ZoreVizuroProcessor p;
    // createEditor hands ownership to the caller. Declared after the processor, the editor is
    // destroyed first, as JUCE requires of an editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), &p);
}

// These are read before any preparation or block, so they are what an editor opened at once would
// show. The level and loudness readings start at -90 or -70, not at zero, except for the
// calibration peak and the two output peaks. The target of -14 agrees with the default choice of
// outputtarget, "YouTube -14 LUFS".
TEST (ProcessorShell, StatusValuesStartAtTheirDocumentedValues)
{
    ZoreVizuroProcessor p;

    EXPECT_EQ (p.outputPeakLeft.load(), 0.0f);
    EXPECT_EQ (p.outputPeakRight.load(), 0.0f);
    EXPECT_EQ (p.detectedHitClass.load(), 0);
    EXPECT_EQ (p.detectedHitStrength.load(), 0.0f);
    EXPECT_FALSE (p.calibrateRequested.load());
    EXPECT_FALSE (p.calibrating.load());
    EXPECT_FALSE (p.calibrateDone.load());
    EXPECT_EQ (p.calibrateProgress.load(), 0.0f);
    EXPECT_EQ (p.calibrateResult.gate.load(), 0.0f);
    EXPECT_EQ (p.calibrateResult.loudness.load(), 0.0f);
    EXPECT_EQ (p.calibrateResult.smart.load(), 0.0f);
    EXPECT_EQ (p.calibrateResult.floorDb.load(), -90.0f);
    EXPECT_EQ (p.calibrateResult.peakDb.load(), 0.0f);
    EXPECT_FALSE (p.analyzeRequested.load());
    EXPECT_FALSE (p.analyzing.load());
    EXPECT_FALSE (p.analyzeDone.load());
    EXPECT_EQ (p.analyzeProgress.load(), 0.0f);
    EXPECT_EQ (p.analyzeResult.rmsDb.load(), -90.0f);
    EXPECT_EQ (p.analyzeResult.peakDb.load(), -90.0f);
    EXPECT_EQ (p.analyzeResult.lufsEstimate.load(), -70.0f);
    EXPECT_EQ (p.analyzeResult.ceiling.load(), -1.0f);
    EXPECT_EQ (p.analyzeResult.attack.load(), 0.42f);
    EXPECT_EQ (p.analyzeResult.sustain.load(), 0.52f);
    EXPECT_EQ (p.measuredLufs.load(), -70.0f);
    EXPECT_EQ (p.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (p.truePeakDb.load(), -90.0f);
    EXPECT_EQ (p.targetLufs.load(), -14.0f);
    EXPECT_EQ (p.getLastHitName(), "None");
    EXPECT_EQ (p.getLearnMode(), 0);
    EXPECT_EQ (p.getLearnProgress(), 0.0f);
    EXPECT_EQ (p.getLearnedMask(), 0);
}

// Numbers outside 1 to 4 read as "None", negative ones included.
TEST (ProcessorShell, HitClassNamesCoverEveryNumber)
{
    const std::pair<int, const char*> cases[] = { { 0, "None" },     { 1, "Kick" }, { 2, "Snare" }, { 3, "Hi-hat" },
                                                  { 4, "Inward K" }, { 5, "None" }, { -1, "None" } };
    ZoreVizuroProcessor p;

    for (const auto& [hitClass, name] : cases)
    {
        EXPECT_EQ (ZoreVizuroProcessor::hitClassName (hitClass), name);
        // Written straight into the status value: getLastHitName derives the name from it on each
        // call, with no block in between.
        p.detectedHitClass = hitClass;
        EXPECT_EQ (p.getLastHitName(), name);
    }
}

// The default venue is not 0, so the first call is already a change and rewrites loudness. The new
// value can be read as soon as setParameterValue returns.
TEST (VenueCoupling, ChangingVenueRewritesLoudness)
{
    ZoreVizuroProcessor p;

    p.setParameterValue ("venue", 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.09f);

    p.setParameterValue ("venue", 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.28f);
}

TEST (VenueCoupling, AutomatedLoudnessStaysUntilVenueChangesAgain)
{
    ZoreVizuroProcessor p;

    p.setParameterValue ("venue", 0.0f);
    // Overrides the 0.09 that venue 0 has just written.
    p.setParameterValue ("loudness", 0.77f);
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.77f);

    p.setParameterValue ("venue", 0.0f); // no change of venue: no rewrite
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.77f);

    // A real change of venue wins over the value set by hand: 0.77 becomes 0.28.
    p.setParameterValue ("venue", 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.28f);
}

TEST (Bypass, OutputIsTheInputBitForBitDelayedByTheLatencyAndPeaksStillUpdate)
{
    // Bypassed from the start: no crossfade from the chain is under way.
    ZoreVizuroProcessor p;
    // Set before preparation, so the first block is already fully bypassed.
    p.setParameterValue ("bypass", 1.0f);
    p.prepareToPlay (48000.0, 256);
    // Leaves a learning request pending, to be checked after the bypassed block.
    p.startLearning (2);
    const int latency = p.getLatencySamples();
    // The latency must fall inside the block, so that one block shows both parts: the silence
    // before the delayed signal and the start of the signal itself.
    ASSERT_GT (latency, 0);
    ASSERT_LT (latency, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (7);

    // The channels get different levels, so swapped channels or swapped peaks would show.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (c == 0 ? 0.5f : 0.25f));

    // processBlock works in place, so the input has to be copied first.
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
    {
        // The delay starts out empty, so the first latency samples must be exactly zero. From
        // there on output sample latency + i is input sample i, up to the end of the block.
        EXPECT_EQ (buffer.getMagnitude (c, 0, latency), 0.0f);
        // Compares the bytes, which is stricter than comparing floats: even 0 and -0 would differ.
        EXPECT_EQ (
            std::memcmp (buffer.getReadPointer (c, latency), input.getReadPointer (c), (size_t) (256 - latency) * sizeof (float)),
            0);
    }

    // The peaks describe what leaves the processor after the delay, not what came in.
    EXPECT_EQ (p.outputPeakLeft.load(), buffer.getMagnitude (0, 0, 256));
    EXPECT_EQ (p.outputPeakRight.load(), buffer.getMagnitude (1, 0, 256));
    EXPECT_GT (p.outputPeakLeft.load(), 0.0f);
    EXPECT_EQ (p.getHitDetector()->learnRequest.load(), 2) << "a bypassed block leaves requests pending";

    // With bypass off, the next block takes the request that was left waiting, and learning of
    // class 2 begins.
    p.setParameterValue ("bypass", 0.0f);
    runOneBlock (p);
    EXPECT_EQ (p.getHitDetector()->learnRequest.load(), 0);
    EXPECT_EQ (p.getLearnMode(), 2);
}

// The bypassed signal is the input as late as the latency reported (with
// the linear-phase EQ, 128 samples more), through the bypass parameter and
// the host's own bypass alike, at any block size, from the end of the
// crossfade on (the host's bypass crossfades as the parameter does): a host
// that compensates hears nothing move in time.
TEST (Bypass, WithALatencyTheBypassedSignalIsTheInputThatMuchLater)
{
    for (const bool linearPhase : { false, true })
        for (const bool hostBypass : { false, true })
        {
            for (const int blockSize : { 1, 7, 64, 511, 4096 })
            {
                SCOPED_TRACE (std::string (hostBypass ? "host bypass" : "bypass parameter") + ", block "
                              + std::to_string (blockSize) + (linearPhase ? ", linear phase" : ""));
                ZoreVizuroProcessor p;
                // The linear-phase choice changes the latency, so it is set before preparation
                // reports it.
                p.setParameterValue ("lineareq", linearPhase ? 1.0f : 0.0f);
                p.prepareToPlay (48000.0, blockSize);
                const int prepared = p.getLatencySamples();

                juce::Random random (3);
                std::vector<float> input, output;
                juce::MidiBuffer midi;
                // The run is 12288 samples at least: the first third plays through the chain and
                // the rest is bypassed. When the block size does not divide the total, the last
                // block runs past it, so the check below goes by output.size().
                const int total = 3 * 4096;
                int latency = 0, switchedAt = -1;

                for (int done = 0; done < total; done += blockSize)
                {
                    juce::AudioBuffer<float> block (2, blockSize);
                    for (int i = 0; i < blockSize; ++i)
                    {
                        // Both channels carry the same signal, so one input list is enough and
                        // only channel 1 of the output is kept.
                        const float x = random.nextFloat() - 0.5f;
                        block.setSample (0, i, x);
                        block.setSample (1, i, x);
                        input.push_back (x);
                    }

                    // The switch happens at the first block that starts at or after sample 4096:
                    // with blocks of 511 that is sample 4599, with blocks of 64 exactly 4096.
                    const bool bypassNow = done >= total / 3;
                    if (bypassNow && switchedAt < 0)
                        switchedAt = done;
                    if (! hostBypass)
                        p.setParameterValue ("bypass", bypassNow ? 1.0f : 0.0f);

                    // The host's bypass is a different entry point. The bypass parameter stays
                    // untouched in that case, so each route is tested by itself.
                    if (hostBypass && bypassNow)
                        p.processBlockBypassed (block, midi);
                    else
                        p.processBlock (block, midi);

                    latency = p.getLatencySamples();
                    for (int i = 0; i < blockSize; ++i)
                        output.push_back (block.getSample (1, i));
                }

                ASSERT_EQ (latency, prepared) << "known from preparation on";
                ASSERT_GT (latency, linearPhase ? 128 : 0);
                int wrong = 0;
                // 20 ms at 48000 Hz is 960 samples. During the fade the output is a mix and equals
                // neither signal, so for a switch at 4096 the comparison starts at sample 5056.
                const auto fade = (size_t) std::ceil (0.02 * 48000.0); // the host's bypass crossfades too
                // The input from before the switch is needed as well, since each output sample is
                // looked up latency samples earlier. The processor must therefore feed its delay
                // while the chain is still playing.
                for (size_t t = (size_t) switchedAt + fade; t < output.size(); ++t)
                    wrong += output[t] != input[t - (size_t) latency] ? 1 : 0;
                EXPECT_EQ (wrong, 0);
            }
        }
}

TEST (OutputPeaks, OneChannelBlockPublishesTheSamePeakOnBothSides)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (44100.0, 32);

    juce::AudioBuffer<float> buffer (1, 32);
    buffer.clear();
    // A negative click, because the peak is a magnitude and must not miss it.
    buffer.setSample (0, 5, -0.625f);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    // The click comes out once the latency has passed.
    for (int block = 0; block < 8; ++block)
    {
        // The click is only in the first block; the buffer is cleared after each pass, so later
        // blocks feed silence. Eight blocks of 32 give it 256 samples to come through.
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.outputPeakLeft.load(), buffer.getMagnitude (0, 0, 32)) << "the peak of what goes out";
        EXPECT_EQ (p.outputPeakRight.load(), p.outputPeakLeft.load());
        loudest = std::max (loudest, p.outputPeakLeft.load());
        buffer.clear();
    }

    // The chain shapes the click, so its exact height is not fixed, only that it was clearly
    // heard.
    EXPECT_GT (loudest, 0.1f);
}

TEST (OutputPeaks, EmptyAndChannelLessBlocksPublishZero)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (44100.0, 32);
    // Set by hand so that the first zero read below can only have been written by the block.
    p.outputPeakLeft = 0.5f;
    p.outputPeakRight = 0.5f;

    // First a buffer with no channels, then one with two channels and no samples. Both must pass
    // through without reading audio.
    for (const int channels : { 0, 2 })
    {
        juce::AudioBuffer<float> buffer (channels, 0);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.outputPeakLeft.load(), 0.0f);
        EXPECT_EQ (p.outputPeakRight.load(), 0.0f);
    }
}

// Classes run from 1 to 3 and anything outside is moved to the nearer end: -4 becomes 1 and 7
// becomes 3. The limit is applied when the request is posted, so the detector already holds the
// limited number before the block runs.
TEST (HitLearning, StartLearningLimitsTheClassAndTheAudioThreadTakesIt)
{
    const std::pair<int, int> cases[] = { { 0, 1 }, { -4, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 7, 3 } };

    for (const auto& [asked, learned] : cases)
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (48000.0, 64);
        p.startLearning (asked);
        EXPECT_EQ (p.getHitDetector()->learnRequest.load(), learned);
        runOneBlock (p);
        EXPECT_EQ (p.getLearnMode(), learned) << "asked for " << asked;
    }
}

TEST (HitLearning, ClearRequestForgetsEveryProfileOnTheNextBlock)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 64);
    // Loads three profiles directly, without learning; each sets one bit of the mask, hence 0b111.
    p.getHitDetector()->loadProfiles (exampleHits());
    EXPECT_EQ (p.getLearnedMask(), 0b111);

    p.clearLearnedHits();
    EXPECT_EQ (p.getLearnedMask(), 0b111) << "nothing happens before the audio thread runs";

    runOneBlock (p);
    EXPECT_EQ (p.getLearnedMask(), 0);
    // The mask alone could be cleared with data left behind, so the profiles are compared with an
    // empty set as well.
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), HitProfileSet {});
}

// Both requests wait for the same block. The profiles must be gone and the pass for class 3 still
// running, so the clear may not cancel the learning asked for after it.
TEST (HitLearning, ClearAndLearnInOneBlockClearFirstThenLearn)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.getHitDetector()->loadProfiles (exampleHits());
    p.clearLearnedHits();
    p.startLearning (3);
    runOneBlock (p);

    EXPECT_EQ (p.getLearnedMask(), 0);
    EXPECT_EQ (p.getLearnMode(), 3);
}

// Separates what preparation keeps from what it resets. Learned profiles and finished results
// survive, while a running learning pass, a running analysis and the last detected hit are
// dropped.
TEST (Preparation, KeepsLearnedHitsAndResetsWhatPreparationOwns)
{
    ZoreVizuroProcessor p;
    p.getHitDetector()->loadProfiles (exampleHits());
    p.startLearning (1);
    runOneBlock (p);
    ASSERT_EQ (p.getLearnMode(), 1);

    // Everything preparation should reset is first moved away from its resting value, so an
    // omitted reset would show.
    p.setParameterValue ("antifeedback", 0.0f);
    p.detectedHitClass = 2;
    p.analyzing = true;
    p.calibrateDone = true;
    p.prepareToPlay (96000.0, 512);

    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
    EXPECT_EQ (p.getLearnedMask(), 0b111);
    EXPECT_EQ (p.getLearnMode(), 0) << "a learning pass does not survive preparation";
    // Preparation turns this parameter back on even though it was switched off just before.
    EXPECT_EQ (valueOf (p, "antifeedback"), 1.0f);
    EXPECT_EQ (p.detectedHitClass.load(), 0);
    EXPECT_FALSE (p.analyzing.load());
    EXPECT_TRUE (p.calibrateDone.load()) << "finished results stay readable";

    // The latency follows the rate (the limiter's look-ahead is a
    // millisecond), known before the first block and unchanged by it.
    const int latency = p.getLatencySamples();
    // One millisecond at 96000 Hz is 96 samples. The limiter's look-ahead accounts for those, and
    // the total must be larger because the limiter is not the only source of delay.
    EXPECT_GT (latency, 96);
    runOneBlock (p);
    EXPECT_EQ (p.getLatencySamples(), latency);
}
