// What the editor's 60 Hz tick shows: the assistants' progress, texts and
// lights, the hit lights, the status messages and where they stand, the
// wave, and what it repaints; and the painted guide and margins.

#include "EditorWorkflowSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace voxtram::test::workflow;

TEST_F (Workflow, TheTickShowsLearningAnalysisAndHitLights)
{
    auto& e = *editor;
    auto* detector = processor.getHitDetector();
    ASSERT_NE (detector, nullptr);

    // The classes count from 1: Kick, Snare, Hi-Hat. The mask has one bit for each, starting at
    // bit 0, so 2 marks Snare as learned, and the star appears on that button alone. The state is
    // written straight into the detector and processor, so no audio has to be played.
    detector->learningClass = 1;
    detector->learnHitsHeard = 3;
    detector->learnedMask = 2;
    processor.analyzing = true;
    processor.analyzeProgress = 0.42f;
    ticks (1);

    EXPECT_EQ (e.control<juce::TextButton> ("learnKickButton").getButtonText(), "KICK 3/8") << "the hits the pass has heard";
    EXPECT_EQ (e.control<juce::TextButton> ("learnSnareButton").getButtonText(), "LEARN SNARE *");
    EXPECT_EQ (e.control<juce::TextButton> ("learnHiHatButton").getButtonText(), "LEARN HI-HAT");
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE 42%");
    EXPECT_TRUE (e.control<juce::TextButton> ("analyzeButton").getToggleState());

    // While learning Snare every strong hit lights the "S" chip.
    detector->learningClass = 2;
    // The detector calls the hit class 3 while class 2 is being learned. The light has to follow
    // the class in training, not the detector's guess, so chip 2 flashes and chip 3 stays dark.
    processor.detectedHitClass = 3;
    processor.detectedHitStrength = 0.9f;
    ticks (1);
    EXPECT_EQ (e.getHitFlash (2), 1.0f);
    EXPECT_EQ (e.getHitFlash (3), 0.0f);

    // With the strength at 0 nothing renews the flash, so it can fade.
    processor.detectedHitStrength = 0.0f;
    // The flash is still above 0.01 after 30 ticks and below it after 31, which at 60 ticks a
    // second is 31/60, about 0.52 s. A changed fade factor shows up on one side or the other.
    ticks (30);
    EXPECT_GT (e.getHitFlash (2), 0.01f);
    ticks (1);
    EXPECT_LT (e.getHitFlash (2), 0.01f); // about half a second

    // An inward K never lights a chip.
    detector->learningClass = 0;
    // Class 4 has no chip of its own. The hit is strong and no class is being learned, so only the
    // class number can keep the three chips dark.
    processor.detectedHitClass = 4;
    processor.detectedHitStrength = 0.9f;
    ticks (1);
    for (int c = 1; c <= 3; ++c)
        EXPECT_LT (e.getHitFlash (c), 0.01f);
}

TEST_F (Workflow, AssistantsWaitWhileBypassed)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Control);
    processor.setParameterValue ("bypass", 1.0f);
    ticks (1);

    // The button's caption is added to the failure text, because the loop would otherwise not say
    // which of the six was left enabled.
    for (auto* b : { &e.control<juce::TextButton> ("calibrateButton"), &e.control<juce::TextButton> ("analyzeButton"),
                     &e.control<juce::TextButton> ("learnKickButton"), &e.control<juce::TextButton> ("learnSnareButton"),
                     &e.control<juce::TextButton> ("learnHiHatButton"), &e.control<juce::TextButton> ("clearLearnButton") })
        EXPECT_FALSE (b->isEnabled()) << b->getButtonText();

    // Lifting the bypass has to undo the block on the next tick, with no second action by the
    // performer.
    processor.setParameterValue ("bypass", 0.0f);
    ticks (1);
    EXPECT_TRUE (e.control<juce::TextButton> ("calibrateButton").isEnabled());
    EXPECT_TRUE (e.control<juce::TextButton> ("learnKickButton").isEnabled());
}

