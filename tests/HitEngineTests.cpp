// The adaptive hit engine: where hits are found and when they are named,
// classification, learning, and what survives preparation and restores.

#include "EngineTestSupport.h"
#include "engine/hits/HitDetector.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <thread>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::sounds;

namespace
{
constexpr double fs = 48000.0;

struct BlockResult
{
    int start;
    HitDetector::Detection detection;
};

std::vector<BlockResult> runDetector (HitDetector& d, const std::vector<float>& x, int block)
{
    std::vector<BlockResult> out;
    juce::AudioBuffer<float> b (1, block);

    for (size_t s = 0; s + (size_t) block <= x.size(); s += (size_t) block)
    {
        std::copy (x.begin() + (long) s, x.begin() + (long) s + block, b.getWritePointer (0));
        out.push_back ({ (int) s, d.process (b) });
    }

    return out;
}

// The class reported for a hit: the first one within 40 ms of its onset.
int classAt (const std::vector<BlockResult>& results, int onset, int block)
{
    for (const auto& r : results)
        if (r.start + block > onset && r.start < onset + (int) (0.04 * fs) && r.detection.hitClass != 0)
            return r.detection.hitClass;

    return 0;
}

// Three learning passes of a sound repeated throughout the pass, as many
// times as a pass listens for.
void learn (HitDetector& d, Sound sound, int hitClass, float levelDb, int block, int seed)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        d.learnRequest = hitClass;
        runDetector (
            d, makeTake (std::vector<Sound> (HitDetector::passHitsWanted, sound), fs, levelDb, 0.25, seed + pass, 3.0f).samples,
            block);

        while (d.learningClass.load() != 0)
            runDetector (d, std::vector<float> ((size_t) block * 8, 0.0f), block);
    }
}

// The share of a take's hits that read `hitClass`.
float shareReading (HitDetector& d, const Take& take, int hitClass, int block)
{
    const auto results = runDetector (d, take.samples, block);
    int reading = 0;

    for (const auto& [onset, sound] : take.hits)
        reading += classAt (results, onset, block) == hitClass ? 1 : 0;

    return (float) reading / (float) take.hits.size();
}

// Every hit the detector names over a signal in blocks of `block` (a last
// partial block included), with the sample at which each was named.
struct NamedHit
{
    int64_t onset, knownAt;
    int hitClass;
    uint32_t number;

    bool operator== (const NamedHit& o) const
    {
        return onset == o.onset && knownAt == o.knownAt && hitClass == o.hitClass && number == o.number;
    }
};

std::vector<NamedHit> namedHits (HitDetector& d, const std::vector<float>& x, int block)
{
    std::vector<NamedHit> hits;
    juce::AudioBuffer<float> b (1, block);

    for (size_t s = 0; s < x.size(); s += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, x.size() - s);
        b.setSize (1, n, false, false, true);
        std::copy (x.begin() + (long) s, x.begin() + (long) s + n, b.getWritePointer (0));
        d.process (b);

        for (int h = 0; h < d.numBlockHits(); ++h)
        {
            const auto& hit = d.blockHit (h);
            hits.push_back ({ hit.onsetSample, (int64_t) s + hit.knownAt, hit.hitClass, hit.number });
        }
    }

    return hits;
}

std::vector<float> noiseOrHum (bool hum, float rmsDb, double seconds)
{
    juce::Random random (3);
    const float a = std::pow (10.0f, rmsDb / 20.0f);
    std::vector<float> x ((size_t) (seconds * fs));

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = hum ? a * 1.35f
                         * ((float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * (double) i / fs)
                            + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 150.0 * (double) i / fs))
                   : a * 1.732f * (random.nextFloat() * 2.0f - 1.0f);

    return x;
}
} // namespace

