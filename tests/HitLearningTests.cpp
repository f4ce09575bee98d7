// The hit engine's classification and learning: timbre examples, learning
// passes, what a pass that heard nothing or non-finite input leaves, what the
// performer teaches against the map, and the morph's offsets.

#include "HitEngineTestSupport.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::hitengine;
using namespace voxtram::sounds;

TEST (HitClassifier, TimbreExamplesOfEarlierBuildsDecideAndInwardKKeepsOnlyHitsFarFromThem)
{
    struct Case
    {
        const char* what;
        int untaught;
        std::array<float, 3> distances; // to the nearest Kick, Snare, Hi-hat example; negative: none
        int expected;
    };
    // The nearest taught class wins, but the untaught class gets a head start: with Kick at 2.0
    // and Hi-hat at 2.4, an untaught Hi-hat stands, while at 1.0 against 2.0 it gives way to Kick.
    // An untaught class with no examples, such as Inward K, stands when the nearest example is far
    // (7.0) and yields when it is near (2.0). A negative distance must not be taken for the
    // nearest.
    const Case cases[] = {
        { "nothing taught: the untaught decision", 3, { -1.0f, -1.0f, -1.0f }, 3 },
        { "the nearest taught class", 3, { 1.0f, 3.0f, 2.0f }, 1 },
        { "the untaught class's head start", 3, { 2.0f, 3.0f, 2.4f }, 3 },
        { "Inward K near a taught example", 4, { 2.0f, 3.0f, 4.0f }, 1 },
        { "Inward K far from every example", 4, { 7.0f, 8.0f, 9.0f }, 4 },
        { "an untaught Snare far from the taught Kick", 2, { 7.0f, -1.0f, -1.0f }, 2 },
        { "an untaught Snare near the taught Kick", 2, { 2.0f, -1.0f, -1.0f }, 1 },
    };

    for (const auto& c : cases)
    {
        const HitCall untaught { c.untaught, 0.7f, 0.0f };
        ExampleDistances d;
        d.distance = c.distances;
        const auto call = callFromTimbres (untaught, d);
        EXPECT_EQ (call.hitClass, c.expected) << c.what;
        EXPECT_GE (call.strength, 0.5f) << c.what;
        EXPECT_LE (call.strength, 1.0f) << c.what;
    }
}

TEST (HitDetector, ThreeSnarePassesCountThreeAndBlendTheirMeans)
{
    // What one pass alone learns from each take (the passes lie apart, over silence).
    std::vector<float> means;

    // The seed depends on the pass, so the three takes differ, and calling this again with the
    // same pass gives the same samples to both detectors.
    const auto passTake = [] (int pass)
    {
        return makeTake (std::vector<Sound> (HitDetector::passHitsWanted, Sound::snare), fs, -12.0f, 0.25, 40 + pass, 3.0f)
            .samples;
    };

    for (int pass = 0; pass < 3; ++pass)
    {
        HitDetector alone;
        alone.prepare (fs);
        // Class numbers start at 1, so 2 asks for the snare, while its records are at index 1.
        alone.learnRequest = 2;
        runDetector (alone, passTake (pass), 256);
        EXPECT_EQ (alone.learningClass.load(), 0) << "a pass ends once it has heard its hits";
        means.push_back (alone.snapshotProfiles().lowRatio[1]);
    }

    HitDetector d;
    d.prepare (fs);

    for (int pass = 0; pass < 3; ++pass)
    {
        d.learnRequest = 2;
        runDetector (d, passTake (pass), 256);
        // A second of silence separates the passes, so the tail of one take doesn't run into the
        // next.
        runDetector (d, std::vector<float> ((size_t) fs, 0.0f), 256);
    }

    const auto set = d.snapshotProfiles();
    EXPECT_EQ (set.count[1], 3);
    EXPECT_EQ (d.learnedMask.load(), 2);
    EXPECT_EQ (d.learningClass.load(), 0);
    // Each later pass keeps 0.64 of the old mean and adds 0.36 of the new one, which leaves the
    // three passes with weights of 0.41, 0.23 and 0.36. Means of 0.2, 0.4 and 0.6 would blend to
    // about 0.39.
    EXPECT_NEAR (set.lowRatio[1], 0.64f * (0.64f * means[0] + 0.36f * means[1]) + 0.36f * means[2], 1.0e-3f);
    // printCount is indexed by the class number itself, so the snare is at 2 here and not at 1 as
    // in count.
    EXPECT_EQ (set.printCount[2], 3 * HitDetector::passHitsWanted) << "every hit of every pass an example of its class";
}