TEST_F (Workflow, ARunThatHeardNothingSaysSo)
{
    auto& e = *editor;
    // Plays a whole run through the processor's flags: one tick sees it in progress, and the next
    // sees it ended with nothing heard. The full lifetime expected below shows that the message
    // was put up in that second tick.
    processor.calibrating = true;
    ticks (1);
    processor.calibrating = false;
    processor.calibrateNoInput = true;
    ticks (1);
    EXPECT_TRUE (e.getStatusMessage().contains ("no input"));
    EXPECT_EQ (e.getStatusMessageTicks(), ZoreVizuroProcessorEditor::statusMessageLife);
}

TEST_F (Workflow, AssistantsAskedWithoutAudioSayTheyWaitUntilBlocksArrive)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Control);

    // The last block just now, whatever the fixture's set-up took on a busy
    // machine: the second without audio counts from here.
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        juce::MidiBuffer none;
        processor.processBlock (silence, none);
        ticks (1);
    }

    // The three requests are made with no block following them, so each stays pending and is
    // reported by name further down.
    click (e.control<juce::TextButton> ("calibrateButton"));
    click (e.control<juce::TextButton> ("analyzeButton"));
    click (e.control<juce::TextButton> ("learnSnareButton"));

    // A moment without audio is nothing to report yet.
    ticks (1);
    EXPECT_EQ (e.getAssistantsWaitingForAudio(), 0);
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE");

    // The wait for audio is measured in real time, so ticks alone cannot bring it about. 1100 ms
    // leaves a small margin over the one second.
    std::this_thread::sleep_for (std::chrono::milliseconds (1100));
    ticks (1);
    // One bit for each waiting assistant, combined, so the test would notice one missing as well
    // as one too many. The message below names them in the same order: calibrate, analyze, learn.
    EXPECT_EQ (e.getAssistantsWaitingForAudio(), ZoreVizuroProcessorEditor::waitingCalibrate
                                                     | ZoreVizuroProcessorEditor::waitingAnalyze
                                                     | ZoreVizuroProcessorEditor::waitingLearn);
    EXPECT_EQ (e.getStatusMessage(), "CALIBRATE, ANALYZE, LEARN SNARE: waiting for audio");
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE: WAITING FOR AUDIO");
    EXPECT_EQ (e.control<juce::TextButton> ("learnSnareButton").getButtonText(), "WAITING FOR AUDIO");
    EXPECT_EQ (e.control<juce::TextButton> ("learnKickButton").getButtonText(), "LEARN KICK");

    // The message stays while they wait, however long.
    ticks (ZoreVizuroProcessorEditor::statusMessageLife + 10);
    EXPECT_GT (e.getStatusMessageTicks(), 0);

    // Audio arrives: all three start and the waiting texts go at once.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise on each run. The samples lie within 0.05 of zero: quiet,
    // but a real signal and not silence.
    juce::Random noise (7);
    for (int b = 0; b < 4; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, 0.1f * (noise.nextFloat() - 0.5f));
        processor.processBlock (block, midi);
    }
    ticks (1);

    EXPECT_EQ (e.getAssistantsWaitingForAudio(), 0);
    EXPECT_EQ (e.getStatusMessageTicks(), 0);
    EXPECT_TRUE (processor.calibrating.load());
    // The trailing space tells the running text, "ANALYZE " and a percentage, from both the idle
    // "ANALYZE" and the waiting "ANALYZE:". The percentage is left open, as it depends on how far
    // four blocks carry the analysis.
    EXPECT_TRUE (e.control<juce::TextButton> ("analyzeButton").getButtonText().startsWith ("ANALYZE "))
        << e.control<juce::TextButton> ("analyzeButton").getButtonText();
    EXPECT_FALSE (e.control<juce::TextButton> ("analyzeButton").getButtonText().contains ("WAITING"));
    EXPECT_TRUE (e.control<juce::TextButton> ("learnSnareButton").getButtonText().startsWith ("SNARE "))
        << e.control<juce::TextButton> ("learnSnareButton").getButtonText();
}

