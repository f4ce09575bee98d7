// What of the hit engine's learning survives: loads that keep only what a
// detector could have learned, preparation, a state round trip, and restores
// racing the audio thread.

#include "HitEngineTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::hitengine;
using namespace voxtram::sounds;

// Gives a detector known hit profiles, by loading a set or by teaching it sounds, then compares a
// snapshot with what went in after a load, a preparation or a restore. The processor tests reach
// the detector through getHitDetector(), so saved state and audio blocks act on the same profiles.
// One test also counts how snares are read, to show that the kept profiles still steer detection.
TEST (HitDetector, ALoadKeepsOnlyProfilesADetectorCouldHaveLearned)
{
    // Each fault sits in a different profile, so a check that failed to catch its own would leave
    // that profile in the snapshot.
    auto set = exampleHits();
    set.transient[0] = std::numeric_limits<float>::quiet_NaN();
    set.highRatio[1] = 1.5f;
    set.count[2] = 12;

    HitDetector d;
    d.loadProfiles (set);
    const auto loaded = d.snapshotProfiles();
    EXPECT_EQ (loaded, HitProfileSet {});
    EXPECT_EQ (d.learnedMask.load(), 0);

    set = exampleHits();
    set.count[1] = -3; // reads as not learned, as saved states have always had it
    d.loadProfiles (set);
    // 5 is 1 + 4: bit 1 has gone while bits 0 and 2 stand, though slot 1 keeps its figures.
    EXPECT_EQ (d.learnedMask.load(), 5);
    EXPECT_EQ (d.snapshotProfiles().transient[1], set.transient[1]);
}

TEST (HitDetector, LearnedProfilesSurvivePreparationAndAStateRoundTrip)
{
    // Snares taught as Hi-hat: they read Hi-hat only while the teaching holds.
    const auto readsTaught = [] (ZoreVizuroProcessor& p, int block)
    {
        std::vector<Sound> sounds (9, Sound::snare);
        const auto take = makeTake (sounds, fs, -12.0f, 0.3, 55, 3.0f);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        int right = 0;
        size_t nextHit = 0;
        // -1 before the first hit, 0 while a hit awaits its class, then the class read, so each
        // hit counts at most once.
        int firstClassSinceHit = -1;

        for (size_t s = 0; s + (size_t) block <= take.samples.size(); s += (size_t) block)
        {
            for (int c = 0; c < 2; ++c)
                std::copy (take.samples.begin() + (long) s, take.samples.begin() + (long) s + block, buffer.getWritePointer (c));

            // True in the block that holds the hit: with blocks of 256, a hit at sample 300 waits
            // until s is 256, as 512 > 300.
            if (nextHit < take.hits.size() && (int) (s + (size_t) block) > take.hits[nextHit].first)
            {
                firstClassSinceHit = 0;
                ++nextHit;
            }

            p.processBlock (buffer, midi);

            if (firstClassSinceHit == 0 && p.detectedHitClass.load() != 0)
            {
                firstClassSinceHit = p.detectedHitClass.load();
                right += firstClassSinceHit == (int) HitClass::HiHat ? 1 : 0;
            }
        }

        return right;
    };

    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 256);
    const int unlearned = readsTaught (p, 256);

    learn (*p.getHitDetector(), Sound::snare, 3, -12.0f, 256, 200);
    learn (*p.getHitDetector(), Sound::hiHat, 2, -12.0f, 256, 300);
    // 6 is 2 + 4, one bit for each lesson. Without both, the comparisons below would prove
    // nothing.
    ASSERT_EQ (p.getLearnedMask(), 6);
    const auto learned = p.getHitDetector()->snapshotProfiles();

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), learned) << "preparation keeps them";
    p.prepareToPlay (fs, 256);
    const int afterPrepare = readsTaught (p, 256);

    ZoreVizuroProcessor restored;
    // The state goes in before preparation, so the profiles must outlast that step too.
    loadState (restored, saveState (p));
    restored.prepareToPlay (fs, 256);
    EXPECT_EQ (restored.getHitDetector()->snapshotProfiles(), learned);

    EXPECT_LE (unlearned, 1);
    EXPECT_GE (afterPrepare, 8);
    EXPECT_EQ (readsTaught (restored, 256), afterPrepare);
}

TEST (HitDetector, ARestoreNeverLosesItsProfilesWhateverTheAudioThreadDoes)
{
    ZoreVizuroProcessor source;
    source.getHitDetector()->loadProfiles (exampleHits());
    const auto withHits = saveState (source);

    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 32);
    std::atomic<bool> stop { false };

    // Blocks of one sample make processBlock come round as often as possible. The thread borrows p
    // and stop by reference, so it must be joined before they go out of scope.
    std::thread audio (
        [&]
        {
        juce::AudioBuffer<float> buffer (2, 1);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    });

    int lost = 0;

    for (int i = 0; i < 2000; ++i)
    {
        loadState (p, withHits);
        lost += p.getHitDetector()->snapshotProfiles() == exampleHits() ? 0 : 1;
    }

    // The restore's own steps, back to back, so that the audio thread's
    // clear falls inside the load as often as it can.
    auto& detector = *p.getHitDetector();

    for (int i = 0; i < 200000; ++i)
    {
        // The clear is asked for before the load, so serving it late must not wipe the new
        // profiles.
        detector.clearLearnRequest = true;
        detector.loadProfiles (exampleHits());
        lost += detector.snapshotProfiles() == exampleHits() ? 0 : 1;
    }

    stop = true;
    audio.join();
    EXPECT_EQ (lost, 0);
}
