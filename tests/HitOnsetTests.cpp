// Which sounds become hits, where they start and how loud their notes are:
// sounds that are no hit, rolls of a performer's own sounds, a take moved
// against the detector, velocity against level, HIT SENSITIVITY, and one
// microphone on one side of a stereo pair; and the four-lane arithmetic the
// detector's bands run in.

#include "EngineTestSupport.h"
#include "engine/hits/HitDetector.h"
#include "engine/hits/HitMidi.h"
#include "engine/maths/FourLanes.h"
#include "tools/common/MonoAudio.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::sounds;

namespace
{
struct Heard
{
    int64_t onset = 0;
    int hitClass = 0;
    int velocity = 0;        // the live note's
    int settledVelocity = 0; // from the settled peak, as the renderer gives it

    bool operator== (const Heard& o) const
    {
        return onset == o.onset && hitClass == o.hitClass && velocity == o.velocity && settledVelocity == o.settledVelocity;
    }
};

// Every hit a fresh detector hears in `x` played in blocks of `block`, 200 ms
// of silence after it so that the last settles.
std::vector<Heard> hear (const std::vector<float>& x, double rate, int block, float sensitivity = 0.5f)
{
    HitDetector d;
    d.prepare (rate);
    d.setSensitivity (sensitivity);
    std::vector<float> padded (x);
    padded.resize (x.size() + (size_t) (0.2 * rate), 0.0f);
    std::vector<Heard> heard;
    juce::AudioBuffer<float> b (1, block);

    for (size_t s = 0; s < padded.size(); s += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, padded.size() - s);
        b.setSize (1, n, false, false, true);
        std::copy (padded.begin() + (long) s, padded.begin() + (long) s + n, b.getWritePointer (0));
        d.process (b);

        for (int h = 0; h < d.numBlockHits(); ++h)
        {
            const auto& hit = d.blockHit (h);
            heard.push_back ({ hit.onsetSample, hit.hitClass, velocityForPeak (hit.velocityDb), 0 });
        }

        for (int h = 0; h < d.numBlockSettled(); ++h)
            heard[(size_t) d.blockSettled (h).number - 1].settledVelocity = velocityForPeak (d.blockSettled (h).peakDb);
    }

    return heard;
}

std::vector<float> noise (double rate, double seconds, float rmsDb, int seed)
{
    juce::Random random (seed);
    const float a = juce::Decibels::decibelsToGain (rmsDb) * 1.732f;
    std::vector<float> x ((size_t) (seconds * rate));

    for (auto& v : x)
        v = a * (random.nextFloat() * 2.0f - 1.0f);

    return x;
}

// The quietest 30 ms of a recording: its room.
std::vector<float> roomOf (const std::vector<float>& x, double rate)
{
    const auto length = (size_t) (0.03 * rate);
    return quietestStretch (x, length, length / 4);
}

// A roll of a performer's own sound, as a performer plays one: the first
// sound the detector finds in the take, from 2 ms before its start, laid
// `copies` times `spacing` apart over the take's own room, each copy cut
// short 10 ms before the next begins (a 2 ms fade), as a sound made again
// that quickly is. The copies' starts are returned with it.
struct Roll
{
    std::vector<float> samples;
    std::vector<int64_t> starts;
};

Roll rollOf (const Recording& take, double spacing, int copies)
{
    const auto found = hear (take.samples, take.rate, 64);
    Roll roll;

    if (found.empty())
        return roll;

    const double fs = take.rate;
    const auto pre = (int64_t) (0.002 * fs), step = (int64_t) std::lround (spacing * fs), fade = (int64_t) (0.002 * fs);
    const auto length = step - (int64_t) (0.01 * fs);
    const int64_t from = found[0].onset - pre, lead = (int64_t) (0.1 * fs);
    const auto room = roomOf (take.samples, fs);
    roll.samples.resize ((size_t) (lead + copies * step + (int64_t) (0.1 * fs)));

    for (size_t i = 0; i < roll.samples.size(); ++i)
        roll.samples[i] = room[i % room.size()];

    for (int k = 0; k < copies; ++k)
    {
        const int64_t at = lead + k * step;
        roll.starts.push_back (at + pre);

        for (int64_t i = 0; i < length && from + i < (int64_t) take.samples.size(); ++i)
        {
            const float gain = i + fade > length ? (float) (length - i) / (float) fade : 1.0f;
            auto& v = roll.samples[(size_t) (at + i)];
            v = gain * take.samples[(size_t) (from + i)] + (1.0f - gain) * v;
        }
    }

    return roll;
}
} // namespace

