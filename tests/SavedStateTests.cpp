/*
 * Saves a processor's state to a memory block, loads such blocks back, and checks what survives.
 * Some tests read the saved bytes or XML directly, others load a block into a second processor and
 * compare parameters, profile slots and learned hits with the source or with a fresh processor.
 * Hand-written XML stands in for a saved state where damaged, partial, foreign or out-of-range
 * input is wanted. Processors are local to a test or to one pass of its loop, so cases share no
 * state. Setup order matters throughout: setting the venue also writes the loudness, so a test
 * that wants its own loudness sets it after the venue.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Returns null when the text does not parse, so a caller that wants a readable failure asserts on
// the result first. The caller owns the tree, and element pointers taken from it die with it.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (textOfBlock (block));
}

// Goes through a full save rather than the slot getters, so two equal strings mean equal names,
// parameter snapshots and learned hits in the slots. A missing element gives an empty string,
// which differs from the text of an element that is present but has no slots.
juce::String profileXml (ZoreVizuroProcessor& p)
{
    auto xml = xmlOf (saveState (p));
    auto* profiles = xml->getChildByName ("USER_PROFILES");
    return profiles != nullptr ? profiles->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : juce::String();
}

// The inner text is pasted in unescaped, so it must already be well-formed XML. It may hold
// several root children or repeated ones.
juce::String stateText (const juce::String& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VOXTRAM_STATE>" + inner + "</VOXTRAM_STATE>";
}
} // namespace

// The envelope is the one JUCE's copyXmlToBinary writes: four magic bytes, a four-byte
// little-endian text length, the text, and a closing zero. That is 9 bytes around the text, so 100
// bytes of text make a block of 109 with 100 in the length field.
TEST (SavedState, FreshSaveHasTheDocumentedEnvelope)
{
    ZoreVizuroProcessor p;
    const auto block = saveState (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Must stop the test on failure: the checks below read the first eight bytes, and the size
    // minus 9 is unsigned and would wrap on a shorter block.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOfBlock (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ (text.length(), (int) block.getSize() - 9) << "plain ASCII: one byte per character";
}

// Pins the whole text, so a new parameter, a changed default or a different element order fails
// here until the fixture is brought into line.
TEST (SavedState, FreshSaveMatchesTheCheckedInDocument)
{
    ZoreVizuroProcessor p;
    // The saved text holds no line breaks, so a newline at the end of the fixture has to go before
    // the two can be equal.
    const auto expected = fixtureFile ("fresh_state.xml").loadFileAsString().trimEnd();
    EXPECT_EQ (textOfBlock (saveState (p)), expected);
}

TEST (SavedState, FreshSaveHoldsDefaultsNoSlotsAndThreeEmptyHits)
{
    ZoreVizuroProcessor p;
    const auto xml = xmlOf (saveState (p));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getTagName(), "VOXTRAM_STATE");
    // The children are fetched by position below and used without null checks, so the count has to
    // hold first. The order is part of the format: parameters, slots, hits.
    ASSERT_EQ (xml->getNumChildElements(), 3);

    const auto* params = xml->getChildElement (0);
    EXPECT_EQ (params->getTagName(), "PARAMS");
    EXPECT_EQ (params->getNumChildElements(), voxtram::numParameters);

    for (const auto* param : params->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        const auto id = param->getStringAttribute ("id");
        // The live value is a float while the saved one is read back from decimal text as a
        // double, hence a tolerance instead of equality.
        EXPECT_NEAR (param->getDoubleAttribute ("value"), valueOf (p, id.toRawUTF8()), 1.0e-6) << id;
    }

    const auto* profiles = xml->getChildElement (1);
    EXPECT_EQ (profiles->getTagName(), "USER_PROFILES");
    EXPECT_EQ (profiles->getNumChildElements(), 0);

    const auto* hits = xml->getChildElement (2);
    EXPECT_EQ (hits->getTagName(), "ADAPTIVE_HIT_LEARN");
    ASSERT_EQ (hits->getNumChildElements(), 3);

    for (int c = 0; c < 3; ++c)
    {
        const auto* hit = hits->getChildElement (c);
        EXPECT_EQ (hit->getTagName(), "HIT");
        // Classes are numbered from 1 in the document but from 0 in the detector's arrays, so
        // class 1 is index 0.
        EXPECT_EQ (hit->getIntAttribute ("class"), c + 1);

        // Attribute order has no meaning in XML, but it does decide the saved bytes, which other
        // tests compare exactly.
        const char* names[] = { "class", "count", "transient", "lowRatio", "highRatio", "zcr" };

        for (int a = 0; a < 6; ++a)
            EXPECT_EQ (hit->getAttributeName (a), names[a]);

        for (const auto* name : { "count", "transient", "lowRatio", "highRatio", "zcr" })
            EXPECT_EQ (hit->getDoubleAttribute (name), 0.0) << name;
    }
}

TEST (SavedState, SaveReplacesWhatTheDestinationHeld)
{
    ZoreVizuroProcessor p;
    // Far larger than the state and filled with a non-zero byte, so a save that appended, or that
    // overwrote only the front, would leave a different size or stray bytes. Block equality
    // compares both.
    juce::MemoryBlock block (100000, true);
    block.fillWith (0x7f);
    p.getStateInformation (block);
    EXPECT_EQ (block, saveState (p));
}

TEST (SavedState, RoundTripRestoresEverythingThatIsSaved)
{
    ZoreVizuroProcessor source;
    fillEverything (source);
    const auto block = saveState (source);

    ZoreVizuroProcessor restored;
    // Starts the target on the other venue, so the load really has to change it. That is the hard
    // case, because a venue change writes the loudness too and could overwrite the restored value.
    restored.setParameterValue ("venue", source.getChoiceIndex ("venue", 1) == 0 ? 1.0f : 0.0f);
    loadState (restored, block);
    // Processing a block before comparing shows that the restored state also holds once audio
    // runs.
    runOneBlock (restored);

    EXPECT_EQ (parameterValues (restored), parameterValues (source));

    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
    {
        EXPECT_EQ (restored.getProfileName (slot), source.getProfileName (slot));
        EXPECT_EQ (restored.hasProfile (slot), source.hasProfile (slot));
    }

    EXPECT_EQ (profileXml (restored), profileXml (source));
    EXPECT_EQ (restored.getHitDetector()->snapshotProfiles(), source.getHitDetector()->snapshotProfiles());
    // Bit n stands for hit index n, so 0b101 means that the first and third classes are learned
    // and the second is not. A gap in the middle shows that the classes are restored separately.
    EXPECT_EQ (restored.getLearnedMask(), 0b101);
    // Saving again must give the same bytes, which also catches values that drift a little on each
    // trip through text.
    EXPECT_EQ (saveState (restored), block);
}

// A venue change normally writes its own loudness. While a state loads, the saved loudness has to
// win, whichever of the two parameters is applied first.
TEST (SavedState, RestoringKeepsSavedLoudnessWhateverTheVenueWas)
{
    struct Case
    {
        int savedVenue;
        float savedLoudness;
        int venueBefore;
    };
    // Columns are saved venue, saved loudness and the target's venue before the load. The first
    // two cases switch the venue in each direction, the next two leave it alone, and the last
    // saves with venue 0 exactly the 0.28 that a change to venue 1 would write.
    const Case cases[] = { { 0, 0.6f, 1 }, { 1, 0.6f, 0 }, { 0, 0.6f, 0 }, { 1, 0.05f, 1 }, { 0, 0.28f, 1 } };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor source;
        // The venue goes first; the other way round its own loudness would replace the one to be
        // saved.
        source.setParameterValue ("venue", (float) c.savedVenue);
        source.setParameterValue ("loudness", c.savedLoudness);
        const auto block = saveState (source);

        ZoreVizuroProcessor target;
        target.setParameterValue ("venue", (float) c.venueBefore);
        // 0.33 matches no saved loudness in the table, so a load that left the loudness untouched
        // would fail in every case.
        target.setParameterValue ("loudness", 0.33f);
        loadState (target, block);

        EXPECT_EQ (target.getChoiceIndex ("venue", 1), c.savedVenue);
        EXPECT_FLOAT_EQ (valueOf (target, "loudness"), c.savedLoudness)
            << "saved venue " << c.savedVenue << ", venue before " << c.venueBefore;
    }
}

// Counterpart to the test above: the link from venue to loudness is held back only for the load.
// Changing the venue from 0 to 1 afterwards must replace the restored 0.6 with 0.28.
TEST (SavedState, UserVenueChangeAfterRestoreStillWritesLoudness)
{
    ZoreVizuroProcessor source;
    source.setParameterValue ("venue", 0.0f);
    source.setParameterValue ("loudness", 0.6f);

    ZoreVizuroProcessor target;
    loadState (target, saveState (source));
    target.setParameterValue ("venue", 1.0f);
    EXPECT_FLOAT_EQ (valueOf (target, "loudness"), 0.28f);
}

// A name and a snapshot are independent. A slot with only a name is saved so that the name
// survives, but it still counts as empty, and loading it returns false and leaves the parameters
// as they were.
TEST (SavedState, NameOnlySlotIsWrittenWithoutChildrenAndStaysEmpty)
{
    ZoreVizuroProcessor source;
    source.setProfileName (2, "Warm-up");
    const auto xml = xmlOf (saveState (source));
    const auto* profiles = xml->getChildByName ("USER_PROFILES");
    ASSERT_EQ (profiles->getNumChildElements(), 1);

    const auto* profile = profiles->getFirstChildElement();
    EXPECT_EQ (profile->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PROFILE slot=\"2\" name=\"Warm-up\"/>");

    ZoreVizuroProcessor target;
    const auto before = parameterValues (target);
    loadState (target, saveState (source));
    EXPECT_EQ (target.getProfileName (2), "Warm-up");
    EXPECT_FALSE (target.hasProfile (2));
    EXPECT_FALSE (target.loadProfile (2));
    EXPECT_EQ (parameterValues (target), before);
}

// Names are trimmed before they are compared with the default, so the padded text counts as slot
// 0's own default, and an empty name leaves slot 3 with nothing to save either. The parent element
// is still written, only without children.
TEST (SavedState, SlotWithDefaultNameAndNoSnapshotIsNotWritten)
{
    ZoreVizuroProcessor p;
    p.setProfileName (0, "  Profile 1 ");
    p.setProfileName (3, "");
    EXPECT_EQ (profileXml (p), "<USER_PROFILES/>");
}

TEST (SavedState, CapturedSlotWritesParametersThenLearnedHits)
{
    ZoreVizuroProcessor p;
    // The hits have to be in the detector before the slot is captured, since the capture takes its
    // copy at that moment.
    p.getHitDetector()->loadProfiles (exampleHits());
    p.saveProfile (0);

    const auto xml = xmlOf (saveState (p));
    const auto* profile = xml->getChildByName ("USER_PROFILES")->getFirstChildElement();
    ASSERT_NE (profile, nullptr);
    EXPECT_EQ (profile->getAttributeName (0), "slot");
    EXPECT_EQ (profile->getAttributeName (1), "name");
    EXPECT_EQ (profile->getStringAttribute ("name"), "Profile 1");
    ASSERT_EQ (profile->getNumChildElements(), 2);
    EXPECT_EQ (profile->getChildElement (0)->getTagName(), "PARAMS");
    EXPECT_EQ (profile->getChildElement (0)->getNumChildElements(), voxtram::numParameters);
    EXPECT_EQ (profile->getChildElement (1)->getTagName(), "ADAPTIVE_HIT_LEARN");
    // Child 2 is the third class, whose count of 9 comes from the example hits, so the slot holds
    // the learned values and not just an empty element.
    EXPECT_EQ (profile->getChildElement (1)->getChildElement (2)->getIntAttribute ("count"), 9);
}

// A parameter tree without the state element around it is accepted as a complete state. What it
// lacks is therefore reset: slots lose their snapshots and return to default names, and the
// learned hits are cleared.
TEST (SavedState, BareParameterTreeRestoresParametersEmptiesSlotsAndClearsHits)
{
    ZoreVizuroProcessor source;
    applyValues (source, nonDefaultValues (5));
    const auto params = source.apvts.copyState().createXml();

    ZoreVizuroProcessor target;
    // Slots and hits must be filled beforehand, otherwise finding them empty afterwards would
    // prove nothing.
    fillEverything (target);
    target.prepareToPlay (48000.0, 64);
    loadState (target, blockFromText (params->toString()));

    EXPECT_EQ (parameterValues (target), parameterValues (source));

    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
    {
        EXPECT_FALSE (target.hasProfile (slot));
        EXPECT_EQ (target.getProfileName (slot), ZoreVizuroProcessor::defaultProfileName (slot));
    }

    // The hits are checked only after a processed block, so this test asks for the clearing to be
    // done by then, not at the moment the load returns.
    runOneBlock (target);
    EXPECT_EQ (target.getLearnedMask(), 0);
    EXPECT_EQ (target.getHitDetector()->snapshotProfiles(), HitProfileSet {});
}

// Contrast with the bare tree above: a preset block also carries parameters alone, but loading it
// must leave the slots and the learned hits in place.
TEST (SavedState, APresetBlockSetsTheParametersAndKeepsSlotsAndLearnedHits)
{
    ZoreVizuroProcessor source;
    applyValues (source, nonDefaultValues (6));
    juce::MemoryBlock preset;
    source.savePresetState (preset);

    ZoreVizuroProcessor target;
    fillEverything (target);
    target.prepareToPlay (48000.0, 64);
    runOneBlock (target);
    const auto slotsBefore = profileXml (target);
    const auto hitsBefore = target.getHitDetector()->snapshotProfiles();
    // Guards the last comparison: if the hits were empty here, a load that wiped them would still
    // pass.
    ASSERT_FALSE (hitsBefore == HitProfileSet {});

    loadState (target, preset);
    runOneBlock (target);

    EXPECT_EQ (parameterValues (target), parameterValues (source));
    EXPECT_EQ (profileXml (target), slotsBefore);
    EXPECT_EQ (target.getHitDetector()->snapshotProfiles(), hitsBefore);
}

// A state sets every parameter, not just those it lists. Only the gate is given, so the others
// must leave their non-default values, including the venue and the loudness set by hand.
TEST (SavedState, MissingParametersFallBackToDefaults)
{
    ZoreVizuroProcessor target;
    applyValues (target, nonDefaultValues (3));
    target.setParameterValue ("venue", 1.0f);
    target.setParameterValue ("loudness", 0.5f);

    loadState (target, blockFromText (stateText ("<PARAMS><PARAM id=\"gate\" value=\"0.5\"/></PARAMS>")));

    ZoreVizuroProcessor fresh;
    auto expected = parameterValues (fresh);
    expected["gate"] = 0.5f;
    EXPECT_EQ (parameterValues (target), expected);
}

// The input gain of 40 stops at the top of its range, 18, and the choice index 99 at the last
// choice, 14. The low cut of 99.6 lies within its range but is rounded to the nearest step, 100.
TEST (SavedState, LoadedValuesAreSnappedToTheirRanges)
{
    ZoreVizuroProcessor p;
    loadState (p, blockFromText (stateText ("<PARAMS><PARAM id=\"inputgain\" value=\"40\"/>"
                                            "<PARAM id=\"mic\" value=\"99\"/><PARAM id=\"revlivelowcut\" value=\"99.6\"/>"
                                            "<PARAM id=\"gate\" value=\"abc\"/></PARAMS>")));
    EXPECT_EQ (valueOf (p, "inputgain"), 18.0f);
    EXPECT_EQ (valueOf (p, "mic"), 14.0f);
    EXPECT_EQ (valueOf (p, "revlivelowcut"), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.04f) << "text that is no number: its default";
}

// Text counts as a number only when it is a finite decimal. Hexadecimal is refused, while
// surrounding spaces and a leading plus are accepted, so the padded +0.25 loads as 0.25.
TEST (SavedState, AValueThatIsNoFiniteNumberLoadsAsItsDefaultAndIsSavedAsANumber)
{
    ZoreVizuroProcessor p;
    const auto block = blockFromText (stateText ("<PARAMS><PARAM id=\"gate\" value=\"nan\"/>"
                                                 "<PARAM id=\"eqlow\" value=\"inf\"/><PARAM id=\"eqmid\" value=\"-inf\"/>"
                                                 "<PARAM id=\"eqhigh\" value=\"loud\"/><PARAM id=\"air\" value=\"0x10\"/>"
                                                 "<PARAM id=\"smack\" value=\"0.7\"/><PARAM id=\"live\" value=\" +0.25 \"/>"
                                                 "<PARAM id=\"output\" value=\"2\"/></PARAMS>"));
    // Called directly because its result lists the values that could not be read.
    const auto restore = p.restoreState (block.getData(), (int) block.getSize());
    ZoreVizuroProcessor fresh;
    auto expected = parameterValues (fresh);
    expected["smack"] = 0.7f;
    expected["live"] = 0.25f;
    expected["output"] = 2.0f;
    EXPECT_EQ (parameterValues (p), expected);

    // Each is named with its text and the default it takes, in the table's order.
    std::vector<std::string> named;
    for (const auto& u : restore.unread)
        named.push_back (u.id.toStdString() + "=" + u.text.toStdString() + " -> " + juce::String (u.defaultValue).toStdString());
    // The order does not follow the document: air stands fifth in the XML but second in this list.
    EXPECT_EQ (named, (std::vector<std::string> { "gate=nan -> 0.04", "air=0x10 -> 0.3", "eqlow=inf -> 0", "eqmid=-inf -> 0",
                                                  "eqhigh=loud -> 0" }));

    const auto saved = textOfBlock (saveState (p));
    for (const char* written : { "value=\"nan\"", "value=\"inf\"", "value=\"-inf\"", "value=\"loud\"", "value=\"0x10\"" })
        EXPECT_FALSE (saved.contains (written)) << written;
}

TEST (SavedState, AForeignTreeTakesTheParametersToDefaultsAndIsNotCarriedIntoTheNextSave)
{
    // Another program's state, and VOXTRAM's own under another root: the
    // parameters go to their defaults as before, and the next save holds
    // VOXTRAM's own tree alone, not the foreign one inside it.
    ZoreVizuroProcessor donor;
    applyValues (donor, nonDefaultValues (2));
    // Replaces the name in both the opening and closing tags, so the text stays well-formed and
    // differs from a real state only in its root.
    const auto renamed = textOfBlock (saveState (donor)).replace ("VOXTRAM_STATE", "RENAMED_STATE");

    struct Case
    {
        const char* what;
        juce::String text;
    };

    const Case cases[] = {
        { "another program's", "<OtherSynth version=\"2\"><PARAMS><PARAM id=\"cutoff\" value=\"0.3\"/></PARAMS></OtherSynth>" },
        { "renamed", renamed },
        { "a foreign child of a state", stateText ("<SOMETHING_ELSE a=\"1\"><PARAM id=\"x\" value=\"1\"/></SOMETHING_ELSE>") },
    };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        // Non-default values first, so the defaults found later must have been written by the
        // load.
        applyValues (p, nonDefaultValues (8));
        const auto block = blockFromText (c.text);
        const auto restore = p.restoreState (block.getData(), (int) block.getSize());
        // Only the root decides whether a state counts as its own: an unknown child under the
        // right root still does, while a full state under another root does not.
        EXPECT_EQ (restore.ours, juce::String (c.what) == "a foreign child of a state") << c.what;

        ZoreVizuroProcessor fresh;
        EXPECT_EQ (parameterValues (p), parameterValues (fresh)) << c.what;

        const auto xml = xmlOf (saveState (p));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "VOXTRAM_STATE") << c.what;
        const auto* params = xml->getChildElement (0);
        ASSERT_NE (params, nullptr);
        EXPECT_EQ (params->getTagName(), "PARAMS") << c.what;
        EXPECT_EQ (params->getNumChildElements(), voxtram::numParameters) << c.what << ": VOXTRAM's parameters alone";

        for (const char* foreign : { "OtherSynth", "RENAMED_STATE", "SOMETHING_ELSE", "cutoff" })
            EXPECT_FALSE (textOfBlock (saveState (p)).contains (foreign)) << c.what << " carried " << foreign;
    }
}

// An element that is present but lists no hits means that nothing is learned. It replaces the
// earlier profiles straight away, with no audio block in between.
TEST (SavedState, EmptyLearnedHitsElementClearsEveryProfile)
{
    ZoreVizuroProcessor p;
    p.getHitDetector()->loadProfiles (exampleHits());
    loadState (p, blockFromText (stateText ("<ADAPTIVE_HIT_LEARN/>")));

    EXPECT_EQ (p.getLearnedMask(), 0);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), HitProfileSet {});
    EXPECT_FALSE (p.getHitDetector()->clearLearnRequest.load()) << "the load itself replaces the profiles";
}

TEST (SavedState, HitRecordsFoldClassesAndCounts)
{
    // One hit record, the array index it should land on, and the count and transient expected
    // there.
    struct Case
    {
        const char* hit;
        int index;
        int count;
        float transient;
    };
    // Class numbers are held to 1 to 3 and then lowered by one: 7 lands on index 2, while 0 or a
    // missing class lands on index 0. Only the leading number is read, so " +2x" is class 2. A
    // negative count becomes 0 but the transient stays. A count of 10 or a ratio of 1.5 empties
    // the whole record, though a count of 9 is still valid in the example hits. The overflowing
    // 1e999 clears just its own field, and the tag's case does not matter.
    const Case cases[] = {
        { "<HIT class=\"7\" count=\"4\" transient=\"0.5\"/>", 2, 4, 0.5f },
        { "<HIT class=\"0\" count=\"1\" transient=\"0.25\"/>", 0, 1, 0.25f },
        { "<HIT count=\"2\" transient=\"0.125\"/>", 0, 2, 0.125f },
        { "<HIT class=\"2\" count=\"-2\" transient=\"1\"/>", 1, 0, 1.0f },
        { "<HIT class=\" +2x\" count=\"3\"/>", 1, 3, 0.0f },
        // More passes than can be learned: not a profile a detector made.
        { "<HIT class=\"2\" count=\"99999999999\" transient=\"0.5\"/>", 1, 0, 0.0f },
        { "<HIT class=\"2\" count=\"10\" transient=\"0.5\"/>", 1, 0, 0.0f },
        { "<HIT class=\"1\" count=\"9\" transient=\"0.5\" lowRatio=\"1.5\"/>", 0, 0, 0.0f },
        { "<hit class=\"3\" count=\"1\" zcr=\"0.3\"/>", 2, 1, 0.0f },
        { "<HIT class=\"3\" count=\"1\" transient=\"1e999\"/>", 2, 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        loadState (p, blockFromText (stateText (juce::String ("<ADAPTIVE_HIT_LEARN>") + c.hit + "</ADAPTIVE_HIT_LEARN>")));
        const auto set = p.getHitDetector()->snapshotProfiles();

        // All three indices are checked, so a record that also leaked into a neighbouring class
        // would fail.
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (set.count[i], (int) i == c.index ? c.count : 0) << c.hit;
            EXPECT_EQ (set.transient[i], (int) i == c.index ? c.transient : 0.0f) << c.hit;
        }

        // A class counts as learned only with a count above 0. Index 2 with count 4 gives mask 4,
        // while the record with count -2 gives 0 although its transient was kept.
        EXPECT_EQ (p.getLearnedMask(), c.count > 0 ? 1 << c.index : 0) << c.hit;
    }
}

// The later record replaces the earlier one whole instead of merging with it: it has no zcr, so
// the result is 0 and not the 0.1 from the first.
TEST (SavedState, LaterHitOfTheSameClassWins)
{
    ZoreVizuroProcessor p;
    loadState (p, blockFromText (stateText ("<ADAPTIVE_HIT_LEARN><HIT class=\"1\" count=\"3\" zcr=\"0.1\"/>"
                                            "<HIT class=\"1\" count=\"5\"/></ADAPTIVE_HIT_LEARN>")));
    const auto set = p.getHitDetector()->snapshotProfiles();
    EXPECT_EQ (set.count[0], 5);
    EXPECT_EQ (set.zcr[0], 0.0f);
}

// Slot 9 is pulled back to 4, and -3 or a missing number to 0. Slot 0 is thus written three times:
// "Low" brings a tree, then "Renamed" and "No slot" change only the name. Slot 2 has no name and
// gets its default, and the element with an unknown tag is skipped, so slot 3 keeps its default
// too.
TEST (SavedState, ProfileSlotsFoldOutOfRangeIndicesAndLaterEntriesWin)
{
    ZoreVizuroProcessor p;
    loadState (p, blockFromText (
                      stateText ("<USER_PROFILES>"
                                 "<PROFILE slot=\"9\" name=\"High\"/>"
                                 "<PROFILE slot=\"-3\" name=\"Low\"><PARAMS><PARAM id=\"gate\" value=\"0.7\"/></PARAMS></PROFILE>"
                                 "<PROFILE slot=\"0\" name=\"Renamed\"/>"
                                 "<PROFILE name=\"No slot\"/>"
                                 "<PROFILE slot=\"2\"/>"
                                 "<OTHER slot=\"3\" name=\"Ignored\"/>"
                                 "</USER_PROFILES>")));

    EXPECT_EQ (p.getProfileName (4), "High");
    EXPECT_EQ (p.getProfileName (0), "No slot");
    EXPECT_TRUE (p.hasProfile (0)) << "a later entry without a tree keeps the earlier tree";
    EXPECT_EQ (p.getProfileName (2), "Profile 3");
    EXPECT_EQ (p.getProfileName (3), "Profile 4");

    // Loading the slot shows that the kept tree is the one from the "Low" entry, the only one with
    // a gate of 0.7.
    ASSERT_TRUE (p.loadProfile (0));
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.7f);
}

// With no parameter tree among the children, the parameters do not stay as they were but return to
// their defaults.
TEST (SavedState, ForeignRootChildReplacesParametersWithDefaults)
{
    ZoreVizuroProcessor p;
    applyValues (p, nonDefaultValues (8));
    loadState (p, blockFromText (stateText ("<SOMETHING_ELSE a=\"1\"/>")));

    ZoreVizuroProcessor fresh;
    EXPECT_EQ (parameterValues (p), parameterValues (fresh));
}

// Where two parameter trees follow each other, the second decides: the gate ends at 0.6, not 0.3.
TEST (SavedState, LastParameterTreeWins)
{
    ZoreVizuroProcessor p;
    loadState (p, blockFromText (stateText ("<PARAMS><PARAM id=\"gate\" value=\"0.3\"/></PARAMS>"
                                            "<PARAMS><PARAM id=\"gate\" value=\"0.6\"/></PARAMS>")));
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.6f);
}

// A host may restore the state before it prepares the processor. Neither the preparation nor the
// first block may reset the hits that were loaded, and the captured slot must still be there.
TEST (SavedState, LearnedHitsSurvivePreparation)
{
    ZoreVizuroProcessor source;
    source.getHitDetector()->loadProfiles (exampleHits());
    source.saveProfile (0);

    ZoreVizuroProcessor host;
    loadState (host, saveState (source));
    host.prepareToPlay (48000.0, 128);
    runOneBlock (host);

    EXPECT_EQ (host.getHitDetector()->snapshotProfiles(), exampleHits());
    EXPECT_TRUE (host.hasProfile (0));
}
