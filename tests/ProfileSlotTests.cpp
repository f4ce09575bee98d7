/*
 * Checks the five profile slots of a processor, the reset to defaults and the factory preset
 * through the processor's public calls. Most tests follow one path: put the parameters and learned
 * hits in a known state, save, change everything, load, then compare with what was captured
 * before. A slot's name, its saved parameters and its learned hits are checked separately, because
 * a slot can have one without the others. Where the audio thread has a part in the result,
 * runOneBlock stands in for it and must come before the check.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace voxtram;
using namespace voxtram::test;

TEST (ProfileSlots, SlotArgumentsAreLimitedToTheFiveSlots)
{
    ZoreVizuroProcessor p;
    p.setProfileName (0, "First");
    p.setProfileName (4, "Last");

    // Out-of-range slots go to the nearest end rather than being refused: -1 reads slot 0 and 7
    // reads slot 4.
    EXPECT_EQ (p.getProfileName (-1), "First");
    EXPECT_EQ (p.getProfileName (7), "Last");

    // Saving to 12 lands in slot 4, and 99 then finds it there. Slot 3 must stay empty, so the
    // save touched no neighbour.
    p.saveProfile (12);
    EXPECT_TRUE (p.hasProfile (4));
    EXPECT_TRUE (p.hasProfile (99));
    EXPECT_FALSE (p.hasProfile (3));
}

TEST (ProfileSlots, NamesAreTrimmedCutAndNeverEmpty)
{
    struct Case
    {
        juce::String given, stored;
    };
    // All cases go to slot 2, whose fallback name counts from one, hence "Profile 3". The limit is
    // 30 characters, not bytes: the accented case keeps its first four characters, which take six
    // bytes in UTF-8, and 26 of the 40 x's.
    const Case cases[] = {
        { "   ", "Profile 3" },
        { "", "Profile 3" },
        { "  Beat Box  ", "Beat Box" },
        { juce::String::repeatedString ("abcd", 10), juce::String::repeatedString ("abcd", 10).substring (0, 30) },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 ") + juce::String::repeatedString ("x", 40),
          (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 ") + juce::String::repeatedString ("x", 40)).substring (0, 30) },
    };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        p.setProfileName (2, c.given);
        EXPECT_EQ (p.getProfileName (2), c.stored) << c.given;
        EXPECT_LE (p.getProfileName (2).length(), 30);
    }
}

// A name alone does not make a slot loadable. The refused load must return false before it changes
// a parameter, replaces the hits or leaves a clear request behind for the audio thread.
TEST (ProfileSlots, NameOnlySlotLoadsNothing)
{
    ZoreVizuroProcessor p;
    p.setProfileName (1, "Just a name");
    applyValues (p, nonDefaultValues (21));
    p.getHitDetector()->loadProfiles (exampleHits());
    const auto before = parameterValues (p);

    EXPECT_FALSE (p.hasProfile (1));
    EXPECT_FALSE (p.loadProfile (1));
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
    EXPECT_FALSE (p.getHitDetector()->clearLearnRequest.load());
}

TEST (ProfileSlots, SaveAndLoadGiveBackEveryValueAndTheLearnedHits)
{
    ZoreVizuroProcessor p;
    applyValues (p, nonDefaultValues (31));
    // Venue is set before loudness because moving the venue also moves the loudness; the other way
    // round, 0.61 would be overwritten before the save.
    p.setParameterValue ("venue", 0.0f);
    p.setParameterValue ("loudness", 0.61f);
    p.getHitDetector()->loadProfiles (exampleHits());
    const auto saved = parameterValues (p);
    p.saveProfile (2);

    applyValues (p, nonDefaultValues (32));
    // Venue now differs from the saved 0, so the load has to move it back. Loudness must still end
    // at the saved 0.61, not at the value that the venue move brings.
    p.setParameterValue ("venue", 1.0f);
    p.getHitDetector()->loadProfiles ({});
    p.startLearning (1);
    // The learning pass must be running before the load can be seen to end it, so a block is
    // processed first.
    runOneBlock (p);
    ASSERT_EQ (p.getLearnMode(), 1);

    ASSERT_TRUE (p.loadProfile (2));
    EXPECT_EQ (parameterValues (p), saved);
    EXPECT_FLOAT_EQ (valueOf (p, "loudness"), 0.61f);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
    EXPECT_EQ (p.getLearnedMask(), 0b111);
    EXPECT_EQ (p.getLearnMode(), 0) << "loading ends a learning pass";

    // One more block shows that no leftover request restarts the pass or wipes the hits just
    // restored.
    runOneBlock (p);
    EXPECT_EQ (p.getLearnMode(), 0);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
}

TEST (ProfileSlots, SavingTwiceKeepsTheSecondSnapshotAndTheName)
{
    ZoreVizuroProcessor p;
    p.setProfileName (0, "Keep me");
    p.setParameterValue ("gate", 0.2f);
    p.saveProfile (0);
    p.setParameterValue ("gate", 0.8f);
    p.saveProfile (0);
    // 0.5 matches neither save, so reading 0.8 afterwards proves that the load wrote the value.
    p.setParameterValue ("gate", 0.5f);

    ASSERT_TRUE (p.loadProfile (0));
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.8f);
    EXPECT_EQ (p.getProfileName (0), "Keep me");
}

// A slot saved with nothing learned still holds a hit set, one full of zeroes. Loading writes that
// set at once, so the counts are zero without a block being run and no clear request is raised.
TEST (ProfileSlots, SlotSavedWithNothingLearnedZeroesTheCountsDirectly)
{
    ZoreVizuroProcessor p;
    p.saveProfile (0);
    p.getHitDetector()->loadProfiles (exampleHits());

    ASSERT_TRUE (p.loadProfile (0));
    EXPECT_EQ (p.getLearnedMask(), 0);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), HitProfileSet {});
    EXPECT_FALSE (p.getHitDetector()->clearLearnRequest.load());
}

TEST (ProfileSlots, SlotWithoutLearnedHitsAsksTheAudioThreadToClear)
{
    ZoreVizuroProcessor source;
    // This stored slot has parameters but no hit data, so the load has no set to write. It raises
    // clearLearnRequest instead, and the learned mask is checked only after a block has served it.
    loadState (source, blockFromText ("<VOXTRAM_STATE><USER_PROFILES><PROFILE slot=\"1\" name=\"Old\">"
                                      "<PARAMS><PARAM id=\"gate\" value=\"0.9\"/></PARAMS>"
                                      "</PROFILE></USER_PROFILES></VOXTRAM_STATE>"));
    source.getHitDetector()->loadProfiles (exampleHits());

    ASSERT_TRUE (source.loadProfile (1));
    EXPECT_TRUE (source.getHitDetector()->clearLearnRequest.load());
    runOneBlock (source);
    EXPECT_EQ (source.getLearnedMask(), 0);
    EXPECT_FLOAT_EQ (valueOf (source, "gate"), 0.9f);
}

TEST (ProfileSlots, SnapshotIsACopyNotALiveView)
{
    ZoreVizuroProcessor p;
    p.setParameterValue ("width", 0.1f);
    p.saveProfile (0);
    p.setParameterValue ("width", 0.9f);
    p.saveProfile (1);

    ASSERT_TRUE (p.loadProfile (0));
    EXPECT_FLOAT_EQ (valueOf (p, "width"), 0.1f);
    // An edit made after loading must not reach the stored slot: loading slot 0 again gives 0.1,
    // not 0.5.
    p.setParameterValue ("width", 0.5f);
    ASSERT_TRUE (p.loadProfile (0));
    EXPECT_FLOAT_EQ (valueOf (p, "width"), 0.1f);
    ASSERT_TRUE (p.loadProfile (1));
    EXPECT_FLOAT_EQ (valueOf (p, "width"), 0.9f);
}

TEST (Reset, EveryParameterReturnsToItsDefaultExceptTheVenueCoupling)
{
    struct Case
    {
        int venueBefore;
        float loudnessAfter;
    };
    // The loudness left by a reset depends on where the venue stood before: 0.28 from venue 0,
    // 0.42 from venue 1. All other values must equal those of a fresh processor.
    const Case cases[] = { { 0, 0.28f }, { 1, 0.42f } };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        applyValues (p, nonDefaultValues (41));
        p.setParameterValue ("venue", (float) c.venueBefore);
        p.resetAllParametersToDefaults();

        ZoreVizuroProcessor fresh;
        auto expected = parameterValues (fresh);
        expected["loudness"] = c.loudnessAfter;
        EXPECT_EQ (parameterValues (p), expected) << "venue before " << c.venueBefore;
    }
}

TEST (Reset, ResetOrderTouchesEveryParameterOnceWithKnobSwitchesLast)
{
    const auto& order = resetOrder();
    const auto& table = parameterTable();
    // The order holds indexes into parameterTable. Duplicates collapse in the set, so its size
    // reaches numParameters only if that many different indexes occur.
    std::set<int> seen (order.begin(), order.end());
    EXPECT_EQ (seen.size(), (size_t) numParameters);

    EXPECT_STREQ (table[(size_t) order[68]].id, "antifeedback");
    EXPECT_STREQ (table[(size_t) order[69]].id, "fbfreq1");
    EXPECT_STREQ (table[(size_t) order[73]].id, "output");
    EXPECT_STREQ (table[(size_t) order[74]].id, "gateknobon");
    EXPECT_STREQ (table[(size_t) order[85]].id, "detailknobon");
}

TEST (FactoryPreset, SetsItsTableOverDefaultsAndVenueWinsOverLoudness)
{
    ZoreVizuroProcessor p;
    // Starting away from the defaults shows that parameters the preset does not list are reset
    // too, not left as they were.
    applyValues (p, nonDefaultValues (51));
    p.setProfileName (3, "Mine");
    p.saveProfile (3);
    p.getHitDetector()->loadProfiles (exampleHits());
    // The slots are compared as saved text from their tag onwards, which leaves out the parameter
    // values before it that the preset changes.
    const auto slotsBefore = textOfBlock (saveState (p)).fromFirstOccurrenceOf ("<USER_PROFILES", true, false);

    p.applyFactoryPreset();

    ZoreVizuroProcessor fresh;
    auto expected = parameterValues (fresh);

    juce::StringArray rows;
    rows.addLines (fixtureFile ("factory_preset.tsv").loadFileAsString());
    rows.removeEmptyStrings();
    // The 56 counts every non-empty line, including those starting with "#" that the loop below
    // skips.
    ASSERT_EQ (rows.size(), 56);

    // The id is the text between the first and second tabs, and the value is what follows the last
    // tab.
    for (const auto& row : rows)
        if (! row.startsWith ("#"))
            expected[row.fromFirstOccurrenceOf ("\t", false, false).upToFirstOccurrenceOf ("\t", false, false).toStdString()] =
                row.fromLastOccurrenceOf ("\t", false, false).getFloatValue();

    expected["loudness"] = 0.09f; // venue "Stage" comes after loudness in the preset

    const auto actual = parameterValues (p);

    // A row with an unknown id adds a key to expected that actual lacks, so at() throws and the
    // test fails instead of passing over it.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-4f) << id;

    EXPECT_FLOAT_EQ (valueOf (p, "kickpunch"), 0.58f);
    EXPECT_EQ (valueOf (p, "bypass"), 0.0f);
    EXPECT_EQ (valueOf (p, "wildcardmode"), 0.0f);
    EXPECT_EQ (valueOf (p, "fbfreq1"), 0.0f);
    EXPECT_EQ (valueOf (p, "detailknobon"), 1.0f);
    EXPECT_EQ (p.getProfileName (3), "Mine");
    EXPECT_EQ (textOfBlock (saveState (p)).fromFirstOccurrenceOf ("<USER_PROFILES", true, false), slotsBefore);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
}