TEST (HitDetector, APassThatHeardNoHitLeavesTheProfilesAsTheyWere)
{
    HitDetector d;
    d.prepare (fs);
    d.loadProfiles (exampleHits());
    const auto before = d.snapshotProfiles();

    d.learnRequest = 1;
    // Runs a little past the longest time a pass may take, so the pass ends by its time limit.
    // Stopping sooner would leave it open and the next check would fail.
    runDetector (d, std::vector<float> ((size_t) ((HitDetector::learnMostSeconds + 0.2) * fs), 0.0f), 256);
    EXPECT_EQ (d.learningClass.load(), 0) << "the pass ended, its time run out";
    EXPECT_EQ (d.snapshotProfiles(), before);
    EXPECT_EQ (d.learnedMask.load(), 7);

    // Steady hiss holds no hit either (the pass starts once it is under way).
    const auto hiss = noiseOrHum (false, -30.0f, HitDetector::learnMostSeconds + 1.0);
    // Both runs are cut from one signal, so the hiss goes on without a break and the start of the
    // pass brings no new onset.
    runDetector (d, std::vector<float> (hiss.begin(), hiss.begin() + 24000), 256);
    d.learnRequest = 2;
    runDetector (d, std::vector<float> (hiss.begin() + 24000, hiss.end()), 256);
    EXPECT_EQ (d.learningClass.load(), 0);
    EXPECT_EQ (d.snapshotProfiles(), before);
}

TEST (HitDetector, ClearForgetsEveryProfile)
{
    HitDetector d;
    d.prepare (fs);
    d.loadProfiles (exampleHits());
    d.clearLearnRequest = true;
    // The flag is a request that the detector acts on while it processes, so one block has to run
    // before the profiles are empty.
    runDetector (d, std::vector<float> (256, 0.0f), 256);
    EXPECT_EQ (d.learnedMask.load(), 0);
    EXPECT_EQ (d.snapshotProfiles(), HitProfileSet {});
}

TEST (HitDetector, NonFiniteInputNeitherSticksNorReachesAProfile)
{
    HitDetector d;
    d.prepare (fs);
    // The pass is opened before the damaged take, so the NaN and the infinity arrive while the
    // detector is learning.
    d.learnRequest = 2;

    auto take = makeTake (std::vector<Sound> (HitDetector::passHitsWanted, Sound::snare), fs, -12.0f, 0.25, 3);
    take.samples[5000] = std::numeric_limits<float>::quiet_NaN();
    take.samples[9000] = std::numeric_limits<float>::infinity();
    runDetector (d, take.samples, 256);
    runDetector (d, std::vector<float> ((size_t) fs, 0.0f), 256);

    const auto set = d.snapshotProfiles();
    // The pass must still complete and be counted once. A value that stuck in the detector's
    // running state could keep it from hearing the remaining hits.
    EXPECT_EQ (set.count[1], 1);

    for (const float v : { set.transient[1], set.lowRatio[1], set.highRatio[1], set.zcr[1] })
        EXPECT_TRUE (std::isfinite (v));

    // And it goes on classifying.
    const auto later = makeTake ({ Sound::kick }, fs, -12.0f, 0.3, 4);
    // A kick after the damage shows that the state recovered, not just that the profile stayed
    // finite.
    EXPECT_EQ (classAt (runDetector (d, later.samples, 256), later.hits[0].first, 256), (int) HitClass::Kick);
    EXPECT_TRUE (std::isfinite (d.lastFeatures().transient));
}

