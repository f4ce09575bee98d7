// The standalone app's settings file kept up to date as values change: when a
// change is written, what a failed save leaves, and what a damaged file found
// at launch becomes.

#include "app/SettingsKeeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// A negative delay turns off both the timed and the immediate save of PropertiesFile. Otherwise a
// setValue could reach the disk without the keeper, and the save counts and file checks below
// would no longer measure the keeper's timing.
juce::PropertiesFile::Options keptOptions()
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1; // only the keeper saves
    return options;
}

// Gives each test a folder of its own with a settings file inside that does not exist yet.
// TemporaryFile serves only as a source of an unused name, at which SetUp creates a directory.
struct KeptSettings : ::testing::Test
{
    juce::TemporaryFile folder;
    juce::File path;
    std::unique_ptr<juce::PropertiesFile> file;
    juce::String value = "a";

    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        path = folder.getFile().getChildFile ("VOXTRAM.settings");
        file = std::make_unique<juce::PropertiesFile> (path, keptOptions());
    }

    // The folder is no longer empty by now, and TemporaryFile's own clean-up deletes only a plain
    // file or an empty folder.
    void TearDown() override { folder.getFile().deleteRecursively(); }

    // What a new launch would read from disk.
    juce::String onDisk (const juce::String& key) const { return juce::PropertiesFile (path, keptOptions()).getValue (key); }

    // The keeper works on the fixture's file, so it must not outlive the fixture. It asks for the
    // value through the lambda, which reads the member at the time of the call: a test changes the
    // setting just by assigning to value.
    std::unique_ptr<voxtram::SettingsKeeper> keeper()
    {
        auto k = std::make_unique<voxtram::SettingsKeeper> (*file);
        k->keep ("value",
                 [this]
                 {
            return value;
        });
        return k;
    }
};

// Times are milliseconds given by the test, so nothing waits. The second counts from the poll that
// first sees a change, not from the assignment: "b" is first seen at 1200, is still unsaved at
// 2100 after 900 ms, and is written at 2200.
TEST_F (KeptSettings, AChangeIsWrittenOnceItHasStoodStillForASecond)
{
    auto k = keeper();
    k->poll (0.0);
    k->poll (900.0);
    EXPECT_FALSE (path.exists());
    k->poll (1000.0);
    EXPECT_EQ (onDisk ("value"), "a");

    value = "b";
    k->poll (1200.0);
    k->poll (2100.0);
    EXPECT_EQ (onDisk ("value"), "a");
    k->poll (2200.0);
    EXPECT_EQ (onDisk ("value"), "b");

    // Standing still writes nothing more; a change back is a change.
    for (double t = 2300.0; t < 12000.0; t += 100.0)
        k->poll (t);
    EXPECT_EQ (k->getSaveCount(), 2);

    // "a" was saved once before, but the comparison is with the latest save, "b", so going back
    // has to be written too.
    value = "a";
    k->poll (12000.0);
    k->poll (13000.0);
    EXPECT_EQ (onDisk ("value"), "a");
    EXPECT_EQ (k->getSaveCount(), 3);
}

// A value that changes at every poll never reaches its second of rest, so a five-second limit
// takes over. The first change is seen at 0 and written at 5000, which is step 50. The next is
// seen at 5100 and written at 10100, step 101. A third would be due at 15200, after the movement
// has ended.
TEST_F (KeptSettings, ValuesThatNeverStandStillAreWrittenEveryFiveSeconds)
{
    auto k = keeper();
    juce::StringArray savedValues;

    for (int step = 0; step <= 120; ++step) // a knob moving for 12 s
    {
        value = juce::String (step);
        // Comparing the count around the poll picks out the polls that saved, so the file is read
        // only after those.
        const int before = k->getSaveCount();
        k->poll (step * 100.0);
        if (k->getSaveCount() != before)
            savedValues.add (onDisk ("value"));
    }

    EXPECT_EQ (savedValues, juce::StringArray ({ "50", "101" }));

    // Step 120 was first seen at 12000, so at 13000 it has rested for a full second and is written
    // by the ordinary rule.
    k->poll (13000.0); // then it rests
    EXPECT_EQ (onDisk ("value"), "120");
}

