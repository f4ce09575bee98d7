/*
 * Replays stored fuzzer inputs through ordinary tests. State files are loaded into processors
 * whose fingerprints must survive another save and load, a few named seeds are checked for the
 * exact values they carry, and processor seeds are handed to the fuzzer's own driver. The files
 * come from folders given at build time, so the tests check that enough of them were found.
 */
#include "TestSupport.h"
#include "fuzz/ProcessorDrive.h"
#include "fuzz/StateFingerprint.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// The fuzzer's seeds and any inputs it once failed on (kept as regressions).
juce::Array<juce::File> corpusFiles()
{
    juce::Array<juce::File> files;

    for (const auto* folder : { VOXTRAM_SEED_DIR, VOXTRAM_SEED_DIR "/../regressions" })
        files.addArray (juce::File (folder).findChildFiles (juce::File::findFiles, false));

    // A folder scan promises no order, and the round-trip test carries its processors from one
    // file to the next, so sorting makes each run repeat the same sequence.
    files.sort();
    return files;
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (FuzzCorpus, EveryInputSavesToABlockThatRestoresTheSameState)
{
    const auto files = corpusFiles();
    // Without this check a wrong or empty folder would let the loop pass with nothing tested.
    ASSERT_GE (files.size(), 3);

    // Loaded over a moved processor and over a fresh one, as the fuzzer does.
    ZoreVizuroProcessor target, mirror;
    // The mirror starts out filled, so a value that a load fails to overwrite shows up as a
    // difference.
    fillEverything (mirror);

    for (const auto& file : files)
    {
        loadState (target, contentsOf (file));
        loadState (mirror, saveState (target));
        EXPECT_EQ (stateFingerprint (mirror), stateFingerprint (target)) << file.getFileName();

        ZoreVizuroProcessor fresh;
        loadState (fresh, saveState (target));
        EXPECT_EQ (stateFingerprint (fresh), stateFingerprint (target)) << file.getFileName();
    }
}

TEST (FuzzCorpus, SeedsLoadWhatTheyWereMadeFrom)
{
    const juce::File seeds (VOXTRAM_SEED_DIR);

    {
        ZoreVizuroProcessor p, fresh;
        // Filled before the load for the same reason: leftovers would break the match with an
        // untouched processor.
        fillEverything (p);
        loadState (p, contentsOf (seeds.getChildFile ("fresh_state.bin")));
        runOneBlock (p);
        EXPECT_EQ (saveState (p), saveState (fresh));
    }

    {
        ZoreVizuroProcessor p;
        loadState (p, contentsOf (seeds.getChildFile ("filled_slots.bin")));

        for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        {
            EXPECT_TRUE (p.hasProfile (slot));
            EXPECT_EQ (p.getProfileName (slot), "Set " + juce::String (slot + 1));
            // Slot 2, for instance, is named "Set 3" and must bring back a gate of 0.3, venue 0
            // and a count of 2 for the first class. The values differ between slots, so a load
            // from the wrong slot is noticed.
            ASSERT_TRUE (p.loadProfile (slot));
            EXPECT_NEAR (valueOf (p, "gate"), 0.1f * (float) (slot + 1), 1.0e-6f);
            EXPECT_EQ (p.getChoiceIndex ("venue", 1), slot % 2);
            EXPECT_EQ (p.getHitDetector()->snapshotProfiles().count[0], slot);
        }
    }

    {
        ZoreVizuroProcessor p;
        loadState (p, contentsOf (seeds.getChildFile ("bare_params.bin")));
        EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.25f);
        EXPECT_EQ (p.getChoiceIndex ("mic", 14), 3);
    }
}

TEST (FuzzCorpus, EveryProcessorSeedPlaysFiniteBoundedAudio)
{
    // The processor fuzzer's seeds and the inputs it once failed on.
    juce::Array<juce::File> files;

    for (const auto* folder : { VOXTRAM_PROCESSOR_SEED_DIR, VOXTRAM_PROCESSOR_SEED_DIR "/../processor-regressions" })
        files.addArray (juce::File (folder).findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no));

    ASSERT_GE (files.size(), 5);

    for (const auto& file : files)
    {
        const auto bytes = contentsOf (file);
        EXPECT_EQ (voxtram::fuzz::driveProcessor (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), "")
            << file.getFileName();
    }
}