TEST (HitDetector, WhatThePerformerTeachesDecidesOverTheMapAtSeveralLevels)
{
    // The kit's snare taught as Hi-hat, and its hi-hat as Snare: the
    // performer's examples decide where they lie, whatever the map says.
    for (const float level : { -24.0f, -6.0f })
    {
        HitDetector d;
        d.prepare (fs);
        const auto snares = makeTake (std::vector<Sound> (12, Sound::snare), fs, level, 0.3, 77, 3.0f);

        // The same snares are read before and after teaching by the same detector, so the change
        // of class comes from the examples. Above 0.8 of twelve means at least ten.
        EXPECT_GT (shareReading (d, snares, (int) HitClass::Snare, 256), 0.8f) << level << " dBFS: untaught, the map's Snare";
        // The kick is taught as itself, so all three classes have examples and the swapped pair
        // has to win against a full set. The takes use seeds other than the 77 of the snares being
        // tested.
        learn (d, Sound::kick, 1, level, 256, 100);
        learn (d, Sound::snare, 3, level, 256, 200);
        learn (d, Sound::hiHat, 2, level, 256, 300);
        EXPECT_GT (shareReading (d, snares, (int) HitClass::HiHat, 256), 0.8f) << level << " dBFS: taught, what was taught";
    }
}

TEST (HitMorph, WithAdaptiveHitOffTheOffsetsDecayWhileDetectionGoesOn)
{
    ZoreVizuroProcessor p;
    p.setParameterValue ("adaptivehit", 1.0f);
    p.setParameterValue ("adaptmix", 1.0f);
    p.prepareToPlay (fs, 256);

    const auto take = makeTake ({ Sound::kick, Sound::kick, Sound::kick, Sound::kick }, fs, -10.0f, 0.25, 9);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    bool kickSeen = false;

    const auto feed = [&] (size_t start)
    {
        // The processor writes its output into the same buffer, so both channels are filled again
        // from the take before each block.
        for (int c = 0; c < 2; ++c)
            std::copy (take.samples.begin() + (long) start, take.samples.begin() + (long) start + 256,
                       buffer.getWritePointer (c));

        p.processBlock (buffer, midi);
    };

    // Shared by the two loops, so the second goes on at the block where the first stopped and the
    // detector hears one unbroken take.
    size_t position = 0;
    float raised = 0.0f;

    // Up to just after the second kick.
    for (; position + 256 <= (size_t) take.hits[1].first + 2048; position += 256)
    {
        feed (position);
        raised = std::max (raised, p.getEngine()->hitMorph().sub);
    }

    // The highest value shows that kicks raised the offset. The check after it makes sure some is
    // left at this moment, because a decay from zero would prove nothing.
    ASSERT_GT (raised, 0.05f) << "kicks raised the sub offset";
    ASSERT_GT (p.getEngine()->hitMorph().sub, 0.01f);

    p.setParameterValue ("adaptivehit", 0.0f);

    for (; position + 256 <= take.samples.size(); position += 256)
    {
        // Read before the block is fed, so the expectation covers exactly one step of decay.
        const float previous = p.getEngine()->hitMorph().sub;
        feed (position);
        // Every block must shrink the offset by the same factor: a share of 0.1 would take 0.5 to
        // 0.45. The third and fourth kicks fall in this stretch, and a push from either would
        // break the equality.
        EXPECT_NEAR (p.getEngine()->hitMorph().sub, (1.0f - blockShare (0.08f, 256, fs)) * previous, 1.0e-6f);
        // Remembers a kick seen in some earlier block, since the published class may have changed
        // again by the end of the take.
        kickSeen = kickSeen || p.detectedHitClass.load() == (int) HitClass::Kick;
    }

    EXPECT_TRUE (kickSeen) << "detection is still published";
}
