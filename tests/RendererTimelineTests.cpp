// The renderer's hits out: timelines (CSV, MIDI file, label track) of the
// hits heard, learning from recordings first, and what it refuses.

#include "RendererTestSupport.h"
#include "TestSupport.h"
#include "tools/render/LearnFromLabels.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Timelines.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Checks the hit timelines the renderer writes by reading them back and comparing them with each
// other, with hand annotations and with hits of known position. The helpers turn a CSV file into a
// list of hits and MIDI bytes into a file whose notes can be followed, and make a synthetic take
// for tests that need no recording. The tests teach the detector from recordings or labels,
// render, and compare times, classes, velocities and saved examples. Others call the MIDI writer
// and the label parser directly. Times in MIDI are ticks at 960 a second, so 48 ticks are 50 ms.
struct CsvHit
{
    double seconds;
    // The class as the CSV spells it, such as "Hi-hat"; noteOf and the label checks depend on this
    // exact spelling.
    std::string hitClass;
    int velocity;
};

// Parses a timeline leniently: a line without exactly three fields is dropped without a word, and
// a file that can't be read gives an empty list. Callers must therefore check the number of hits
// as well as their content.
std::vector<CsvHit> readHitsCsv (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    std::vector<CsvHit> hits;

    // Starts at 1 because the first line is the heading, not a hit.
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");

        if (fields.size() == 3)
            hits.push_back ({ fields[0].getDoubleValue(), fields[1].toStdString(), fields[2].getIntValue() });
    }

    return hits;
}

// A file that can't be read gives an empty block, which midiFileOf then reports as a failed read.
juce::MemoryBlock bytesOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

std::string fixture (const char* name)
{
    return path (fixtureFile ("beatbox").getChildFile (name));
}

// Any name other than the three spelled out gives 37, a misspelt one included, so a wrong spelling
// shows up as a wrong note.
int noteOf (const std::string& hitClass)
{
    return hitClass == "Kick" ? 36 : hitClass == "Snare" ? 38 : hitClass == "Hi-hat" ? 42 : 37;
}

// Every note of a MIDI file as it reads, in order: each note-on must find
// its note silent, and each note-off find it sounding; returns the problems
// seen (none: "") and counts the notes struck again within 50 ms.
std::string unpairedNotes (const juce::MidiFile& smf, int& struckWhileSounding)
{
    // Holds only notes now sounding: a note-on adds its entry and a note-off removes it, so a
    // leftover at the end is a note that never ended.
    std::map<int, double> sounding; // note -> its note-on's tick
    // Unlike the map above, this one keeps its entry after the note-off, so that a quick new
    // strike can still be measured from the last.
    std::map<int, double> lastOn;
    std::string problems;
    struckWhileSounding = 0;

    // Only the first track is read, and it is used without a check, so the file must hold at least
    // one.
    for (const auto* e : *smf.getTrack (0))
    {
        const auto& m = e->message;
        const int note = m.getNoteNumber();

        if (m.isNoteOn())
        {
            if (sounding.count (note) != 0)
                problems +=
                    "a note-on of " + std::to_string (note) + " at " + std::to_string (m.getTimeStamp()) + " while it sounds; ";

            // Counts by distance between strikes, whether or not the earlier note has been ended:
            // 47 ticks apart counts, 48 does not.
            if (lastOn.count (note) != 0 && m.getTimeStamp() - lastOn[note] < 48.0)
                ++struckWhileSounding;

            sounding[note] = lastOn[note] = m.getTimeStamp();
        }
        else if (m.isNoteOff())
        {
            // The entry is erased after the first note-off, so a second one for the same note is
            // reported here.
            if (sounding.count (note) == 0)
                problems +=
                    "a note-off of " + std::to_string (note) + " at " + std::to_string (m.getTimeStamp()) + " for no note; ";
            else if (m.getTimeStamp() <= sounding[note] && m.getTimeStamp() != lastOn[note])
                problems += "a note-off before its note-on; ";

            sounding.erase (note);
        }
    }

    // What is left in the map had a note-on but no note-off before the track ended.
    for (const auto& [note, tick] : sounding)
        problems += "note " + std::to_string (note) + " from " + std::to_string (tick) + " never ends; ";

    return problems;
}