// At rest the editor repaints the moving wave alone (every other tick), not
// the window: what a status message, a run or an open page adds, and no more.
TEST_F (Workflow, ATickRepaintsOnlyWhatMoves)
{
    auto& e = *editor;
    const auto wave = [] (const juce::Rectangle<float>& r)
    {
        // Recognises the wave by its height on the design canvas, whatever its width, so the same
        // test serves for the full band and for the two ends beside a page.
        return r.getY() >= 160.0f && r.getBottom() <= 250.0f;
    };
    // Collects two ticks together because the wave is repainted on every other one. Two in a row
    // contain one wave repaint whichever of them it falls on, so the count does not depend on
    // where the test begins.
    const auto repaintsOverTwoTicks = [&]
    {
        juce::Array<juce::Rectangle<float>> both;
        for (int i = 0; i < 2; ++i)
        {
            e.tick();
            both.addArray (e.getLastTickRepaints());
        }
        return both;
    };

    // Lets repaints from opening the editor pass first, so that they are not counted as part of
    // the resting state.
    ticks (3);
    auto rest = repaintsOverTwoTicks();
    ASSERT_EQ (rest.size(), 1);
    EXPECT_TRUE (wave (rest[0])) << rest[0].toString();
    EXPECT_EQ (rest[0].getWidth(), (float) ZoreVizuroProcessorEditor::designWidth);

    // A status message repaints its box while it shows, and once as it goes.
    e.setStatusMessage ("Saved to Profile 1", 3);
    auto withStatus = repaintsOverTwoTicks();
    EXPECT_TRUE (withStatus.contains (ZoreVizuroProcessorEditor::mainStatusBox));
    // The message had 3 ticks and two are used up. These four cover its last tick and the final
    // repaint that clears its box, so the next count is the resting one again.
    ticks (4);
    auto after = repaintsOverTwoTicks();
    EXPECT_EQ (after.size(), 1);

    // CALIBRATE running repaints its panel every tick.
    processor.calibrating = true;
    // Checked tick by tick instead of over two, since a panel repainted on every other tick would
    // pass the combined check.
    for (int i = 0; i < 2; ++i)
    {
        e.tick();
        EXPECT_TRUE (e.getLastTickRepaints().contains (ZoreVizuroProcessorEditor::calibrationPanelArea (false)));
    }
    processor.calibrating = false;
    ticks (2);

    // Under an open page only the wave's two ends show.
    e.showView (true, EditorPage::Reverb);
    ticks (2);
    auto page = repaintsOverTwoTicks();
    // One wave repaint in two ticks, now split into a left and a right piece. Each may be at most
    // 40 wide, so repainting the covered middle would fail.
    ASSERT_EQ (page.size(), 2);
    for (const auto& r : page)
        EXPECT_TRUE (wave (r) && r.getWidth() <= 40.0f) << r.toString();
}

TEST_F (Workflow, StatusMessagesFadeOverTheirTicks)
{
    auto& e = *editor;
    e.control<juce::TextButton> ("factoryPresetButton").onClick(); // no message loop: only our own ticks count down
    EXPECT_EQ (e.getStatusMessage(), "Loaded factory preset: Veduver Uzuvo");
    EXPECT_EQ (e.getStatusMessageTicks(), 140);

    // 140 less 139 leaves 1, so each tick takes exactly one off.
    ticks (139);
    EXPECT_EQ (e.getStatusMessageTicks(), 1) << e.getStatusMessage();
    // More ticks than remain: the count has to stop at 0 and not go below it.
    ticks (5);
    EXPECT_EQ (e.getStatusMessageTicks(), 0);

    e.control<juce::TextButton> ("defaultButton").onClick(); // leaves the message as it was
    EXPECT_EQ (e.getStatusMessage(), "Loaded factory preset: Veduver Uzuvo");
    EXPECT_EQ (e.getStatusMessageTicks(), 0);
}

TEST_F (Workflow, ANonFiniteProgressReadsAsNothingDone)
{
    auto& e = *editor;
    processor.analyzing = true;
    // Converting infinity to an integer is undefined in C++, so the progress has to be checked
    // before it becomes a percentage.
    processor.analyzeProgress = std::numeric_limits<float>::infinity();
    ticks (1);
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE 0%");
}