TEST (HitDetector, ABlockWhoseEnergyLiesBelow220HzIsAKick)
{
    HitDetector d;
    d.prepare (fs);
    std::vector<float> x ((size_t) (0.5 * fs), 0.0f);

    for (size_t i = 12032; i < x.size(); ++i)
        x[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 30.0 * (double) (i - 12032) / fs);

    const auto results = runDetector (d, x, 256);
    EXPECT_EQ (classAt (results, 12032, 256), (int) HitClass::Kick);
}

TEST (HitDetector, OneSoundGivesOneHitAtItsSampleWhateverTheBlock)
{
    // Each sound of the kit twice, over a quiet room, some after another
    // sound's tail.
    std::vector<Sound> kit;

    for (int round = 0; round < 2; ++round)
        for (const Sound sound : allSounds)
            kit.push_back (sound);

    for (const double rate : { 44100.0, 96000.0 })
    {
        auto take = makeTake (kit, rate, -14.0f, 0.3, 21, 6.0f);
        juce::Random random (4);

        for (auto& v : take.samples)
            v += 0.0005f * (random.nextFloat() * 2.0f - 1.0f);

        std::vector<NamedHit> reference;

        for (const int block : { 1, 7, 32, 64, 128, 511, 512, 2048, 4096 })
        {
            HitDetector d;
            d.prepare (rate);
            const auto hits = namedHits (d, take.samples, block);
            const auto where = std::to_string ((int) rate) + " Hz, block " + std::to_string (block);

            ASSERT_EQ (hits.size(), take.hits.size()) << where << ": one hit per sound";

            for (size_t h = 0; h < hits.size(); ++h)
            {
                EXPECT_NEAR ((double) hits[h].onset, (double) take.hits[h].first, 0.003 * rate) << where << ", hit " << h;
                EXPECT_GT (hits[h].knownAt, hits[h].onset) << where;
                EXPECT_LT (hits[h].knownAt - take.hits[h].first, (int64_t) (0.025 * rate))
                    << where << ": named soon after it starts";
                EXPECT_EQ (hits[h].number, (uint32_t) h + 1) << where;
            }

            if (reference.empty())
                reference = hits;
            else
                EXPECT_EQ (hits, reference) << where << ": the same onsets, classes and naming samples as in blocks of 1";

            EXPECT_EQ (d.hitCount(), (uint32_t) take.hits.size());
        }
    }
}

TEST (HitDetector, NothingIsReportedOnSilenceOrARoomFloorAfterPreparation)
{
    for (const double rate : { 8000.0, 44100.0, 192000.0 })
    {
        juce::Random random (8);
        std::vector<float> floorNoise ((size_t) (2.0 * rate));

        for (auto& v : floorNoise)
            v = 0.0003f * (random.nextFloat() * 2.0f - 1.0f); // about -75 dBFS, from the first sample

        for (const int block : { 1, 64, 4096 })
        {
            HitDetector silent, room;
            silent.prepare (rate);
            room.prepare (rate);
            EXPECT_TRUE (namedHits (silent, std::vector<float> ((size_t) (2.0 * rate), 0.0f), block).empty())
                << rate << " Hz, block " << block << ": digital silence";
            EXPECT_TRUE (namedHits (room, floorNoise, block).empty()) << rate << " Hz, block " << block << ": a room floor";
            EXPECT_EQ (room.hitCount(), 0u);
        }
    }
}

TEST (HitDetector, SilenceSteadyHissAndHumHoldNoHit)
{
    struct Case
    {
        const char* name;
        std::vector<float> signal;
    };
    const Case cases[] = {
        { "digital silence", std::vector<float> ((size_t) fs, 0.0f) }, { "hiss at -60 dBFS", noiseOrHum (false, -60.0f, 1.0) },
        { "hiss at -20 dBFS", noiseOrHum (false, -20.0f, 1.0) },       { "hum at -50 dBFS", noiseOrHum (true, -50.0f, 1.0) },
        { "hum at -20 dBFS", noiseOrHum (true, -20.0f, 1.0) },
    };

    for (const auto& c : cases)
    {
        HitDetector d;
        d.prepare (fs);
        const auto results = runDetector (d, c.signal, 256);
        int hits = 0;

        for (const auto& r : results)
            if (r.start > (int) (0.25 * fs)) // once its own onset has passed
                hits += r.detection.hitClass != 0 || r.detection.strength != 0.0f ? 1 : 0;

        EXPECT_EQ (hits, 0) << c.name;
    }
}

