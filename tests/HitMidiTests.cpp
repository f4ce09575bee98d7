// Hits out as MIDI: a General MIDI drum note on channel 10 for every hit,
// at the sample where the hit is known, its note-off 50 ms later.

#include "TestSupport.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <map>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::sounds;

namespace
{
// Drives a processor with synthesised beatbox takes at 48 kHz and checks the MIDI it returns
// against the hits its own detector reports. A test prepares a processor with this rate and its
// largest block, then play feeds the audio through and returns notes and hits on one time axis,
// counted from the first sample of that call. The tests then compare the notes with the hits, with
// another run or with the rule that a note is struck, ended and only then struck again. The
// random-block test runs its own loop, because play keeps one block size.
constexpr double fs = 48000.0;

struct Note
{
    int64_t sample;
    bool on;
    int note, velocity, channel;

    // Velocity counts here too, so comparing two runs also catches a loudness that changes with
    // the block size. Expected notes built with velocity -1 must be compared field by field
    // instead.
    bool operator== (const Note& o) const
    {
        return sample == o.sample && on == o.on && note == o.note && velocity == o.velocity && channel == o.channel;
    }
};

struct Played
{
    std::vector<Note> notes;
    std::vector<std::pair<int64_t, int>> hits; // sample known, class
};

// Plays `x` through the processor in blocks of `block` (stereo, a last
// partial block included) and gathers its MIDI with absolute positions.
Played play (ZoreVizuroProcessor& p, const std::vector<float>& x, int block, int64_t bypassFrom = -1)
{
    Played out;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (size_t s = 0; s < x.size(); s += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, x.size() - s);
        // Only the last block can be shorter. The final argument keeps the storage already
        // allocated, so the shrink does not reallocate.
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            std::copy (x.begin() + (long) s, x.begin() + (long) s + n, buffer.getWritePointer (c));

        // Bypass can only start on a block boundary: a bypassFrom of 100 with blocks of 64 takes
        // effect at sample 128. Callers that check the exact sample must pass a multiple of the
        // block.
        if (bypassFrom >= 0 && (int64_t) s >= bypassFrom)
            p.setParameterValue ("bypass", 1.0f);

        // The same MIDI buffer goes into each call without being cleared here, so the counts below
        // hold only if the call leaves nothing but this block's events in it.
        p.processBlock (buffer, midi);

        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            EXPECT_LT (m.samplePosition, n) << "every event lies inside its block";
            // JUCE's isNoteOn is false for a note-on of velocity 0, which MIDI reads as a
            // note-off, so such a message is gathered as an off.
            out.notes.push_back (
                { (int64_t) s + m.samplePosition, msg.isNoteOn(), msg.getNoteNumber(), msg.getVelocity(), msg.getChannel() });
        }

        const auto* d = p.getHitDetector();

        // The detector's list is read straight after the block it belongs to, since knownAt is an
        // offset into that block. Bypassed blocks add no hits.
        if (! p.apvts.getRawParameterValue ("bypass")->load())
            for (int h = 0; h < d->numBlockHits(); ++h)
                out.hits.emplace_back ((int64_t) s + d->blockHit (h).knownAt, d->blockHit (h).hitClass);
    }

    return out;
}

Take kitTake (int seed)
{
    // No sound follows itself, so two strikes of one drum have another between them. The first
    // test relies on notes that run their full length, and six of these seven-hit takes give the
    // random-block test its total.
    return makeTake ({ Sound::kick, Sound::snare, Sound::hiHat, Sound::inwardK, Sound::kick, Sound::hiHat, Sound::snare }, fs,
                     -14.0f, 0.2, seed, 8.0f);
}
} // namespace

TEST (HitMidi, EachHitPlaysItsNoteAtTheSampleWhereItIsKnownWhateverTheBlock)
{
    const auto take = kitTake (3);
    const int length = (int) std::lround (HitMidiOut::noteSeconds * fs);
    std::vector<Note> reference;

    // Blocks of 1 come first and become the reference. 511 does not divide the others, so its
    // block edges fall elsewhere in the take.
    for (const int block : { 1, 32, 128, 511, 512, 2048, 4096 })
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, block);
        const auto played = play (p, take.samples, block);
        ASSERT_EQ (played.hits.size(), take.hits.size()) << "block " << block;

        std::vector<Note> expected;

        for (const auto& [at, hitClass] : played.hits)
        {
            // The -1 is never compared: velocity depends on the sound and is checked on its own
            // below.
            expected.push_back ({ at, true, noteForHit (hitClass), -1, 10 });
            expected.push_back ({ at + length, false, noteForHit (hitClass), -1, 10 });
        }

        // The pairs were pushed hit by hit, so a note's end could stand before a later hit's
        // earlier start; sorting puts them in playing order. Ties have no set order under
        // std::sort, so the take must not put two events on one sample.
        std::sort (expected.begin(), expected.end(),
                   [] (const Note& a, const Note& b)
                   {
            return a.sample < b.sample;
        });
        ASSERT_EQ (played.notes.size(), expected.size()) << "block " << block;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (played.notes[i].sample, expected[i].sample) << "block " << block << ", event " << i;
            EXPECT_EQ (played.notes[i].on, expected[i].on) << "block " << block << ", event " << i;
            EXPECT_EQ (played.notes[i].note, expected[i].note) << "block " << block << ", event " << i;
            EXPECT_EQ (played.notes[i].channel, 10);

            if (played.notes[i].on)
            {
                EXPECT_GE (played.notes[i].velocity, 1);
            }
        }

        if (reference.empty())
            reference = played.notes;
        else
            EXPECT_EQ (played.notes, reference) << "block " << block << ": the same MIDI as in blocks of 1";
    }
}