TEST_F (KeptSettings, AValueAlreadyInTheFileIsNotWrittenAgain)
{
    file->setValue ("value", "a");
    ASSERT_TRUE (file->save());
    // Taken after the test's own save and before the keeper exists. An unneeded rewrite with the
    // same content would show in the time even though the text is equal.
    const auto written = path.getLastModificationTime();

    auto k = keeper();
    for (double t = 0.0; t < 8000.0; t += 200.0)
        k->poll (t);

    EXPECT_EQ (k->getSaveCount(), 0);
    EXPECT_EQ (path.getLastModificationTime(), written);
}

TEST_F (KeptSettings, AFailedSaveLeavesTheOldFileAndIsTriedAgain)
{
    auto k = keeper();
    k->poll (0.0);
    k->poll (1000.0);
    ASSERT_EQ (onDisk ("value"), "a");

    // The folder becomes a plain file: nothing can be written there.
    value = "b";
    const auto parent = path.getParentDirectory();
    const auto aside = parent.getSiblingFile ("kept-folder");
    // With a plain file where the folder was, neither the settings nor a temporary file beside
    // them can be created. The real folder waits under a sibling name, so the old settings remain
    // whole.
    ASSERT_TRUE (parent.moveFileTo (aside));
    ASSERT_TRUE (parent.replaceWithText ("not a folder"));

    k->poll (1100.0);
    k->poll (2100.0);
    EXPECT_EQ (k->getFailedSaveCount(), 1);

    // The folder has to be back before the old value can be read, since the path leads nowhere
    // while its parent is a plain file.
    ASSERT_TRUE (parent.deleteFile());
    ASSERT_TRUE (aside.moveFileTo (parent));
    EXPECT_EQ (onDisk ("value"), "a"); // the old file, whole

    // Only 200 ms after the failed attempt, so a failure does not start a new second of waiting:
    // the value is still due and the next poll writes it.
    k->poll (2300.0);
    EXPECT_EQ (onDisk ("value"), "b");
}