TEST (HitOnsets, SoundsThatAreNoHitGiveNoHit)
{
    struct Case
    {
        const char* what;
        Recording sound;
    };

    std::vector<Case> cases;

    // Cut from the share's recordings.
    cases.push_back ({ "a room stepping in from digital silence", readBeatboxFixture ("mob-room-after-silence.flac") });
    cases.push_back ({ "a lip click", readBeatboxFixture ("cat-lip-click.flac") });
    cases.push_back ({ "another lip click", readBeatboxFixture ("mob-lip-click.flac") });
    cases.push_back ({ "a breath", readBeatboxFixture ("afr-breath.flac") });

    // And made here, at 48 kHz.
    constexpr double fs = 48000.0;
    {
        Recording room { std::vector<float> ((size_t) (0.02 * fs), 0.0f), fs };
        const auto floor = noise (fs, 1.0, -50.0f, 1);
        room.samples.insert (room.samples.end(), floor.begin(), floor.end());
        cases.push_back ({ "a room at -50 dBFS after 20 ms of digital silence", room });
    }
    {
        Recording click { noise (fs, 0.6, -75.0f, 2), fs };
        const float peak = juce::Decibels::decibelsToGain (-40.0f);

        for (int i = 0; i < (int) (0.002 * fs); ++i)
            click.samples[(size_t) (0.3 * fs) + (size_t) i] +=
                (i % 2 == 0 ? peak : -peak) * (1.0f - (float) i / (0.002f * (float) fs));

        cases.push_back ({ "a 2 ms click at -40 dBFS in a quiet room", click });
    }
    {
        // A hum swelling over 300 ms to -20 dBFS, then held.
        Recording hum { noise (fs, 1.2, -70.0f, 3), fs };

        for (size_t i = 0; i < hum.samples.size(); ++i)
        {
            const double t = (double) i / fs;
            const double swell = std::min (1.0, t / 0.3);
            hum.samples[i] += (float) (0.1 * swell * swell
                                       * (std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                          + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
        }

        cases.push_back ({ "a hum swelling to -20 dBFS", hum });
    }

    for (const auto& c : cases)
    {
        ASSERT_FALSE (c.sound.samples.empty()) << c.what;

        for (const int block : { 64, 1024 })
            EXPECT_TRUE (hear (c.sound.samples, c.sound.rate, block).empty()) << c.what << ", block " << block;
    }
}

TEST (HitOnsets, RollsOfAPerformersOwnSoundsAreEveryHit)
{
    const char* takes[] = { "mob-kick-take.flac", "afr-snare-take.flac", "afr-hihat-take.flac", "tmo-hihat-take.flac" };

    for (const char* name : takes)
    {
        const auto take = readBeatboxFixture (name);
        ASSERT_FALSE (take.samples.empty()) << name;

        for (const double spacing : { 0.045, 0.062, 0.08 })
        {
            const auto roll = rollOf (take, spacing, 8);
            ASSERT_EQ (roll.starts.size(), 8u) << name;
            const auto heard = hear (roll.samples, take.rate, 128);
            const auto where = std::string (name) + ", every " + std::to_string ((int) std::lround (spacing * 1000.0)) + " ms";

            ASSERT_EQ (heard.size(), roll.starts.size()) << where << ": every sound once";

            // Each where its copy starts (the first against the room, the
            // others against the copy before).
            for (size_t k = 0; k < heard.size(); ++k)
                EXPECT_NEAR ((double) heard[k].onset, (double) roll.starts[k], 0.012 * take.rate) << where << ", sound " << k;
        }
    }
}

TEST (HitOnsets, WhereATakeStartsMovesItsHitsByExactlyThatAndNothingElse)
{
    const auto freestyle = readBeatboxFixture ("afr-freestyle.flac");
    ASSERT_FALSE (freestyle.samples.empty());

    for (const int block : { 128, 512 })
    {
        std::vector<Heard> reference;

        for (const int offset : { 0, 1, 7, 23, 48, 100 })
        {
            std::vector<float> x ((size_t) offset, 0.0f);
            x.insert (x.end(), freestyle.samples.begin(), freestyle.samples.end());
            auto heard = hear (x, freestyle.rate, block);

            for (auto& h : heard)
                h.onset -= offset;

            if (reference.empty())
            {
                reference = heard;
                EXPECT_GE (reference.size(), 8u) << "the beat's eight hits";
            }
            else
            {
                EXPECT_EQ (heard, reference) << "block " << block << ", " << offset << " samples later: the same hits, "
                                             << "classes and velocities, every onset moved by the offset";
            }
        }
    }
}

TEST (HitVelocity, RisesWithLevelForOneSoundAtFiveLevels)
{
    constexpr double fs = 48000.0;

    for (const Sound sound : allSounds)
    {
        int previousLive = 0, previousSettled = 0;

        for (const float peakDb : { -36.0f, -28.0f, -20.0f, -12.0f, -4.0f })
        {
            auto x = noise (fs, 0.1, -80.0f, 4);
            const auto hit = synthesiseHit (sound, fs, peakDb, 1);
            x.insert (x.end(), hit.begin(), hit.end());
            const auto heard = hear (x, fs, 256);
            ASSERT_EQ (heard.size(), 1u) << (int) sound << " at " << peakDb << " dBFS";

            EXPECT_GT (heard[0].velocity, previousLive) << (int) sound << " at " << peakDb << " dBFS";
            EXPECT_GT (heard[0].settledVelocity, previousSettled) << (int) sound << " at " << peakDb << " dBFS";
            EXPECT_NEAR (heard[0].settledVelocity, velocityForPeak (peakDb), 2) << "the settled velocity is the sound's peak";
            previousLive = heard[0].velocity;
            previousSettled = heard[0].settledVelocity;
        }
    }
}

TEST (HitVelocity, ALoudLateSwellingSoundIsNotAQuietNote)
{
    // A hiss that starts at -30 dBFS and swells to -5 dBFS 40 ms later.
    constexpr double fs = 48000.0;
    auto x = noise (fs, 0.1, -75.0f, 5);
    const auto swell = noise (fs, 0.12, 0.0f, 6);

    for (size_t i = 0; i < swell.size(); ++i)
    {
        const double t = (double) i / fs;
        const double db = t < 0.04 ? -33.0 + 28.0 * t / 0.04 : -8.0 - 40.0 * (t - 0.04);
        x.push_back (swell[i] * (float) juce::Decibels::decibelsToGain (db) / 1.732f);
    }

    const auto heard = hear (x, fs, 256);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_GE (heard[0].velocity, 40) << "live, from what was heard by the note and how such sounds grow";
    EXPECT_GE (heard[0].settledVelocity, velocityForPeak (-7.0f)) << "settled, from the sound's own peak";
}

TEST (HitSensitivity, OlderStatesLoadItsDefaultAndItMovesTheThreshold)
{
    // A state saved before the parameter existed.
    ZoreVizuroProcessor p;
    p.setParameterValue ("hitsensitivity", 0.9f);
    loadState (p, blockFromText (fixtureFile ("learned_hits_before_examples.xml").loadFileAsString()));
    EXPECT_FLOAT_EQ (valueOf (p, "hitsensitivity"), 0.5f);

    // A kick at -34 dBFS in a quiet room counts as tuned, turned down it does
    // not; one at -66 dBFS over a -90 dBFS room counts only turned up.
    constexpr double fs = 48000.0;
    const auto kickAt = [&] (float peakDb, float roomDb = -80.0f)
    {
        const auto hit = synthesiseHit (Sound::kick, fs, peakDb, 2);
        auto x = noise (fs, 0.2 + (double) hit.size() / fs, roomDb, 7);

        for (size_t i = 0; i < hit.size(); ++i)
            x[(size_t) (0.1 * fs) + i] += hit[i];

        return x;
    };

    EXPECT_EQ (hear (kickAt (-34.0f), fs, 256, 0.5f).size(), 1u);
    EXPECT_EQ (hear (kickAt (-34.0f), fs, 256, 0.0f).size(), 0u);
    EXPECT_EQ (hear (kickAt (-66.0f, -90.0f), fs, 256, 0.5f).size(), 0u);
    EXPECT_EQ (hear (kickAt (-66.0f, -90.0f), fs, 256, 1.0f).size(), 1u);

    // Through the processor's parameter too.
    ZoreVizuroProcessor q;
    q.setParameterValue ("hitsensitivity", 0.0f);
    q.prepareToPlay (fs, 256);
    const auto x = kickAt (-34.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (size_t s = 0; s + 256 <= x.size(); s += 256)
    {
        for (int c = 0; c < 2; ++c)
            std::copy (x.begin() + (long) s, x.begin() + (long) s + 256, buffer.getWritePointer (c));

        q.processBlock (buffer, midi);
    }

    EXPECT_EQ (q.hitCount.load(), 0u) << "turned down, the quiet kick is no hit";
}

TEST (OneMicrophone, ASilentSideIsHeardAsTheMonoMicrophone)
{
    const auto freestyle = readBeatboxFixture ("afr-freestyle.flac");
    ASSERT_FALSE (freestyle.samples.empty());
    constexpr int block = 256;

    // The same take on both inputs, or on the left alone.
    const auto run = [&] (bool both, std::vector<float>& rightOut)
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (freestyle.rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<std::pair<int, int>> notes; // note, velocity

        for (size_t s = 0; s + block <= freestyle.samples.size(); s += block)
        {
            std::copy (freestyle.samples.begin() + (long) s, freestyle.samples.begin() + (long) s + block,
                       buffer.getWritePointer (0));

            if (both)
                buffer.copyFrom (1, 0, buffer, 0, 0, block);
            else
                buffer.clear (1, 0, block);

            p.processBlock (buffer, midi);
            rightOut.insert (rightOut.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);

            for (const auto m : midi)
                if (m.getMessage().isNoteOn())
                    notes.push_back ({ m.getMessage().getNoteNumber(), m.getMessage().getVelocity() });
        }

        return notes;
    };

    std::vector<float> stereoRight, monoRight;
    const auto stereo = run (true, stereoRight);
    const auto oneSide = run (false, monoRight);

    EXPECT_FALSE (stereo.empty());
    EXPECT_EQ (oneSide, stereo) << "the same notes, as loud";

    // Once the silent side is known (a quarter of a second), the right
    // output carries the microphone as it does with the signal on both sides.
    const auto from = (size_t) (0.5 * freestyle.rate);
    const auto rms = [from] (const std::vector<float>& v)
    {
        double e = 0.0;

        for (size_t i = from; i < v.size(); ++i)
            e += (double) v[i] * v[i];

        return std::sqrt (e / (double) (v.size() - from));
    };
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (monoRight)), juce::Decibels::gainToDecibels (rms (stereoRight)), 0.5);
}

TEST (FourLanes, EachLaneGivesTheBitsOfTheScalarOperation)
{
    // The bands' state moves lane by lane as it would one float at a time, so
    // every pick must be std::min / std::max's, down to which of two equal
    // zeros it keeps; the infinite lane is how a masked rise is written.
    const float inf = std::numeric_limits<float>::infinity();
    const float a[] = { 0.0f, -0.0f, 1.5f, -inf, 3.0f, 2.0e-38f, 7.0f, 1.0f };
    const float b[] = { -0.0f, 0.0f, 1.5f, 2.0f, -3.0f, 1.0e-45f, inf, 1.0f + 1.0e-7f };

    const auto bitsOf = [] (float x)
    {
        uint32_t u;
        std::memcpy (&u, &x, sizeof u);
        return u;
    };

    for (int first = 0; first < 8; first += 4)
    {
        const auto x = FourLanes::load (a + first), y = FourLanes::load (b + first);
        float sum[4], difference[4], product[4], lower[4], higher[4], chosen[4], greatest[4];
        (x + y).store (sum);
        (x - y).store (difference);
        (x * y).store (product);
        minOf (x, y).store (lower);
        maxOf (x, y).store (higher);
        select (x < y || x >= y + x, x, y).store (chosen);
        x.greatest().store (greatest);

        for (int i = 0; i < 4; ++i)
        {
            const float u = a[first + i], v = b[first + i];
            SCOPED_TRACE (testing::Message() << u << " and " << v);
            EXPECT_EQ (bitsOf (sum[i]), bitsOf (u + v));
            EXPECT_EQ (bitsOf (difference[i]), bitsOf (u - v));
            EXPECT_EQ (bitsOf (product[i]), bitsOf (u * v));
            EXPECT_EQ (bitsOf (lower[i]), bitsOf (std::min (u, v)));
            EXPECT_EQ (bitsOf (higher[i]), bitsOf (std::max (u, v)));
            EXPECT_EQ (bitsOf (chosen[i]), bitsOf (u < v || u >= v + u ? u : v));
            EXPECT_EQ (greatest[i], std::max ({ a[first], a[first + 1], a[first + 2], a[first + 3] }));
        }

        // The detector takes the first band to hear a rise.
        EXPECT_EQ ((x > y).firstSet(), first == 0 ? -1 : 0) << "lanes from " << first;
        EXPECT_EQ ((FourLanes::all (1.0f) > FourLanes::of (2.0f, 2.0f, 0.0f, 0.0f)).firstSet(), 2);
    }
}
