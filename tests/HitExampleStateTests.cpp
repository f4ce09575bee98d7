// The examples LEARN keeps travel with the saved state and the profile
// slots; older states, which have none, load as they always did.

#include "TestSupport.h"

#include "core/strip/HitLearnRecords.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// exampleHits() with examples: five for the kick, none for the snare, the
// full ring for the hi-hat, values of every sign and size a timbre takes.
HitProfileSet hitsWithExamples()
{
    auto set = exampleHits();
    // Three different fills: a partly filled ring, an empty one and a full one. The snare keeps
    // its record although it has no examples.
    set.exampleCount = { 5, 0, maxExamples };
    juce::Random random (17);

    // Random values between -1 and 1 are scaled by a power of ten from -3 to 1, so a draw of 0.5
    // with exponent -3 is stored as 0.0005. Small values show whether the saved text keeps enough
    // digits.
    for (size_t c = 0; c < (size_t) numLearnableClasses; ++c)
        for (size_t e = 0; e < (size_t) set.exampleCount[c]; ++e)
            for (auto& v : set.examples[c][e])
                v = (random.nextFloat() * 2.0f - 1.0f) * std::pow (10.0f, (float) random.nextInt (5) - 3.0f);

    return set;
}

juce::String hitRecordsText (const HitProfileSet& set)
{
    return makeHitLearnTree (set).toXmlString();
}
} // namespace

TEST (LearnedExamples, AnOlderStateLoadsItsHitRecordsAsItAlwaysDid)
{
    ZoreVizuroProcessor p;
    loadState (p, blockFromText (fixtureFile ("learned_hits_before_examples.xml").loadFileAsString()));

    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), exampleHits());
    // One bit per class, 1 + 2 + 4, so all three count as learned without having examples.
    EXPECT_EQ (p.getLearnedMask(), 7);

    // Saved again, the records say what they said, and no class gains examples.
    const auto saved = textOfBlock (saveState (p));
    EXPECT_TRUE (saved.contains (R"(<HIT class="3" count="9")"));
    // Searches the whole saved state, slots included, so an empty list must not be written even as
    // an attribute.
    EXPECT_FALSE (saved.contains ("examples"));

    ASSERT_TRUE (p.loadProfile (1));
    const auto slot = p.getHitDetector()->snapshotProfiles();
    EXPECT_EQ (slot.count, (std::array<int, 3> { 2, 0, 4 }));
    EXPECT_FLOAT_EQ (slot.lowRatio[0], 0.77f);
    EXPECT_EQ (slot.exampleCount, (std::array<int, 3> {}));
}

TEST (LearnedExamples, RoundTripExactlyThroughSavedStateAndAProfileSlot)
{
    const auto taught = hitsWithExamples();
    ZoreVizuroProcessor source;
    source.getHitDetector()->loadProfiles (taught);
    // Checks first that loading kept the set whole, so a later difference can be put down to
    // saving or restoring.
    ASSERT_EQ (source.getHitDetector()->snapshotProfiles(), taught);

    ZoreVizuroProcessor restored;
    loadState (restored, saveState (source));
    EXPECT_EQ (restored.getHitDetector()->snapshotProfiles(), taught) << "every value to the last bit";
    EXPECT_EQ (restored.getLearnedMask(), 7);

    restored.saveProfile (2);
    // Forgetting the live profiles first makes sure that what is compared after loadProfile came
    // from the slot. The block that follows lets the detector act on the clear before the check.
    restored.clearLearnedHits();
    runOneBlock (restored);
    ASSERT_EQ (restored.getHitDetector()->snapshotProfiles(), HitProfileSet {});

    ASSERT_TRUE (restored.loadProfile (2));
    EXPECT_EQ (restored.getHitDetector()->snapshotProfiles(), taught);

    // And the slot survives a state round trip of its own.
    ZoreVizuroProcessor again;
    loadState (again, saveState (restored));
    // The restored state brings back live profiles as well as slots, so they are cleared again
    // before the slot is tested.
    again.clearLearnedHits();
    runOneBlock (again);
    ASSERT_TRUE (again.loadProfile (2));
    EXPECT_EQ (again.getHitDetector()->snapshotProfiles(), taught);
}

TEST (LearnedExamples, ClearForgetsThemWithTheProfiles)
{
    ZoreVizuroProcessor p;
    p.getHitDetector()->loadProfiles (hitsWithExamples());
    p.clearLearnedHits();
    runOneBlock (p);

    const auto set = p.getHitDetector()->snapshotProfiles();
    EXPECT_EQ (set, HitProfileSet {});
    EXPECT_EQ (set.exampleCount, (std::array<int, 3> {}));
    EXPECT_EQ (p.getLearnedMask(), 0);

    // Looks at the stored values themselves, since a count of zero alone wouldn't show that they
    // were wiped. The hi-hat is used because its ring was full.
    for (const auto& example : p.getHitDetector()->profiles[2].examples)
        for (const auto& v : example)
            ASSERT_EQ (v.load(), 0.0f);
}