TEST_F (KeptSettings, SavingNeverLeavesAPartFileWhereTheSettingsAre)
{
    // Each save goes through a file of its own beside the settings, renamed
    // over them: a reader at any moment finds a whole earlier file.
    value = juce::String::repeatedString ("0123456789", 50000); // 500 kB
    auto k = keeper();
    // Puts a complete file in place before the reader starts; without it the reader would count
    // the missing file as a partial one. saveNow writes without waiting for the value to rest.
    ASSERT_TRUE (k->saveNow());

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, partial { 0 };
    std::thread reader (
        [&]
        {
        while (! done)
        {
            // A missing file and a truncated one both parse to null, so this also catches a save
            // that deletes the old file before the new one is there.
            if (auto xml = juce::parseXML (path); xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
                ++partial;
            ++reads;
        }
    });

    // EXPECT rather than ASSERT inside the loop: leaving the test early would destroy a thread
    // that has not been joined, which ends the whole program.
    for (int i = 0; i < 20; ++i)
    {
        // Changes the beginning of the text each time, so every save has new content to write
        // while the size stays near 500 kB.
        value = juce::String (i) + value.substring (2);
        EXPECT_TRUE (k->saveNow());
    }

    done = true;
    // The counters are read only after the join, when the reader can no longer change them.
    reader.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (partial.load(), 0);
}

// A row can be damaged in two ways: the file cannot be read as settings, or it can but the app
// refuses its state. In the second case refused and damaged are both set. A missing file is
// neither, and must give no message.
struct LaunchCase
{
    const char* name;
    const char* contents; // nullptr: no file
    const char* state;    // the saved state's value, when the file is readable
    bool refused;         // what the app's check says of that state
    bool damaged;         // a message, the file kept aside, the state left out
};

const LaunchCase launchCases[] = {
    { "no file yet", nullptr, nullptr, false, false },
    { "a readable file", "<PROPERTIES><VALUE name=\"filterState\" val=\"good\"/></PROPERTIES>", "good", false, false },
    { "cut short", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"filterState\" val=\"go", nullptr, false, true },
    { "not XML", "\x01\x02 binary noise \xff", nullptr, false, true },
    { "another file's XML", "<html><body/></html>", nullptr, false, true },
    { "a damaged state", "<PROPERTIES><VALUE name=\"filterState\" val=\"bad\"/><VALUE name=\"x\" val=\"1\"/></PROPERTIES>", "bad",
      true, true },
};

TEST (SettingsAtLaunch, ADamagedFileIsKeptAsideAndTheAppStartsWithDefaults)
{
    for (const auto& c : launchCases)
    {
        SCOPED_TRACE (c.name);
        juce::TemporaryFile folder;
        ASSERT_TRUE (folder.getFile().createDirectory());
        const auto path = folder.getFile().getChildFile ("VOXTRAM.settings");

        if (c.contents != nullptr)
        {
            // Writes the bytes exactly as given, without text conversion, so that the file that is
            // not XML arrives on disk unchanged.
            ASSERT_TRUE (path.replaceWithData (c.contents, std::strlen (c.contents)));
        }

        // The constructor reads the file, so the contents must be on disk before this line.
        juce::PropertiesFile file (path, keptOptions());
        const auto message = voxtram::checkSettingsAtLaunch (file, "filterState",
                                                             [] (const juce::String& s)
                                                             {
            return s == "good";
        });

        const auto aside = path.getSiblingFile ("VOXTRAM.settings.damaged");
        EXPECT_EQ (message.isNotEmpty(), c.damaged) << message;
        EXPECT_EQ (aside.existsAsFile(), c.damaged);

        if (c.damaged)
        {
            EXPECT_TRUE (message.contains ("started with defaults")) << message;
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            // Both sides go through the same UTF-8 decoding, so bytes that are not valid text
            // still compare alike.
            EXPECT_EQ (kept.toString(), juce::String::fromUTF8 (c.contents, (int) std::strlen (c.contents)));
            EXPECT_FALSE (file.containsKey ("filterState"));
        }
        else if (c.state != nullptr)
        {
            EXPECT_EQ (file.getValue ("filterState"), c.state);
        }

        // Only the refused state is dropped. Its neighbour "x" must remain, which would fail if
        // the app simply began with an empty file.
        if (c.refused)
        {
            EXPECT_EQ (file.getValue ("x"), "1"); // the rest of a readable file stays
        }

        folder.getFile().deleteRecursively();
    }
}

// A leftover goes only if its name belongs to this settings file and it is old enough. The three
// files cover a match that is an hour old, a match just written, and an old file with another
// prefix.
TEST (SettingsAtLaunch, TemporaryFilesOfAnInterruptedSaveAreRemoved)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto dir = folder.getFile();
    const auto old = dir.getChildFile ("VOXTRAM_temp1a2b3c4d.settings");
    const auto fresh = dir.getChildFile ("VOXTRAM_temp5e6f7a8b.settings"); // another instance's save in progress
    const auto other = dir.getChildFile ("OTHERAPP_temp1a2b3c4d.settings");

    for (const auto& f : { old, fresh, other })
        ASSERT_TRUE (f.replaceWithText ("<PROPERTIES/>"));

    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1.0);
    ASSERT_TRUE (old.setLastModificationTime (longAgo));
    // The other application's file gets the same age as the one to be removed, so that only its
    // name can save it.
    ASSERT_TRUE (other.setLastModificationTime (longAgo));

    juce::PropertiesFile file (dir.getChildFile ("VOXTRAM.settings"), keptOptions());
    // There is no settings file yet, and clearing leftovers is not reported: the message must stay
    // empty.
    EXPECT_TRUE (voxtram::checkSettingsAtLaunch (file, "filterState",
                                                 [] (const juce::String&)
                                                 {
        return true;
                 }).isEmpty());

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_TRUE (other.exists());
    dir.deleteRecursively();
}
} // namespace