// Reading with matching turned on links each note-on to its note-off through noteOffObject, which
// the test of note lengths relies on. The check is an EXPECT because a function that returns a
// value can't use ASSERT; after a failed read the caller goes on with whatever smf holds.
juce::MidiFile midiFileOf (const juce::MemoryBlock& bytes)
{
    juce::MidiFile smf;
    juce::MemoryInputStream in (bytes, false);
    EXPECT_TRUE (smf.readFrom (in, true));
    return smf;
}

// A mono take of the synthesised kit over a quiet floor.
juce::AudioBuffer<float> kitTake (double rate)
{
    using sounds::Sound;
    // Two kicks, one snare and two hi-hats. The expected "Kick 2, Snare 1, Hi-hat 2" and the
    // counts of 5 hits in later tests come from this list, so they must change with it.
    const auto take =
        sounds::makeTake ({ Sound::kick, Sound::snare, Sound::hiHat, Sound::kick, Sound::hiHat }, rate, -12.0f, 0.3, 4);
    juce::AudioBuffer<float> audio (1, (int) take.samples.size());
    audio.copyFrom (0, 0, take.samples.data(), audio.getNumSamples());
    return audio;
}
} // namespace

TEST (RendererTimelines, ATakeTaughtFromItsSessionGivesHitsAtTheAnnotatedStartsAndTheSameMidi)
{
    Scratch s;
    const auto csv = s / "take.csv", mid = s / "take.mid", labels = s / "take.txt";
    // Teaches three classes from separate takes, then asks for the three timelines of a fourth
    // recording. The only file without an option is the input, so there is no audio output.
    const auto run =
        renderWith ({ "--learn", "kick=" + fixture ("afr-kick-take.flac"), "--learn", "snare=" + fixture ("afr-snare-take.flac"),
                      "--learn", "hihat=" + fixture ("afr-hihat-take.flac"), "--hits", path (csv), "--midi", path (mid),
                      "--labels", path (labels), fixture ("afr-freestyle.flac") });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_NE (run.out.find ("(no audio file)"), std::string::npos) << "no OUTPUT, no audio written";
    // Exactly the CSV, the MIDI file and the label track: an audio file or a forgotten temporary
    // one would make it four.
    EXPECT_EQ (s.dir.getNumberOfChildFiles (juce::File::findFiles), 3);

    // Against the hand-marked starts: the found hits within 25 ms of them
    // (the hand marks lie up to 23 ms before where these sounds start).
    juce::StringArray annotated;
    annotated.addLines (fixtureFile ("beatbox").getChildFile ("afr-freestyle.csv").loadFileAsString());
    annotated.removeEmptyStrings();
    const auto hits = readHitsCsv (csv);
    int found = 0, close = 0, right = 0;

    for (const auto& line : annotated)
    {
        const double start = line.upToFirstOccurrenceOf (",", false, false).getDoubleValue();
        const auto cls = line.fromFirstOccurrenceOf (",", false, false).trim();
        const CsvHit* nearest = nullptr;

        // Looks up to 50 ms either way and keeps the closest hit, so a stray one near the mark
        // does not hide the right one.
        for (const auto& h : hits)
            if (std::abs (h.seconds - start) <= 0.05
                && (nearest == nullptr || std::abs (h.seconds - start) < std::abs (nearest->seconds - start)))
                nearest = &h;

        // A missed mark is not counted in any of the three totals; the bound on found below is
        // what limits misses.
        if (nearest == nullptr)
            continue;

        ++found;
        close += std::abs (nearest->seconds - start) <= 0.025 ? 1 : 0;
        // The annotation writes HH where the CSV writes Hi-hat; the other names are the same in
        // both.
        right += (cls == "HH" ? std::string ("Hi-hat") : cls.toStdString()) == nearest->hitClass ? 1 : 0;
    }

    // One annotated sound may be missed.
    EXPECT_GE (found, (int) annotated.size() - 1);
    // Rounding up makes this strict for a short take: with 8 found, 0.95 x 8 = 7.6 becomes 8, so
    // not one may be further off than 25 ms.
    EXPECT_GE (close, (int) std::ceil (0.95 * found)) << close << " of " << found << " within 25 ms";
    EXPECT_GE (right, found - 1) << "taught from the session's own takes";

    // The MIDI file read back: type 0, 480 ticks a quarter, the same notes at the same times.
    juce::MidiFile smf;
    juce::FileInputStream in (mid);
    int type = -1;
    ASSERT_TRUE (smf.readFrom (in, true, &type));
    EXPECT_EQ (type, 0);
    EXPECT_EQ (smf.getTimeFormat(), 480);
    ASSERT_EQ (smf.getNumTracks(), 1);
    // Tick, note and velocity, kept apart for starts and ends; a note-off's velocity is not
    // checked and is stored as 0.
    std::vector<std::tuple<double, int, int>> ons, offs;

    for (const auto* e : *smf.getTrack (0))
    {
        const auto& m = e->message;

        if (m.isNoteOn())
            ons.emplace_back (m.getTimeStamp(), m.getNoteNumber(), m.getVelocity());
        else if (m.isNoteOff())
            offs.emplace_back (m.getTimeStamp(), m.getNoteNumber(), 0);

        if (m.isTempoMetaEvent())
        {
            // Half a second a quarter with 480 ticks a quarter gives the 960 ticks a second used
            // below.
            EXPECT_DOUBLE_EQ (m.getTempoSecondsPerQuarterNote(), 0.5);
        }

        if (m.isNoteOnOrOff())
        {
            EXPECT_EQ (m.getChannel(), 10);
        }
    }

    // Asserted, not expected: the loop below indexes both lists by hit and would run past the end
    // of a shorter one.
    ASSERT_EQ (ons.size(), hits.size());
    ASSERT_EQ (offs.size(), hits.size());

    // The i-th end can be paired with the i-th start because each note here lasts the same 48
    // ticks, so notes end in the order they began.
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // For example, a hit at 0.164 s is 157.44 ticks in and must be written at tick 157.
        EXPECT_EQ (std::get<0> (ons[i]), std::round (hits[i].seconds * 960.0)) << "hit " << i;
        EXPECT_EQ (std::get<1> (ons[i]), noteOf (hits[i].hitClass)) << "hit " << i;
        EXPECT_EQ (std::get<2> (ons[i]), hits[i].velocity) << "hit " << i;
        EXPECT_EQ (std::get<0> (offs[i]) - std::get<0> (ons[i]), 48.0) << "50 ms";
    }

    // The label track: start, end, class, one line a hit.
    juce::StringArray labelLines;
    labelLines.addLines (labels.loadFileAsString());
    labelLines.removeEmptyStrings();
    ASSERT_EQ ((size_t) labelLines.size(), hits.size());

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (labelLines[(int) i], "\t", "");
        ASSERT_EQ (fields.size(), 3);
        EXPECT_NEAR (fields[0].getDoubleValue(), hits[i].seconds, 1.0e-6);
        // The two times must be the same text: a hit is written as a point without length.
        EXPECT_EQ (fields[0], fields[1]);
        EXPECT_EQ (fields[2].toStdString(), hits[i].hitClass);
    }
}