TEST (HitDetector, QuietHitsOverAQuietRoomStillCount)
{
    for (const Sound sound : allSounds)
    {
        HitDetector d;
        d.prepare (fs);
        auto take = makeTake ({ sound, sound, sound }, fs, -44.0f, 0.3, 5);
        juce::Random random (6);

        for (auto& v : take.samples)
            v += 0.00005f * (random.nextFloat() * 2.0f - 1.0f); // a room near -90 dBFS

        const auto results = runDetector (d, take.samples, 256);

        for (const auto& [onset, s] : take.hits)
            EXPECT_NE (classAt (results, onset, 256), 0) << "sound " << (int) s << " at -44 dBFS";
    }
}

TEST (HitDetector, TheUntaughtMapKnowsTheDemosKit)
{
    for (const Sound sound : allSounds)
    {
        HitDetector d;
        d.prepare (fs);
        const auto take = makeTake (std::vector<Sound> (6, sound), fs, -14.0f, 0.3, 31, 6.0f);
        EXPECT_GE (shareReading (d, take, expectedClass (sound), 256), 5.0f / 6.0f) << "sound " << (int) sound;
    }
}

TEST (HitClassifier, TimbreExamplesOfEarlierBuildsDecideAndInwardKKeepsOnlyHitsFarFromThem)
{
    struct Case
    {
        const char* what;
        int untaught;
        std::array<float, 3> distances; // to the nearest Kick, Snare, Hi-hat example; negative: none
        int expected;
    };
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

    const auto passTake = [] (int pass)
    {
        return makeTake (std::vector<Sound> (HitDetector::passHitsWanted, Sound::snare), fs, -12.0f, 0.25, 40 + pass, 3.0f)
            .samples;
    };

    for (int pass = 0; pass < 3; ++pass)
    {
        HitDetector alone;
        alone.prepare (fs);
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
        runDetector (d, std::vector<float> ((size_t) fs, 0.0f), 256);
    }

    const auto set = d.snapshotProfiles();
    EXPECT_EQ (set.count[1], 3);
    EXPECT_EQ (d.learnedMask.load(), 2);
    EXPECT_EQ (d.learningClass.load(), 0);
    EXPECT_NEAR (set.lowRatio[1], 0.64f * (0.64f * means[0] + 0.36f * means[1]) + 0.36f * means[2], 1.0e-3f);
    EXPECT_EQ (set.printCount[2], 3 * HitDetector::passHitsWanted) << "every hit of every pass an example of its class";
}

TEST (HitDetector, APassThatHeardNoHitLeavesTheProfilesAsTheyWere)
{
    HitDetector d;
    d.prepare (fs);
    d.loadProfiles (exampleHits());
    const auto before = d.snapshotProfiles();

    d.learnRequest = 1;
    runDetector (d, std::vector<float> ((size_t) ((HitDetector::learnMostSeconds + 0.2) * fs), 0.0f), 256);
    EXPECT_EQ (d.learningClass.load(), 0) << "the pass ended, its time run out";
    EXPECT_EQ (d.snapshotProfiles(), before);
    EXPECT_EQ (d.learnedMask.load(), 7);

    // Steady hiss holds no hit either (the pass starts once it is under way).
    const auto hiss = noiseOrHum (false, -30.0f, HitDetector::learnMostSeconds + 1.0);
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
    runDetector (d, std::vector<float> (256, 0.0f), 256);
    EXPECT_EQ (d.learnedMask.load(), 0);
    EXPECT_EQ (d.snapshotProfiles(), HitProfileSet {});
}

