// What the performer tells the hit engine about the hits it heard: a
// correction on the hit lane teaches it, UNDO takes it back, the state and
// the slots keep it, CLEAR forgets it; and the lane shows all that.

#include "EngineTestSupport.h"
#include "MessagePump.h"
#include "editor/ZoreVizuroProcessorEditor.h"
#include "engine/hits/HitDetector.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::sounds;

namespace
{
constexpr double fs = 48000.0;

// Plays `x` through the processor (both sides) and returns the classes of
// the hits named, in order, with their numbers.
std::vector<std::pair<uint32_t, int>> play (ZoreVizuroProcessor& p, const std::vector<float>& x, int block = 256)
{
    std::vector<std::pair<uint32_t, int>> named;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (size_t s = 0; s + (size_t) block <= x.size(); s += (size_t) block)
    {
        for (int c = 0; c < 2; ++c)
            std::copy (x.begin() + (long) s, x.begin() + (long) s + block, buffer.getWritePointer (c));

        p.processBlock (buffer, midi);

        for (int h = 0; h < p.getHitDetector()->numBlockHits(); ++h)
            named.emplace_back (p.getHitDetector()->blockHit (h).number, p.getHitDetector()->blockHit (h).hitClass);
    }

    return named;
}

std::vector<float> kicks (int count, int seed)
{
    return makeTake (std::vector<Sound> ((size_t) count, Sound::kick), fs, -12.0f, 0.3, seed, 2.0f).samples;
}

int countOf (const std::vector<std::pair<uint32_t, int>>& named, int hitClass)
{
    return (int) std::count_if (named.begin(), named.end(),
                                [hitClass] (const auto& n)
                                {
        return n.second == hitClass;
    });
}
} // namespace

TEST (HitCorrection, ACorrectedHitTeachesItsClassAndUndoTakesItBack)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 256);

    const auto first = play (p, kicks (2, 1));
    ASSERT_EQ (countOf (first, (int) HitClass::Kick), 2) << "untaught, the map's Kick";

    // Told the last one was a Snare: kicks like it read Snare from then on.
    p.correctHit (first.back().first, (int) HitClass::Snare);
    const auto taught = play (p, kicks (6, 2));
    EXPECT_EQ (countOf (taught, (int) HitClass::Snare), 6);
    EXPECT_EQ (p.getHitCorrectionsToUndo(), 1);
    EXPECT_EQ (p.getLearnedMask(), 2);

    // UNDO: as before.
    p.undoHitCorrection();
    const auto undone = play (p, kicks (6, 2));
    EXPECT_EQ (countOf (undone, (int) HitClass::Kick), 6);
    EXPECT_EQ (p.getHitCorrectionsToUndo(), 0);
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), HitProfileSet {});

    // "Not a hit": sounds like it are heard no more, and nothing plays.
    p.correctHit (undone.back().first, 0);
    EXPECT_TRUE (play (p, kicks (6, 3)).empty());

    // A hit too old to remember is left alone.
    p.undoHitCorrection();
    play (p, kicks (70, 4));
    p.correctHit (1, (int) HitClass::Snare);
    play (p, kicks (1, 5));
    EXPECT_EQ (p.getHitCorrectionsToUndo(), 0) << "hit 1 is long gone";
}

TEST (HitCorrection, CorrectionsTravelWithTheStateAndSlotsAndClearForgetsThem)
{
    ZoreVizuroProcessor p;
    p.prepareToPlay (fs, 256);
    const auto heard = play (p, kicks (3, 6));
    ASSERT_EQ (heard.size(), 3u);
    p.correctHit (heard[0].first, (int) HitClass::InwardK);
    p.correctHit (heard[1].first, 0);
    play (p, std::vector<float> (512, 0.0f));

    const auto taught = p.getHitDetector()->snapshotProfiles();
    EXPECT_EQ (taught.printCount[4], 1);
    EXPECT_EQ (taught.printCount[0], 1);

    // Saved and restored, and in a slot.
    ZoreVizuroProcessor restored;
    loadState (restored, saveState (p));
    EXPECT_EQ (restored.getHitDetector()->snapshotProfiles(), taught);

    p.saveProfile (2);
    p.clearLearnedHits();
    play (p, std::vector<float> (512, 0.0f));
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), HitProfileSet {}) << "CLEAR forgets corrections with the rest";
    EXPECT_EQ (p.getHitCorrectionsToUndo(), 0);

    ASSERT_TRUE (p.loadProfile (2));
    EXPECT_EQ (p.getHitDetector()->snapshotProfiles(), taught);
}

TEST (HitLane, ShowsTheHitsHeardAndACorrectionUntilItIsUndone)
{
    ZoreVizuroProcessor p;
    ZoreVizuroProcessorEditor editor (p);
    editor.setSize (1240, 840);
    editor.showView (false, EditorPage::None);
    auto& lane = editor.getHitLane();
    ASSERT_TRUE (lane.isVisible());

    p.prepareToPlay (fs, 256);
    editor.tick();
    EXPECT_TRUE (lane.marks().empty()) << "nothing heard yet";

    const auto take = makeTake ({ Sound::kick, Sound::snare, Sound::hiHat }, fs, -12.0f, 0.3, 7);
    const auto heard = play (p, take.samples);
    ASSERT_EQ (heard.size(), 3u);
    editor.tick();

    ASSERT_EQ (lane.marks().size(), 3u);
    EXPECT_EQ (lane.marks()[0].hitClass, (int) HitClass::Kick);
    EXPECT_EQ (lane.marks()[2].hitClass, (int) HitClass::HiHat);
    EXPECT_LT (lane.marks()[0].centre.x, lane.marks()[2].centre.x) << "the newest at the right";
    EXPECT_FALSE (lane.undoButton().isVisible());

    // The menu's choice for the snare: Inward K.
    lane.correct (lane.marks()[1].number, (int) HitClass::InwardK);
    play (p, std::vector<float> (256, 0.0f));
    editor.tick();
    EXPECT_EQ (lane.marks()[1].hitClass, (int) HitClass::InwardK);
    EXPECT_TRUE (lane.marks()[1].corrected);
    EXPECT_TRUE (lane.undoButton().isVisible());

    lane.undoButton().triggerClick();
    runMessagesFor (20.0);
    play (p, std::vector<float> (256, 0.0f));
    editor.tick();
    EXPECT_EQ (lane.marks()[1].hitClass, (int) HitClass::Snare);
    EXPECT_FALSE (lane.marks()[1].corrected);
    EXPECT_FALSE (lane.undoButton().isVisible());

    // A page over the main view hides it.
    editor.showView (true, EditorPage::Control);
    editor.tick();
    EXPECT_FALSE (lane.isVisible());
}