TEST (RendererTimelines, TheHitsAreTheSameAtEveryBlockAndWithOrWithoutTheAudio)
{
    Scratch s;
    writeWav (s / "kit.wav", kitTake (44100.0), 44100.0);
    std::string reference;

    // From one sample at a time up to 4096. The first size sets the reference text, and the other
    // three must match it to the last character, so a hit's time may not depend on where a block
    // ends.
    for (const int block : { 1, 64, 512, 4096 })
    {
        // Scratch's operator takes a const char*, hence c_str(); the temporary string lives until
        // the statement has ended.
        const auto csv = s / ("hits" + std::to_string (block) + ".csv").c_str();
        const auto run = renderWith ({ "--block", std::to_string (block), "--hits", path (csv), path (s / "kit.wav"),
                                       path (s / ("out" + std::to_string (block) + ".wav").c_str()) });
        ASSERT_EQ (run.code, 0) << run.err;
        EXPECT_NE (run.out.find ("hits: Kick 2, Snare 1, Hi-hat 2"), std::string::npos) << "block " << block << ": " << run.out;

        const auto text = csv.loadFileAsString().toStdString();

        if (reference.empty())
            reference = text;
        else
            EXPECT_EQ (text, reference) << "block " << block;
    }

    // Guards the comparison above, which four equal files without hits would also pass.
    EXPECT_EQ (readHitsCsv (s / "hits1.csv").size(), 5u);

    // Asked for the hits alone, it renders all the same and writes no audio.
    ASSERT_EQ (renderWith ({ "--quiet", "--hits", path (s / "alone.csv"), path (s / "kit.wav") }).code, 0);
    EXPECT_EQ ((s / "alone.csv").loadFileAsString().toStdString(), reference);
    // The input and the four renders from the loop make 5; the run with hits alone must not add a
    // sixth.
    EXPECT_EQ (s.dir.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 5);
    EXPECT_EQ (s.leftovers(), 0);
}

