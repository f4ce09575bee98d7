// The adaptive hit engine: where hits are found and when they are named,
// over silence, hiss, hum and quiet rooms, and the kit the untaught map
// knows.

#include "HitEngineTestSupport.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::hitengine;
using namespace voxtram::sounds;

// The tone starts at sample 12032, which is 47 blocks of 256, so the onset is the first sample of
// a block and no silence precedes it there. The class is then read at that same sample.
TEST (HitDetector, ABlockWhoseEnergyLiesBelow220HzIsAKick)
{
    HitDetector d;
    d.prepare (fs);
    std::vector<float> x ((size_t) (0.5 * fs), 0.0f);

    // The phase is counted from the onset, so the sine begins at zero and no jump in level at the
    // join adds a click of higher frequencies.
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

        // The noise is laid on once per rate, before the block loop, so the nine block sizes read
        // identical samples. Its peak of 0.0005 is about -66 dBFS.
        for (auto& v : take.samples)
            v += 0.0005f * (random.nextFloat() * 2.0f - 1.0f);

        std::vector<NamedHit> reference;

        // Size 1 has to stay first, because its hits become the reference for the rest. Sizes 7
        // and 511 put block edges at uneven places within a sound.
        for (const int block : { 1, 7, 32, 64, 128, 511, 512, 2048, 4096 })
        {
            HitDetector d;
            d.prepare (rate);
            const auto hits = namedHits (d, take.samples, block);
            const auto where = std::to_string ((int) rate) + " Hz, block " + std::to_string (block);

            // Fatal on a mismatch, since the loop below uses one index for both lists and could
            // run past the end of the shorter.
            ASSERT_EQ (hits.size(), take.hits.size()) << where << ": one hit per sound";

            for (size_t h = 0; h < hits.size(); ++h)
            {
                EXPECT_NEAR ((double) hits[h].onset, (double) take.hits[h].first, 0.003 * rate) << where << ", hit " << h;
                EXPECT_GT (hits[h].knownAt, hits[h].onset) << where;
                // The 25 ms run from where the sound was laid, not from the onset found, so a late
                // onset uses up part of the allowance. At 96 kHz the limit is 2400 samples.
                EXPECT_LT (hits[h].knownAt - take.hits[h].first, (int64_t) (0.025 * rate))
                    << where << ": named soon after it starts";
                // Hits are numbered from 1 without gaps, so the last number agrees with hitCount()
                // below.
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
            // Both detectors are new for this block size, so neither starts with a floor it has
            // already adapted to.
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

        // This counts blocks, not hits: a block adds one if it reports a class or a strength other
        // than zero. The first quarter second is passed over because a signal starting at full
        // level is itself a rise from silence.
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

        // Being found is enough here: a class other than 0 passes, even if it is the wrong one for
        // the sound.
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
        // One of the six may be read as something else. A new detector per sound keeps earlier
        // sounds from affecting the reading.
        EXPECT_GE (shareReading (d, take, expectedClass (sound), 256), 5.0f / 6.0f) << "sound " << (int) sound;
    }
}