TEST (HitDetector, NonFiniteInputNeitherSticksNorReachesAProfile)
{
    HitDetector d;
    d.prepare (fs);
    d.learnRequest = 2;

    auto take = makeTake (std::vector<Sound> (HitDetector::passHitsWanted, Sound::snare), fs, -12.0f, 0.25, 3);
    take.samples[5000] = std::numeric_limits<float>::quiet_NaN();
    take.samples[9000] = std::numeric_limits<float>::infinity();
    runDetector (d, take.samples, 256);
    runDetector (d, std::vector<float> ((size_t) fs, 0.0f), 256);

    const auto set = d.snapshotProfiles();
    EXPECT_EQ (set.count[1], 1);

    for (const float v : { set.transient[1], set.lowRatio[1], set.highRatio[1], set.zcr[1] })
        EXPECT_TRUE (std::isfinite (v));

    // And it goes on classifying.
    const auto later = makeTake ({ Sound::kick }, fs, -12.0f, 0.3, 4);
    EXPECT_EQ (classAt (runDetector (d, later.samples, 256), later.hits[0].first, 256), (int) HitClass::Kick);
    EXPECT_TRUE (std::isfinite (d.lastFeatures().transient));
}

TEST (HitDetector, ALoadKeepsOnlyProfilesADetectorCouldHaveLearned)
{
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
    EXPECT_EQ (d.learnedMask.load(), 5);
    EXPECT_EQ (d.snapshotProfiles().transient[1], set.transient[1]);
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

        EXPECT_GT (shareReading (d, snares, (int) HitClass::Snare, 256), 0.8f) << level << " dBFS: untaught, the map's Snare";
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
        for (int c = 0; c < 2; ++c)
            std::copy (take.samples.begin() + (long) start, take.samples.begin() + (long) start + 256,
                       buffer.getWritePointer (c));

        p.processBlock (buffer, midi);
    };

    size_t position = 0;
    float raised = 0.0f;

    // Up to just after the second kick.
    for (; position + 256 <= (size_t) take.hits[1].first + 2048; position += 256)
    {
        feed (position);
        raised = std::max (raised, p.getEngine()->hitMorph().sub);
    }

    ASSERT_GT (raised, 0.05f) << "kicks raised the sub offset";
    ASSERT_GT (p.getEngine()->hitMorph().sub, 0.01f);

    p.setParameterValue ("adaptivehit", 0.0f);

    for (; position + 256 <= take.samples.size(); position += 256)
    {
        const float previous = p.getEngine()->hitMorph().sub;
        feed (position);
        EXPECT_NEAR (p.getEngine()->hitMorph().sub, (1.0f - blockShare (0.08f, 256, fs)) * previous, 1.0e-6f);
        kickSeen = kickSeen || p.detectedHitClass.load() == (int) HitClass::Kick;
    }

    EXPECT_TRUE (kickSeen) << "detection is still published";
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
        int firstClassSinceHit = -1;

        for (size_t s = 0; s + (size_t) block <= take.samples.size(); s += (size_t) block)
        {
            for (int c = 0; c < 2; ++c)
                std::copy (take.samples.begin() + (long) s, take.samples.begin() + (long) s + block, buffer.getWritePointer (c));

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
    ASSERT_EQ (p.getLearnedMask(), 6);
    const auto learned = p.getHitDetector()->snapshotProfiles();

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), learned) << "preparation keeps them";
    p.prepareToPlay (fs, 256);
    const int afterPrepare = readsTaught (p, 256);

    ZoreVizuroProcessor restored;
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
        detector.clearLearnRequest = true;
        detector.loadProfiles (exampleHits());
        lost += detector.snapshotProfiles() == exampleHits() ? 0 : 1;
    }

    stop = true;
    audio.join();
    EXPECT_EQ (lost, 0);
}