TEST (RendererTimelines, TaughtSoundsAreKeptInTheSavedState)
{
    Scratch s;
    const auto run = renderWith ({ "--learn", "snare=" + fixture ("tmo-snare-take.flac"), "--learn",
                                   "hihat=" + fixture ("tmo-hihat-take.flac"), "--save-state", path (s / "taught.bin"), "--hits",
                                   path (s / "hits.csv"), fixture ("tmo-freestyle-snares.flac") });
    ASSERT_EQ (run.code, 0) << run.err;

    ZoreVizuroProcessor p;
    juce::MemoryBlock state;
    ASSERT_TRUE ((s / "taught.bin").loadFileAsData (state));
    p.setStateInformation (state.getData(), (int) state.getSize());
    const auto set = p.getHitDetector()->snapshotProfiles();
    // Three examples each for snare and hi-hat, and none for the kick, which was not taught. This
    // array counts from the kick at 0.
    EXPECT_EQ (set.count, (std::array<int, 3> { 0, 3, 3 }));
    // This one is indexed by class number, where the kick is 1, so snare and hi-hat are 2 and 3.
    EXPECT_GT (set.printCount[2], 0);
    EXPECT_GT (set.printCount[3], 0);

    // Rendering again from that state reads the snares as the first render did.
    const auto again = renderWith (
        { "--state", path (s / "taught.bin"), "--hits", path (s / "again.csv"), fixture ("tmo-freestyle-snares.flac") });
    ASSERT_EQ (again.code, 0) << again.err;
    // The second run is given no --learn, so equal text shows that the state holds what the
    // detector needs to decide as before.
    EXPECT_EQ ((s / "again.csv").loadFileAsString(), (s / "hits.csv").loadFileAsString());
}