TEST_F (Workflow, GarbageOutputPeaksLeaveTheWaveFinite)
{
    // One channel gives NaN and the other infinity, so both kinds reach the same tick. A smoothed
    // level that takes in a NaN once stays NaN from then on.
    processor.outputPeakLeft = std::numeric_limits<float>::quiet_NaN();
    processor.outputPeakRight = std::numeric_limits<float>::infinity();
    ticks (3);
    processor.outputPeakLeft = processor.outputPeakRight = 0.5f;
    // Ordinary peaks follow, to show recovery: the level must climb past 0.1 again, which a value
    // stuck at zero or NaN could not do.
    ticks (3);

    EXPECT_TRUE (std::isfinite (editor->getGlowLevel()));
    EXPECT_TRUE (std::isfinite (editor->getGlowPhase()));
    EXPECT_GT (editor->getGlowLevel(), 0.1f);
}

TEST (EditorPaint, EveryGuideEntryShowsItsTitleAndTwoLines)
{
    const juce::Rectangle<int> column { 632, 142, 530, 626 };

    // The 626 high column has to hold the entries at no less than 52 each. Eleven take at least
    // 572, leaving 54 for the ten gaps between them.
    for (const int count : { 9, 11 })
    {
        const auto areas = ZoreVizuroProcessorEditor::guideEntryAreas (count, column);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_GE (areas[(size_t) i].getHeight(), 52) << count << " entries, entry " << i;
            EXPECT_TRUE (column.contains (areas[(size_t) i])) << count << " entries, entry " << i;
            if (i > 0)
            {
                // Neighbours may touch but not overlap. Together with the containment check this
                // keeps the entries in order from top to bottom.
                EXPECT_GE (areas[(size_t) i].getY(), areas[(size_t) i - 1].getBottom());
            }
        }
    }

    // A column that fits keeps full-height entries.
    EXPECT_EQ (ZoreVizuroProcessorEditor::guideEntryAreas (8, column)[0].getHeight(), 64);
}

TEST_F (Workflow, StatusMessagesShowWhereTheirActionsAre)
{
    auto& e = *editor;
    const auto pixelAt = [&] (float x, float y) // a design point left of any text
    {
        // The point is given in design units and converted on each call, and the editor is painted
        // afresh, so each reading reflects the view and message of that moment.
        const auto p = onScreen (e, x, y);
        return paintEditor (e).getPixelAt (p.x, p.y);
    };
    const auto near = [] (juce::Colour a, juce::uint32 b)
    {
        const juce::Colour c (b);
        // Up to 6 levels in each channel are allowed, because a message drawn slightly see-through
        // mixes with what lies under it.
        return std::abs (a.getRed() - c.getRed()) <= 6 && std::abs (a.getGreen() - c.getGreen()) <= 6
               && std::abs (a.getBlue() - c.getBlue()) <= 6;
    };

    e.showView (false, EditorPage::None);
    // Reads the bare background first. The same point changes colour once the message is up, so
    // the box itself is what the next check sees.
    EXPECT_TRUE (near (pixelAt (474.0f, 142.0f), 0xff020304));
    e.control<juce::TextButton> ("factoryPresetButton").onClick();
    EXPECT_TRUE (near (pixelAt (474.0f, 142.0f), 0xff0c0e12)) << "the simple view, where VEDUVER UZUVO is";

    // No tick runs between these views, so the message put up above is still live. Only the page
    // changes, and with it whether a box appears at this point.
    e.showView (true, EditorPage::Output);
    EXPECT_TRUE (near (pixelAt (498.0f, 436.0f), 0xff12161d)) << "the OUTPUT page, where SAVE, LOAD and RENAME are";

    e.showView (true, EditorPage::Eq);
    EXPECT_TRUE (near (pixelAt (498.0f, 436.0f), 0xff0c0e12)) << "other pages show only their panel";
}

TEST_F (Workflow, MarginsAroundTheCanvasAreBackground)
{
    // At this size the canvas is about 915 wide and starts at 382, ending near 1297. The points at
    // 100 and 1600 therefore lie in the left and right margins.
    editor->setSize (1680, 620);
    ticks (1);
    const auto image = paintEditor (*editor);
    EXPECT_EQ (image.getPixelAt (100, 300), juce::Colour (0xff020304));
    EXPECT_EQ (image.getPixelAt (1600, 300), juce::Colour (0xff020304));
}