TEST (HitMidi, NotesAreTheGeneralMidiDrumsAndVelocityFollowsThePeak)
{
    EXPECT_EQ (noteForHit ((int) HitClass::Kick), 36);
    EXPECT_EQ (noteForHit ((int) HitClass::Snare), 38);
    EXPECT_EQ (noteForHit ((int) HitClass::HiHat), 42);
    EXPECT_EQ (noteForHit ((int) HitClass::InwardK), 37);
    EXPECT_EQ (noteForHit (0), 0);

    // The rows fit a straight line from 1 at -40 dBFS to 127 at 0: -20 is halfway, 1 + 63 = 64,
    // and -0.1 gives 126.7, rounded to 127. Levels outside are held at the ends, and NaN must
    // still give a playable velocity.
    const std::pair<float, int> velocities[] = { { -60.0f, 1 },
                                                 { -40.0f, 1 },
                                                 { -20.0f, 64 },
                                                 { -0.1f, 127 },
                                                 { 0.0f, 127 },
                                                 { 6.0f, 127 },
                                                 { std::numeric_limits<float>::quiet_NaN(), 1 } };

    for (const auto& [db, velocity] : velocities)
        EXPECT_EQ (velocityForPeak (db), velocity) << db << " dBFS";

    // And a loud hit plays louder than a quiet one, each near its peak's
    // velocity (live, the peak is foreseen from the sound's first 10 ms).
    int previous = 0;

    for (const float level : { -30.0f, -6.0f })
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 256);
        const auto played = play (p, makeTake ({ Sound::kick }, fs, level, 0.3, 1).samples, 256);
        ASSERT_FALSE (played.notes.empty());
        // On that line -30 dBFS gives about 32 and -6 dBFS about 108, so a tolerance of 12 keeps
        // the two ranges apart.
        EXPECT_NEAR (played.notes[0].velocity, velocityForPeak (level), 12) << level << " dBFS";
        EXPECT_GT (played.notes[0].velocity, previous) << level << " dBFS";
        previous = played.notes[0].velocity;
    }
}

TEST (HitMidi, BypassAndPreparationEndEverySoundingNoteAndPlayNothingNew)
{
    const auto take = kitTake (5);
    // A dry run with the same take and block size finds where the first note starts, so the cases
    // below can cut in while it sounds. Without a hit, at(0) throws and the test fails.
    const auto firstKnown = [&]
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 64);
        return play (p, take.samples, 64).hits.at (0).first;
    }();

    // Bypass switched on 10 ms after the first hit is known.
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 64);
        // Rounded down to a block start, where play can switch: a hit known at 10000 gives 10480,
        // then 163 * 64 = 10432. That is 417 to 480 samples into a note of 2400, so it is still
        // sounding.
        const auto bypassAt = (firstKnown + (int64_t) (0.01 * fs)) / 64 * 64;
        const auto played = play (p, take.samples, 64, bypassAt);
        ASSERT_EQ (played.notes.size(), 2u) << "the first hit's note and its end, nothing after";
        EXPECT_TRUE (played.notes[0].on);
        EXPECT_FALSE (played.notes[1].on);
        EXPECT_EQ (played.notes[1].sample, bypassAt) << "ended at the first bypassed sample";
    }

    // Prepared again while a note sounds: it ends with the next block.
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, 64);
        // The extra 64 samples keep the block that holds the hit full, as in the dry run, yet stop
        // long before the note's own end. Hence exactly one event, the note-on.
        const auto upToFirst = std::vector<float> (take.samples.begin(), take.samples.begin() + (long) firstKnown + 64);
        const auto before = play (p, upToFirst, 64);
        ASSERT_EQ (before.notes.size(), 1u);

        p.prepareToPlay (fs, 64);
        // Ten silent blocks last about 13 ms, and positions count from 0 again, so sample 0 is the
        // first one after the second preparation.
        const auto after = play (p, std::vector<float> (640, 0.0f), 64);
        ASSERT_EQ (after.notes.size(), 1u);
        EXPECT_FALSE (after.notes[0].on);
        EXPECT_EQ (after.notes[0].sample, 0);
        EXPECT_EQ (after.notes[0].note, before.notes[0].note);
    }
}