TEST (RendererTimelines, WhatItRefusesAndNothingItWritesThen)
{
    Scratch s;
    writeWav (s / "kit.wav", kitTake (48000.0), 48000.0);
    // Readable audio with no sound in it, for the case where teaching must fail although the file
    // is good.
    juce::AudioBuffer<float> silence (1, 48000);
    silence.clear();
    writeWav (s / "silence.wav", silence, 48000.0);
    {
        juce::AudioBuffer<float> three (3, 48000);
        // Copies the first second of the take into three channels, so the take has to be at least
        // 48000 samples long. Only the channel count makes this file unfit.
        for (int c = 0; c < 3; ++c)
            three.copyFrom (c, 0, kitTake (48000.0), 0, 0, 48000);
        writeWav (s / "three.wav", three, 48000.0);
    }
    (s / "existing.csv").replaceWithText ("keep me");
    (s / "labels.txt").replaceWithText ("0.100000\t0.150000\tKick\n");
    const auto kit = path (s / "kit.wav"), out = path (s / "out.wav"), csv = path (s / "hits.csv");
    const auto labels = path (s / "labels.txt"), state = path (s / "state.bin");
    // Read back through the same call as the later comparison, so both texts have had the same
    // treatment.
    const auto labelsText = (s / "labels.txt").loadFileAsString();

    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* says;
    };

    // The code separates three kinds of refusal: usageError for a command line that makes no
    // sense, outputRefused for a target that may not be written, badInput for a file that can't be
    // used. The cases run in order in one folder, so each must leave it as it was for the next.
    const Case cases[] = {
        // A timeline or a state never takes an audio file's name, whatever --force says.
        { { "--hits", kit, kit }, render::usageError, "named like an audio file" },
        { { "--hits", kit, kit, "--force" }, render::usageError, "named like an audio file" },
        { { "--midi", out, kit, out }, render::usageError, "named like an audio file" },
        { { "--save-state", kit, kit, out }, render::usageError, "named like an audio file" },
        { { "--save-state", out, kit, out }, render::usageError, "named like an audio file" },
        { { "--learn", "kick=" + kit, "--hits", kit, kit }, render::usageError, "named like an audio file" },
        { { "--hits", path (s / "take.mp3"), kit, "--force" }, render::usageError, "named like an audio file" },
        { { "--labels", path (s / "take.M4A"), kit }, render::usageError, "named like an audio file" },
        { { "--hits", path (s / "take.mid"), kit }, render::usageError, "named like a MIDI file" },
        { { "--save-state", path (s / "take.midi"), kit, out }, render::usageError, "named like a MIDI file" },
        { { "--midi", path (s / "take.opus"), kit }, render::usageError, "named like an audio file" },
        // Outputs that are inputs or each other.
        { { "--hits", csv, "--labels", csv, kit }, render::outputRefused, "is also" },
        { { "--hits", state, "--save-state", state, kit }, render::outputRefused, "is also" },
        { { "--hits", path (s / "existing.csv"), kit }, render::outputRefused, "--force" },
        { { "--learn-labels", kit + "=" + labels, "--labels", labels, kit }, render::outputRefused, "refusing to overwrite it" },
        { { "--learn", "snare=" + path (s / "silence.wav"), "--hits", csv, kit }, render::badInput, "teaches nothing" },
        { { "--learn", "snare=" + path (s / "missing.wav"), "--hits", csv, kit },
          render::badInput,
          "missing.wav: it does not exist" },
        { { "--learn", "snare=" + path (s.dir), "--hits", csv, kit }, render::badInput, "it is a folder" },
        { { "--learn", "snare=" + path (s / "existing.csv"), "--hits", csv, kit },
          render::badInput,
          "to learn from: not a WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { "--learn", "kick=" + path (s / "three.wav"), "--hits", csv, kit },
          render::badInput,
          "3 channels; mono or stereo only" },
        { { "--learn", "bass=" + kit, kit, out }, render::usageError, "kick, snare or hihat" },
        { { "--learn", "kick=", kit, out }, render::usageError, "needs a file" },
        { { "--hits" }, render::usageError, "--hits needs a file" },
        { { kit }, render::usageError, "INPUT and OUTPUT" },
    };

    // Checks the same set of files after each case, also those the case does not name, so a
    // refusal that comes after a first output was written would show.
    for (const auto& c : cases)
    {
        const auto run = renderWith (c.args);
        const auto args = described (c.args);

        EXPECT_EQ (run.code, c.code) << args << ": " << run.err;
        EXPECT_NE (run.err.find (c.says), std::string::npos) << args << ": " << run.err;
        EXPECT_FALSE ((s / "out.wav").exists()) << args;
        EXPECT_FALSE ((s / "hits.csv").exists()) << args;
        EXPECT_EQ ((s / "existing.csv").loadFileAsString(), "keep me") << args;
        EXPECT_EQ ((s / "labels.txt").loadFileAsString(), labelsText) << args;
        EXPECT_FALSE ((s / "state.bin").exists()) << args;
        EXPECT_EQ (s.leftovers(), 0) << args;
        // Several cases name the input as an output, with --force among them; its length shows
        // that it was not replaced or cut short.
        EXPECT_EQ (readWav (s / "kit.wav").getNumSamples(), kitTake (48000.0).getNumSamples()) << args;
    }

    // --force replaces an existing timeline.
    EXPECT_EQ (renderWith ({ "--force", "--hits", path (s / "existing.csv"), kit }).code, 0);
    // The old text "keep me" would read as 0 hits, so 5 means the file was really replaced.
    EXPECT_EQ (readHitsCsv (s / "existing.csv").size(), 5u);
}