TEST (LearnedExamples, ADamagedOrOversizedListIsRefusedAndTheRecordStillLoads)
{
    const auto good = hitsWithExamples();
    const auto goodText = hitRecordsText (good);
    const auto kickList = makeHitLearnTree (good).getChild (0).getProperty ("examples").toString();
    ASSERT_TRUE (kickList.isNotEmpty());

    juce::String longList = kickList;

    // Grows the list past twenty full rings at 24 characters per value, using values that are
    // valid in themselves, so length is the reason to refuse it.
    while (longList.length() < 20 * maxExamples * timbreSize * 24)
        longList << " " << kickList;

    juce::StringArray values;

    // Enough plain numbers for exactly one more example than the ring holds, so the list divides
    // evenly into examples and its count is what is wrong.
    for (int v = 0; v < (maxExamples + 1) * timbreSize; ++v)
        values.add ("0.5");

    const auto oneTooMany = values.joinIntoString (" ");

    struct Case
    {
        const char* what;
        juce::String layout, examples;
    };
    // The first two cases keep a good list and change the layout alone. The 1e30 case replaces the
    // first value instead of adding one, so the count stays right and the size of the value has to
    // be noticed.
    const Case cases[] = {
        { "another layout", "2", kickList },
        { "no layout", "", kickList },
        { "one value short", "1", kickList.upToLastOccurrenceOf (" ", false, false) },
        { "one example too many", "1", oneTooMany },
        { "a list far too long", "1", longList },
        { "not a number", "1", kickList.replaceFirstOccurrenceOf (" ", " nan ") },
        { "infinite", "1", kickList.replaceFirstOccurrenceOf (" ", " inf ") },
        { "implausibly large", "1", "1e30" + kickList.fromFirstOccurrenceOf (" ", true, false) },
        { "words", "1", kickList.replaceFirstOccurrenceOf (" ", " kick ") },
        { "comma separated", "1", kickList.replace (" ", ",") },
    };

    for (const auto& c : cases)
    {
        // Parsed again for each case, so one case's damage doesn't carry over to the next.
        auto xml = juce::parseXML (goodText);
        ASSERT_NE (xml, nullptr);
        auto* kick = xml->getChildElement (0);

        // An empty layout stands for a missing attribute, not for one with an empty value.
        if (c.layout.isEmpty())
            kick->removeAttribute ("exampleLayout");
        else
            kick->setAttribute ("exampleLayout", c.layout);

        kick->setAttribute ("examples", c.examples);

        // As a saved state and as a slot's tree alike.
        const auto fromXml = readHitLearnXml (*xml);
        const auto fromTree = readHitLearnTree (juce::ValueTree::fromXml (*xml));

        for (const auto& set : { fromXml, fromTree })
        {
            EXPECT_EQ (set.exampleCount[0], 0) << c.what;
            EXPECT_EQ (set.count[0], good.count[0]) << c.what << ": the record itself loads";
            EXPECT_EQ (set.lowRatio[0], good.lowRatio[0]) << c.what;
            // Damage to the kick's list must not spread: the hi-hat keeps its full ring from the
            // same document.
            EXPECT_EQ (set.exampleCount[2], maxExamples) << c.what << ": other classes keep theirs";
        }

        ZoreVizuroProcessor p;
        p.getHitDetector()->loadProfiles (fromXml);
        EXPECT_EQ (p.getHitDetector()->snapshotProfiles().exampleCount[0], 0) << c.what;
    }
}

TEST (LearnedExamples, ALoadRefusesExamplesADetectorCouldNotHaveMeasured)
{
    auto set = hitsWithExamples();
    // One bad value in the third of five kick examples costs the kick its whole list, not just
    // that example.
    set.examples[0][2][5] = std::numeric_limits<float>::quiet_NaN();
    // Raised after the ring was filled, so the fill stayed within bounds. A count that is too high
    // is refused outright and becomes 0, not cut down to maxExamples.
    set.exampleCount[2] = maxExamples + 3;

    HitDetector d;
    d.loadProfiles (set);
    const auto loaded = d.snapshotProfiles();
    EXPECT_EQ (loaded.exampleCount, (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_EQ (loaded.count, set.count) << "the records themselves are sound";
}