TEST (HitMidi, EveryNoteOnHasOneNoteOffInRandomBlocks)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 1024);
    juce::Random random (11);
    std::vector<float> x;

    for (int seed = 0; seed < 6; ++seed)
    {
        const auto take = kitTake (20 + seed);
        x.insert (x.end(), take.samples.begin(), take.samples.end());
    }

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    std::map<int, int> sounding;
    int ons = 0;

    for (size_t s = 0; s < x.size();)
    {
        // Sizes run from 1 to 1024, the prepared maximum, and the fixed seed repeats the same
        // sequence on each run.
        const int n = (int) std::min ((size_t) (1 + random.nextInt (1024)), x.size() - s);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            std::copy (x.begin() + (long) s, x.begin() + (long) s + n, buffer.getWritePointer (c));

        p.processBlock (buffer, midi);

        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            // A note seen for the first time starts at 0. The count may only move between 0 and 1,
            // which catches a doubled note-on as well as a stray note-off.
            auto& count = sounding[msg.getNoteNumber()];
            count += msg.isNoteOn() ? 1 : -1;
            ons += msg.isNoteOn() ? 1 : 0;
            EXPECT_GE (count, 0) << "a note-off only for a sounding note";
            EXPECT_LE (count, 1) << "a note-on only for a silent note";
        }

        s += (size_t) n;
    }

    // Six takes of seven hits.
    EXPECT_EQ (ons, 42);

    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << "note " << note << " ended";
}

TEST (HitMidi, RollsAndClosePairsGiveEveryNoteOnItsOneNoteOff)
{
    // The same drum struck again 20 to 60 ms after itself, over a quiet
    // room, each sound cut short 10 ms before the next: a note still
    // sounding ends before the new one starts, never after it.
    for (const double gapMs : { 20.0, 30.0, 40.0, 45.0, 60.0 })
    {
        // The rolls start at 0.2, 1.2 and 2.2 s and last under half a second even at 60 ms apart,
        // so they never overlap and the last note has time to end.
        std::vector<float> x ((size_t) (3.0 * fs));
        juce::Random room (3);

        for (auto& v : x)
            v = 0.002f * (room.nextFloat() - 0.5f);

        int variation = 0;

        for (const auto& [sound, from] :
             { std::pair { Sound::kick, 0.2 }, std::pair { Sound::snare, 1.2 }, std::pair { Sound::hiHat, 2.2 } })
        {
            for (int i = 0; i < 8; ++i)
            {
                const auto hit = synthesiseHit (sound, fs, -12.0f, variation++);
                const auto start = (size_t) ((from + i * gapMs / 1000.0) * fs);
                // At 20 ms apart a sound keeps at most 10 ms, 480 samples.
                const auto until = std::min (hit.size(), (size_t) ((gapMs - 10.0) / 1000.0 * fs));

                // The last 96 samples fade out: with until at 480 the gain is 1 up to k = 384,
                // then 95/96, down to 1/96 at 479. Adding 96 to k, rather than subtracting it from
                // until, avoids unsigned wrap-around for a very short sound.
                for (size_t k = 0; k < until && start + k < x.size(); ++k)
                    x[start + k] += hit[k] * (k + 96 > until ? (float) (until - k) / 96.0f : 1.0f);
            }
        }

        for (const int block : { 64, 512 })
        {
            SCOPED_TRACE (std::to_string (gapMs) + " ms apart, block " + std::to_string (block));
            ZoreVizuroProcessor p;
            p.prepareToPlay (fs, block);
            const auto played = play (p, x, block);
            // sounding forgets a note at its end, while lastOn keeps its latest start, so a quick
            // restrike is still recognised after the earlier note was cut off.
            std::map<int, int64_t> sounding, lastOn;
            int struckWhileSounding = 0;

            for (const auto& n : played.notes)
            {
                if (n.on)
                {
                    EXPECT_EQ (sounding.count (n.note), 0u)
                        << "a note-on of " << n.note << " at " << n.sample << " while it sounds";

                    // Under 2400 samples since the last strike means the earlier note had to be
                    // cut short. Testing count first keeps the lookup from adding an entry for a
                    // new note.
                    if (lastOn.count (n.note) != 0 && n.sample - lastOn[n.note] < (int64_t) (0.05 * fs))
                        ++struckWhileSounding;

                    sounding[n.note] = lastOn[n.note] = n.sample;
                }
                else
                {
                    EXPECT_EQ (sounding.count (n.note), 1u) << "a note-off of " << n.note << " at " << n.sample << " for no note";
                    sounding.erase (n.note);
                }
            }

            EXPECT_TRUE (sounding.empty()) << "every note ended";

            // Without this floor the pairing checks would also pass if the detector had missed the
            // quick strikes. At 60 ms a note has run out by itself, so that spacing is exempt.
            if (gapMs < 50.0)
            {
                EXPECT_GE (struckWhileSounding, 4) << "the rolls came out as notes struck while they sounded";
            }
        }
    }
}