TEST (RendererTimelines, ALabelTrackMadeFromTheAnnotationTeachesAndItsHitsComeBackAsLabelled)
{
    // The hand annotation of the take as a label track, Audacity's way.
    Scratch s;
    juce::StringArray annotated;
    annotated.addLines (fixtureFile ("beatbox").getChildFile ("afr-freestyle.csv").loadFileAsString());
    annotated.removeEmptyStrings();
    juce::String track;
    std::vector<std::pair<double, std::string>> expected;

    for (const auto& line : annotated)
    {
        const double start = line.upToFirstOccurrenceOf (",", false, false).getDoubleValue();
        auto cls = line.fromFirstOccurrenceOf (",", false, false).trim();
        // The label parser refuses class names it does not know, so the annotation's short form
        // has to be spelled out first.
        cls = cls == "HH" ? "Hi-hat" : cls;
        // A start of 0.164 s with class Kick becomes 0.164000, 0.214000 and Kick, parted by tabs.
        // The 50 ms length is only there to give the label an end.
        track << juce::String (start, 6) << "\t" << juce::String (start + 0.05, 6) << "\t" << cls << "\n";
        expected.push_back ({ start, cls.toStdString() });
    }

    (s / "take.txt").replaceWithText (track);
    // The same recording both teaches and is rendered, so the hits found should be the very sounds
    // that were labelled.
    const auto taught =
        renderWith ({ "--learn-labels", fixture ("afr-freestyle.flac") + "=" + path (s / "take.txt"), "--save-state",
                      path (s / "taught.bin"), "--labels", path (s / "heard.txt"), fixture ("afr-freestyle.flac") });
    ASSERT_EQ (taught.code, 0) << taught.err;
    EXPECT_NE (taught.out.find ("learned from labels: Kick 2, Snare 2, Hi-hat 4, Inward K 0, no hit 0"), std::string::npos)
        << taught.out;

    // Every annotated sound comes back with its class, where it starts.
    juce::StringArray heard;
    heard.addLines ((s / "heard.txt").loadFileAsString());
    heard.removeEmptyStrings();
    // The loop pairs lines by position, which only makes sense if no hit is missing or added; both
    // lists run in order of time.
    ASSERT_EQ ((size_t) heard.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (heard[(int) i], "\t", "");
        // Measured against the annotation, not the detector's own times, with the same 25 ms as
        // the test of separate takes.
        EXPECT_NEAR (fields[0].getDoubleValue(), expected[i].first, 0.025) << i;
        EXPECT_EQ (fields[2].toStdString(), expected[i].second) << i;
    }

    // The examples are in the state, by class.
    ZoreVizuroProcessor p;
    juce::MemoryBlock state;
    ASSERT_TRUE ((s / "taught.bin").loadFileAsData (state));
    p.setStateInformation (state.getData(), (int) state.getSize());
    const auto set = p.getHitDetector()->snapshotProfiles();
    // Entries 1, 2 and 3 are Kick, Snare and Hi-hat, matching the 2, 2 and 4 of the printed
    // summary; the entries at both ends stay empty.
    EXPECT_EQ (set.printCount, (std::array<int, numExampleClasses> { 0, 2, 2, 4, 0 }));

    // And the renderer's own label track, corrected, teaches as well: the
    // hi-hats relabelled Snare read Snare.
    (s / "corrected.txt").replaceWithText ((s / "heard.txt").loadFileAsString().replace ("Hi-hat", "Snare"));
    const auto again = renderWith ({ "--learn-labels", fixture ("afr-freestyle.flac") + "=" + path (s / "corrected.txt"),
                                     "--hits", path (s / "again.csv"), fixture ("afr-freestyle.flac") });
    ASSERT_EQ (again.code, 0) << again.err;
    // The 4 relabelled hi-hats join the 2 snares to make 6, and no hi-hat is left, so the labels
    // decide the class and not the sound's own likeness to a hi-hat.
    EXPECT_NE (again.out.find ("hits: Kick 2, Snare 6, Hi-hat 0"), std::string::npos) << again.out;
}

TEST (RendererTimelines, ADamagedLabelTrackIsRefusedWithItsLineAndNothingIsWritten)
{
    Scratch s;
    const auto take = fixture ("afr-freestyle.flac");
    const auto out = path (s / "hits.csv");

    struct Case
    {
        const char* what;
        const char* text;
        const char* says;
    };

    const Case cases[] = {
        { "spaces, not tabs", "0.164\t0.2\tKick\n0.41 0.45 Hi-hat\n", "line 2: a label is start, end and class" },
        { "a start that is no time", "0.164\t0.2\tKick\nsoon\t0.45\tHi-hat\n", "line 2: its start and end must be times" },
        { "a negative time", "-0.164\t0.2\tKick\n", "line 1: its start and end must be times" },
        { "an end before its start", "\\t0 1\n0.41\t0.30\tSnare\n", "line 2: it ends before it starts" },
        { "a class there is not", "0.164\t0.2\tKick\n\n0.41\t0.45\tClap\n", "line 3: \"Clap\" is no class" },
        { "no label at all", "\n\n", "holds no label" },
        { "labels far from every hit", "5.0\t5.1\tKick\n", "teach nothing" },
    };

    for (const auto& c : cases)
    {
        (s / "labels.txt").replaceWithText (c.text);
        // Labels are overwritten for each case, but hits.csv must never come to exist, so no
        // --force is needed.
        const auto run = renderWith ({ "--learn-labels", take + "=" + path (s / "labels.txt"), "--hits", out, take });
        EXPECT_EQ (run.code, render::badInput) << c.what << ": " << run.err;
        EXPECT_NE (run.err.find (c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE ((s / "hits.csv").exists()) << c.what;
    }

    const auto missing = renderWith ({ "--learn-labels", take + "=" + path (s / "missing.txt"), "--hits", out, take });
    EXPECT_EQ (missing.code, render::badInput);
    EXPECT_NE (missing.err.find ("the label track " + path (s / "missing.txt") + " does not exist"), std::string::npos)
        << missing.err;
    const auto folder = renderWith ({ "--learn-labels", take + "=" + path (s.dir), "--hits", out, take });
    EXPECT_EQ (folder.code, render::badInput);
    EXPECT_NE (folder.err.find ("is a folder"), std::string::npos) << folder.err;
    // Without an equals sign there is no label track to open: the command line is at fault, not a
    // file, hence the other code.
    EXPECT_EQ (renderWith ({ "--learn-labels", take, "--hits", out, take }).code, render::usageError);
}

TEST (RendererTimelines, ADrumStruckAgainWhileItSoundsEndsJustBeforeItsNewNote)
{
    // Rolls of one drum and close pairs of it around another, 10 to 60 ms
    // apart: each note lasts until the next of its drum, one tick short of
    // it, or its 50 ms (48 ticks).
    constexpr double fs = 48000.0;
    // Turns milliseconds into a sample position at 48 samples a millisecond, so 100 ms is 4800.
    // This 48 has nothing to do with the 48 ticks of a note's length.
    const auto at = [] (double ms)
    {
        return (int64_t) std::llround (ms * 48.0);
    };

    // The gaps close in on the limit from both sides: 49 ms is 47.04 ticks and must shorten a
    // note, 50 ms is 48 ticks and must not.
    for (const double gapMs : { 10.0, 20.0, 30.0, 40.0, 45.0, 49.0, 50.0, 60.0 })
    {
        struct Case
        {
            const char* what;
            std::vector<render::TimelineHit> hits;
        };

        std::vector<render::TimelineHit> roll, pair;

        // Eight hits of one class, with their position in samples, class, velocity and a running
        // number.
        for (int i = 0; i < 8; ++i)
            roll.push_back ({ at (100.0 + i * gapMs), 1, 100, (uint32_t) i });

        // Another drum falls halfway between two strikes of the first, so shortening must go by
        // the next hit of the same drum and not by the next hit in the list. The second pair
        // starts at 300 ms, clear of the first for every gap used.
        pair = { { at (100.0), 1, 90, 0 },
                 { at (100.0 + gapMs / 2.0), 2, 80, 1 },
                 { at (100.0 + gapMs), 1, 70, 2 },
                 { at (300.0), 3, 60, 3 },
                 { at (300.0 + gapMs), 3, 60, 4 } };

        for (const Case& c : { Case { "roll", roll }, Case { "pair", pair } })
        {
            SCOPED_TRACE (std::string (c.what) + " " + std::to_string (gapMs) + " ms apart");
            const auto smf = midiFileOf (render::standardMidiFile (c.hits, fs));
            int struck = 0;
            EXPECT_EQ (unpairedNotes (smf, struck), "");
            // gapMs x 0.96 is the gap in ticks. Below 48, the roll's 8 hits give 7 new strikes and
            // the pairs give 2, one for each repeated drum; from 50 ms up there are none.
            EXPECT_EQ (struck, gapMs * 0.96 < 48.0 ? (c.hits.size() == 8 ? 7 : 2) : 0);

            // Each note's length: to one tick before the next of its drum, at most 48 ticks.
            auto* track = smf.getTrack (0);
            std::map<int, std::vector<std::pair<double, double>>> notes; // note -> (on, off) ticks

            // A note-on without a linked note-off is left out here, and the total after the loop
            // then comes up short.
            for (int i = 0; i < track->getNumEvents(); ++i)
                if (const auto* e = track->getEventPointer (i); e->message.isNoteOn() && e->noteOffObject != nullptr)
                    notes[e->message.getNoteNumber()].push_back (
                        { e->message.getTimeStamp(), e->noteOffObject->message.getTimeStamp() });

            size_t count = 0;

            for (const auto& [note, played] : notes)
            {
                for (size_t i = 0; i < played.size(); ++i, ++count)
                {
                    const double next = i + 1 < played.size() ? played[i + 1].first : 1.0e9;
                    // With a 30 ms gap the first two strikes fall on ticks 96 and 125 (124.8
                    // rounded), so the first note lasts min (48, 29 - 1) = 28 ticks.
                    EXPECT_EQ (played[i].second - played[i].first, std::min (48.0, next - played[i].first - 1.0))
                        << "note " << note << " at " << played[i].first;
                }
            }

            EXPECT_EQ (count, c.hits.size());
        }
    }
}

TEST (RendererTimelines, ARollRenderedToMidiGivesEveryNoteOnItsOneNoteOff)
{
    // Kicks 30 ms apart, snares 40 ms apart and hi-hats 45 ms apart, as a
    // performer rolls them, through the whole renderer.
    using sounds::Sound;
    const double fs = 48000.0;
    std::vector<float> take ((size_t) (4.0 * fs), 0.0f);
    // A fixed seed makes the noise, and with it the hits found, the same on every run.
    juce::Random floor (5);

    for (auto& x : take)
        x = 0.002f * (floor.nextFloat() - 0.5f); // a room near -60 dBFS

    // Runs from 0 to 29 across the three rolls without starting again, so no two hits are made
    // with the same last argument.
    int placed = 0;

    // Each entry is a sound, the gap in its roll and the second at which it starts. Ten hits take
    // under half a second, so the rolls stay well apart and end near 3 s, inside the 4 s take.
    for (const auto& [sound, gapMs, from] : { std::tuple { Sound::kick, 30.0, 0.2 }, std::tuple { Sound::snare, 40.0, 1.4 },
                                              std::tuple { Sound::hiHat, 45.0, 2.6 } })
    {
        for (int i = 0; i < 10; ++i, ++placed)
        {
            const auto hit = sounds::synthesiseHit (sound, fs, -12.0f, placed);
            const auto start = (size_t) ((from + i * gapMs / 1000.0) * fs);
            // Leaves 10 ms free before the next strike: a kick keeps 20 ms, or 960 samples, a
            // hi-hat 35 ms, or 1680. The gap must be over 10 ms, or the length would turn negative
            // before the cast.
            const auto until = std::min (hit.size(), (size_t) ((gapMs - 10.0) / 1000.0 * fs));

            // Each sound cut short 10 ms before the next starts, as a sound
            // made again that quickly is.
            const size_t fade = 96;

            // Over the last 96 samples (2 ms) the gain falls in a straight line, 0.5 when 48 are
            // left, so the cut makes no click that could be heard as another hit. The second
            // condition keeps the write inside the take.
            for (size_t k = 0; k < until && start + k < take.size(); ++k)
                take[start + k] += hit[k] * (k + fade > until ? (float) (until - k) / (float) fade : 1.0f);
        }
    }

    Scratch s;
    juce::AudioBuffer<float> audio (1, (int) take.size());
    audio.copyFrom (0, 0, take.data(), audio.getNumSamples());
    writeWav (s / "roll.wav", audio, fs);
    const auto run = renderWith ({ "--midi", path (s / "roll.mid"), "--hits", path (s / "roll.csv"), path (s / "roll.wav") });
    ASSERT_EQ (run.code, 0) << run.err;

    const auto smf = midiFileOf (bytesOfFile (s / "roll.mid"));
    int struck = 0;
    EXPECT_EQ (unpairedNotes (smf, struck), "");
    // Three rolls of ten offer 27 new strikes within 50 ms. The detector need not catch them all,
    // but with too few the check above would pass without having met the overlap it is there for.
    EXPECT_GE (struck, 10) << run.out << "the rolls came out as notes struck while they sounded";
}

TEST (RendererTimelines, ALabelTrackSavedWithAByteOrderMarkReadsFromItsFirstLine)
{
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: in one piece, \xbf would swallow the 0 of the first time.
    const auto track = render::parseLabelTrack ("\xef\xbb\xbf"
                                                "0.164000\t0.164000\tKick\n0.410000\t0.450000\tHi-hat\n");
    // An empty error is how the parser reports success; the labels are only looked at after that.
    EXPECT_EQ (track.error, "");
    ASSERT_EQ (track.labels.size(), 2u);
    EXPECT_DOUBLE_EQ (track.labels[0].startSeconds, 0.164);
    // Kick is class 1, the numbering used for the saved examples too. Its label starts and ends at
    // the same time, which is allowed.
    EXPECT_EQ (track.labels[0].hitClass, 1);

    // A mark anywhere else is no time.
    EXPECT_NE (render::parseLabelTrack ("0.1\t0.1\tKick\n\xef\xbb\xbf"
                                        "0.2\t0.2\tKick\n")
                   .error.find ("line 2"),
               std::string::npos);
}
