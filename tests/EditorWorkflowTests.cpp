// The editor over time: its views and pages, how controls follow the
// switches, and what the 60 Hz tick shows of the assistants and the slots.

#include "editor/ZoreVizuroProcessorEditor.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using voxtram::EditorPage;
using voxtram::test::runPendingMessages;

// A click as the performer makes it: a toggling button flips first.
void click (juce::Button& b)
{
    if (b.getClickingTogglesState())
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);

    if (b.onClick)
        b.onClick();

    runPendingMessages();
}

// Typing into the name field: its text, and the change it reports (at once,
// so that no timer tick of the message loop slips in between).
void type (juce::TextEditor& field, const juce::String& text)
{
    field.setText (text, false);

    if (field.onTextChange)
        field.onTextChange();
}

struct Workflow : ::testing::Test
{
    ZoreVizuroProcessor processor;
    std::unique_ptr<ZoreVizuroProcessorEditor> editor;

    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->tick();
    }

    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
};

struct View
{
    bool advanced;
    EditorPage page;
    bool info, updates;
};

void expectView (const ZoreVizuroProcessorEditor& e, View v, int step)
{
    EXPECT_EQ (e.isAdvancedShown(), v.advanced) << "step " << step;
    EXPECT_EQ (e.getCurrentPage(), v.page) << "step " << step;
    EXPECT_EQ (e.isInfoShown(), v.info) << "step " << step;
    EXPECT_EQ (e.isUpdatesShown(), v.updates) << "step " << step;
}
} // namespace

TEST_F (Workflow, ViewsFollowEveryTransition)
{
    auto& e = *editor;
    using P = EditorPage;
    const std::pair<juce::Button*, View> steps[] = {
        { &e.control<juce::TextButton> ("showAdvancedButton"), { true, P::None, false, false } }, // simple -> advanced
        { &e.control<juce::TextButton> ("eqTabButton"), { true, P::Eq, false, false } },          // -> page
        { &e.control<juce::TextButton> ("eqTabButton"), { true, P::None, false, false } },        // same tab closes it
        { &e.control<juce::TextButton> ("reverbTabButton"), { true, P::Reverb, false, false } },
        { &e.control<juce::TextButton> ("controlTabButton"), { true, P::Control, false, false } }, // straight to another page
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, true, false } },        // guide over the page
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, false, false } },       // the page again
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, true, true } },      // changelog, INFO on
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, false, false } },    // closes the overlay
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, true, true } },
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, false, false } }, // INFO off closes the changelog too
        { &e.control<juce::TextButton> ("showAdvancedButton"),
          { false, P::None, false, false } },                                                     // HIDE ADVANCED resets the page
        { &e.control<juce::TextButton> ("showAdvancedButton"), { true, P::None, false, false } }, // knobs, not the page
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        click (*steps[i].first);
        expectView (e, steps[i].second, (int) i);
    }

    EXPECT_FALSE (e.control<juce::TextButton> ("updatesButton").getToggleState());
    EXPECT_FALSE (e.control<juce::TextButton> ("infoButton").getToggleState());
    EXPECT_EQ (e.control<juce::TextButton> ("infoButton").getButtonText(), "?");
    EXPECT_EQ (e.control<juce::TextButton> ("showAdvancedButton").getButtonText(), "HIDE ADVANCED");

    click (e.control<juce::TextButton> ("infoButton")); // the tabs hide under the overlay
    EXPECT_FALSE (e.control<juce::TextButton> ("engineTabButton").isVisible());
    EXPECT_EQ (e.control<juce::TextButton> ("infoButton").getButtonText(), "X");
}

TEST_F (Workflow, WildcardExclusiveGreysTheModulesUntilHybridReleasesThem)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Control);
    processor.setParameterValue ("wildcardmode", 1.0f);
    processor.setParameterValue ("wildcardhybridfx", 0.0f);
    ticks (1);

    for (auto* knob : { &e.control<voxtram::PercentSlider> ("gateKnob"), &e.control<voxtram::PercentSlider> ("smackKnob"),
                        &e.control<voxtram::PercentSlider> ("loudKnob"), &e.control<voxtram::PercentSlider> ("widthKnob"),
                        &e.control<voxtram::PercentSlider> ("airKnob"), &e.control<voxtram::PercentSlider> ("smartKnob"),
                        &e.control<voxtram::PercentSlider> ("liveKnob"), &e.control<voxtram::PercentSlider> ("flavourKnob"),
                        &e.control<voxtram::PercentSlider> ("beastKnob"), &e.control<voxtram::PercentSlider> ("subKnob"),
                        &e.control<voxtram::PercentSlider> ("detailKnob") })
        EXPECT_FALSE (knob->isEnabled());

    for (auto* c : std::initializer_list<juce::Component*> {
             &e.control<juce::ToggleButton> ("satModuleButton"), &e.control<juce::ToggleButton> ("widthModuleButton"),
             &e.control<juce::TextButton> ("learnKickButton"), &e.control<juce::ToggleButton> ("cuppedButton"),
             &e.control<juce::ToggleButton> ("popFilterButton"), &e.control<voxtram::PercentSlider> ("eqAmountSlider"),
             &e.control<voxtram::PercentSlider> ("antiPopSlider"), &e.control<voxtram::PercentSlider> ("transientAttackSlider"),
             &e.control<voxtram::PercentSlider> ("adaptMixPathSlider"), &e.control<juce::Label> ("chainHeaderLabel") })
    {
        EXPECT_FALSE (c->isEnabled());
        EXPECT_NEAR (c->getAlpha(), 0.38f, 1.0f / 255.0f);
    }

    for (auto* c : std::initializer_list<juce::Component*> {
             &e.control<juce::ToggleButton> ("wildcardButton"), &e.control<juce::ToggleButton> ("wildcardHybridButton"),
             &e.control<juce::ToggleButton> ("bypassButton"), &e.control<juce::ToggleButton> ("voiceModeButton"),
             &e.control<juce::ToggleButton> ("eqModuleButton"), &e.control<juce::ToggleButton> ("dynModuleButton"),
             &e.control<juce::ToggleButton> ("revModuleButton"), &e.control<juce::ToggleButton> ("limModuleButton") })
    {
        EXPECT_TRUE (c->isEnabled());
        EXPECT_FLOAT_EQ (c->getAlpha(), 1.0f);
    }

    processor.setParameterValue ("wildcardhybridfx", 1.0f);
    ticks (1);
    EXPECT_TRUE (e.control<juce::ToggleButton> ("satModuleButton").isEnabled());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("eqAmountSlider").isEnabled());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("beastKnob").isEnabled());
}

TEST_F (Workflow, ASwitchGreysOnlyWhatHangsOnIt)
{
    auto& e = *editor;
    e.showView (true, EditorPage::None);

    processor.setParameterValue ("dynamicson", 0.0f);
    ticks (1);
    for (auto* knob : { &e.control<voxtram::PercentSlider> ("gateKnob"), &e.control<voxtram::PercentSlider> ("smackKnob"),
                        &e.control<voxtram::PercentSlider> ("loudKnob"), &e.control<voxtram::PercentSlider> ("smartKnob"),
                        &e.control<voxtram::PercentSlider> ("detailKnob") })
        EXPECT_FALSE (knob->isEnabled());
    for (auto* knob : { &e.control<voxtram::PercentSlider> ("beastKnob"), &e.control<voxtram::PercentSlider> ("subKnob"),
                        &e.control<voxtram::PercentSlider> ("liveKnob"), &e.control<voxtram::PercentSlider> ("flavourKnob"),
                        &e.control<voxtram::PercentSlider> ("airKnob"), &e.control<voxtram::PercentSlider> ("widthKnob") })
        EXPECT_TRUE (knob->isEnabled());
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("dynAmountSlider").isEnabled());

    processor.setParameterValue ("dynamicson", 1.0f);
    processor.setParameterValue ("loudknobon", 0.0f);
    ticks (1);
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("loudKnob").isEnabled());
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("loudKnob").findColour (juce::Slider::textBoxTextColourId),
               juce::Colour (0xff6c7480));
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());
    EXPECT_TRUE (e.control<juce::ToggleButton> ("loudKnobOnButton").isEnabled());
    EXPECT_TRUE (e.control<juce::ToggleButton> ("loudKnobOnButton").isVisible());
}

TEST_F (Workflow, UnlistenedAutomationReachesTheControlsWithinATick)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Control);
    ASSERT_TRUE (e.control<voxtram::PercentSlider> ("limAmountSlider").isEnabled());

    std::thread host (
        [this]
        {
        processor.setParameterValue ("limiteron", 0.0f);
        processor.setParameterValue ("mic", 9.0f);
    });
    host.join();

    ticks (1);
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("limAmountSlider").isEnabled());
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getSelectedId(), 10);
    EXPECT_EQ (raw ("mic"), 9.0f); // shown, not written back
}

TEST_F (Workflow, TheTickShowsLearningAnalysisAndHitLights)
{
    auto& e = *editor;
    auto* detector = processor.getHitDetector();
    ASSERT_NE (detector, nullptr);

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
    processor.detectedHitClass = 3;
    processor.detectedHitStrength = 0.9f;
    ticks (1);
    EXPECT_EQ (e.getHitFlash (2), 1.0f);
    EXPECT_EQ (e.getHitFlash (3), 0.0f);

    processor.detectedHitStrength = 0.0f;
    ticks (30);
    EXPECT_GT (e.getHitFlash (2), 0.01f);
    ticks (1);
    EXPECT_LT (e.getHitFlash (2), 0.01f); // about half a second

    // An inward K never lights a chip.
    detector->learningClass = 0;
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

    for (auto* b : { &e.control<juce::TextButton> ("calibrateButton"), &e.control<juce::TextButton> ("analyzeButton"),
                     &e.control<juce::TextButton> ("learnKickButton"), &e.control<juce::TextButton> ("learnSnareButton"),
                     &e.control<juce::TextButton> ("learnHiHatButton"), &e.control<juce::TextButton> ("clearLearnButton") })
        EXPECT_FALSE (b->isEnabled()) << b->getButtonText();

    processor.setParameterValue ("bypass", 0.0f);
    ticks (1);
    EXPECT_TRUE (e.control<juce::TextButton> ("calibrateButton").isEnabled());
    EXPECT_TRUE (e.control<juce::TextButton> ("learnKickButton").isEnabled());
}

TEST_F (Workflow, ARunThatHeardNothingSaysSo)
{
    auto& e = *editor;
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
    click (e.control<juce::TextButton> ("calibrateButton"));
    click (e.control<juce::TextButton> ("analyzeButton"));
    click (e.control<juce::TextButton> ("learnSnareButton"));

    // A moment without audio is nothing to report yet.
    ticks (1);
    EXPECT_EQ (e.getAssistantsWaitingForAudio(), 0);
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE");

    std::this_thread::sleep_for (std::chrono::milliseconds (1100));
    ticks (1);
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
        return r.getY() >= 160.0f && r.getBottom() <= 250.0f;
    };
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

    ticks (3);
    auto rest = repaintsOverTwoTicks();
    ASSERT_EQ (rest.size(), 1);
    EXPECT_TRUE (wave (rest[0])) << rest[0].toString();
    EXPECT_EQ (rest[0].getWidth(), (float) ZoreVizuroProcessorEditor::designWidth);

    // A status message repaints its box while it shows, and once as it goes.
    e.setStatusMessage ("Saved to Profile 1", 3);
    auto withStatus = repaintsOverTwoTicks();
    EXPECT_TRUE (withStatus.contains (ZoreVizuroProcessorEditor::mainStatusBox));
    ticks (4);
    auto after = repaintsOverTwoTicks();
    EXPECT_EQ (after.size(), 1);

    // CALIBRATE running repaints its panel every tick.
    processor.calibrating = true;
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

    ticks (139);
    EXPECT_EQ (e.getStatusMessageTicks(), 1) << e.getStatusMessage();
    ticks (5);
    EXPECT_EQ (e.getStatusMessageTicks(), 0);

    e.control<juce::TextButton> ("defaultButton").onClick(); // leaves the message as it was
    EXPECT_EQ (e.getStatusMessage(), "Loaded factory preset: Veduver Uzuvo");
    EXPECT_EQ (e.getStatusMessageTicks(), 0);
}

TEST_F (Workflow, SlotPanelSavesLoadsAndRenames)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Output);

    e.control<juce::ComboBox> ("profileSlotBox").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Profile 3");
    ticks (1);
    EXPECT_FALSE (e.control<juce::TextButton> ("loadButton").isEnabled());
    EXPECT_NEAR (e.control<juce::TextButton> ("loadButton").getAlpha(), 0.45f, 1.0f / 255.0f);

    click (e.control<juce::TextButton> ("saveButton"));
    EXPECT_EQ (e.getStatusMessage(), "Saved to Profile 3");
    ticks (1);
    EXPECT_TRUE (e.control<juce::TextButton> ("loadButton").isEnabled());
    EXPECT_FLOAT_EQ (e.control<juce::TextButton> ("loadButton").getAlpha(), 1.0f);

    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    ASSERT_EQ (forty.length(), 40);
    type (e.control<juce::TextEditor> ("presetNameEditor"), forty);
    click (e.control<juce::TextButton> ("renameButton"));
    ticks (1);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), forty.substring (0, 30));
    EXPECT_EQ (e.control<juce::ComboBox> ("profileSlotBox").getItemText (2), forty.substring (0, 30));
    EXPECT_EQ (e.control<juce::ComboBox> ("profileSlotBox").getText(), forty.substring (0, 30)); // the shown text too
    EXPECT_EQ (e.getStatusMessage(), "Renamed slot to " + forty.substring (0, 30));

    type (e.control<juce::TextEditor> ("presetNameEditor"), "   ");
    click (e.control<juce::TextButton> ("renameButton"));
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Profile 3");
    EXPECT_EQ (e.getStatusMessage(), "Renamed slot to Profile 3");

    click (e.control<juce::TextButton> ("loadButton"));
    EXPECT_EQ (e.getStatusMessage(), "Loaded Profile 3");
}

TEST_F (Workflow, ATypedNameSurvivesTicksUntilItIsConfirmed)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Output);

    // Typing marks the field as the performer's; focus may already be gone
    // when a tick runs before the rename does.
    type (e.control<juce::TextEditor> ("presetNameEditor"), "Stage set");
    ticks (3);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Stage set");

    e.control<juce::TextEditor> ("presetNameEditor").onFocusLost();
    EXPECT_EQ (processor.getProfileName (0), "Stage set");
    ticks (1);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Stage set");
}

TEST_F (Workflow, LeavingTheNameFieldRenamesOnlyAfterAnEditAndOnce)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Output);

    // Nothing typed: leaving the field keeps the slot's name, whatever the
    // field showed meanwhile.
    processor.setProfileName (0, "Loaded by the host");
    e.control<juce::TextEditor> ("presetNameEditor").onFocusLost();
    e.control<juce::TextEditor> ("presetNameEditor").onReturnKey();
    EXPECT_EQ (processor.getProfileName (0), "Loaded by the host");
    EXPECT_EQ (e.getStatusMessageTicks(), 0);

    // Return renames; the focus loss that follows does not rename again.
    type (e.control<juce::TextEditor> ("presetNameEditor"), "Stage set");
    e.control<juce::TextEditor> ("presetNameEditor").onReturnKey();
    EXPECT_EQ (processor.getProfileName (0), "Stage set");
    processor.setProfileName (0, "Renamed elsewhere");
    e.control<juce::TextEditor> ("presetNameEditor").onFocusLost();
    EXPECT_EQ (processor.getProfileName (0), "Renamed elsewhere");
}

TEST_F (Workflow, TheMicrophoneMenuWritesItsChoiceInsideAGesture)
{
    struct GestureCount : juce::AudioProcessorListener
    {
        int begun = 0, ended = 0, changesInside = 0;
        bool inside = false;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { changesInside += inside ? 1 : 0; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun, inside = true; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended, inside = false; }
    } host;

    auto& e = *editor;
    e.showView (true, EditorPage::Engine);
    processor.addListener (&host);

    // Every microphone of the parameter's list is in the menu, and each
    // item writes its own choice.
    const auto* spec = voxtram::findParameterSpec ("mic");
    ASSERT_NE (spec, nullptr);
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getNumItems(), spec->choices.size);

    e.control<juce::ComboBox> ("micBox").setSelectedId (spec->choices.size, juce::sendNotificationSync);
    EXPECT_EQ (raw ("mic"), (float) (spec->choices.size - 1));
    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 1);
    EXPECT_EQ (host.changesInside, 1);
    processor.removeListener (&host);
}

TEST_F (Workflow, ANonFiniteProgressReadsAsNothingDone)
{
    auto& e = *editor;
    processor.analyzing = true;
    processor.analyzeProgress = std::numeric_limits<float>::infinity();
    ticks (1);
    EXPECT_EQ (e.control<juce::TextButton> ("analyzeButton").getButtonText(), "ANALYZE 0%");
}

TEST_F (Workflow, LabelsGivenTheInterfaceFaceShowIt)
{
    auto& e = *editor;
    for (auto* label : { &e.control<juce::Label> ("transientHeaderLabel"), &e.control<juce::Label> ("pathHeaderLabel"),
                         &e.control<juce::Label> ("chainHeaderLabel"), &e.control<juce::Label> ("pathLabel0") })
    {
        const auto shown = label->getLookAndFeel().getLabelFont (*label);
        EXPECT_EQ (shown.getTypefaceName(), label->getFont().getTypefaceName()) << label->getText();
        EXPECT_EQ (shown.getHeight(), label->getFont().getHeight()) << label->getText();
    }
}

TEST_F (Workflow, AReopenedEditorShowsTheSlotLastChosen)
{
    editor->control<juce::ComboBox> ("profileSlotBox").setSelectedId (4, juce::sendNotificationSync);
    editor.reset();
    editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);

    EXPECT_EQ (editor->control<juce::ComboBox> ("profileSlotBox").getSelectedId(), 4);
    EXPECT_EQ (editor->control<juce::TextEditor> ("presetNameEditor").getText(), "Profile 4");
    click (editor->control<juce::TextButton> ("saveButton"));
    EXPECT_TRUE (processor.hasProfile (3));
    EXPECT_FALSE (processor.hasProfile (0));
}

TEST_F (Workflow, GarbageOutputPeaksLeaveTheWaveFinite)
{
    processor.outputPeakLeft = std::numeric_limits<float>::quiet_NaN();
    processor.outputPeakRight = std::numeric_limits<float>::infinity();
    ticks (3);
    processor.outputPeakLeft = processor.outputPeakRight = 0.5f;
    ticks (3);

    EXPECT_TRUE (std::isfinite (editor->getGlowLevel()));
    EXPECT_TRUE (std::isfinite (editor->getGlowPhase()));
    EXPECT_GT (editor->getGlowLevel(), 0.1f);
}

TEST (EditorPaint, EveryGuideEntryShowsItsTitleAndTwoLines)
{
    const juce::Rectangle<int> column { 632, 142, 530, 626 };

    for (const int count : { 9, 11 })
    {
        const auto areas = ZoreVizuroProcessorEditor::guideEntryAreas (count, column);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_GE (areas[(size_t) i].getHeight(), 52) << count << " entries, entry " << i;
            EXPECT_TRUE (column.contains (areas[(size_t) i])) << count << " entries, entry " << i;
            if (i > 0)
            {
                EXPECT_GE (areas[(size_t) i].getY(), areas[(size_t) i - 1].getBottom());
            }
        }
    }

    // A column that fits keeps full-height entries.
    EXPECT_EQ (ZoreVizuroProcessorEditor::guideEntryAreas (8, column)[0].getHeight(), 64);
}

namespace
{
juce::Image paintEditor (ZoreVizuroProcessorEditor& e)
{
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g (image);
    e.paintEntireComponent (g, true);
    return image;
}

// The window point of a design point.
juce::Point<int> onScreen (const ZoreVizuroProcessorEditor& e, float x, float y)
{
    return { juce::roundToInt (x * e.getDesignScale()) + e.getDesignOffset().x,
             juce::roundToInt (y * e.getDesignScale()) + e.getDesignOffset().y };
}
} // namespace

TEST_F (Workflow, StatusMessagesShowWhereTheirActionsAre)
{
    auto& e = *editor;
    const auto pixelAt = [&] (float x, float y) // a design point left of any text
    {
        const auto p = onScreen (e, x, y);
        return paintEditor (e).getPixelAt (p.x, p.y);
    };
    const auto near = [] (juce::Colour a, juce::uint32 b)
    {
        const juce::Colour c (b);
        return std::abs (a.getRed() - c.getRed()) <= 6 && std::abs (a.getGreen() - c.getGreen()) <= 6
               && std::abs (a.getBlue() - c.getBlue()) <= 6;
    };

    e.showView (false, EditorPage::None);
    EXPECT_TRUE (near (pixelAt (474.0f, 142.0f), 0xff020304));
    e.control<juce::TextButton> ("factoryPresetButton").onClick();
    EXPECT_TRUE (near (pixelAt (474.0f, 142.0f), 0xff0c0e12)) << "the simple view, where VEDUVER UZUVO is";

    e.showView (true, EditorPage::Output);
    EXPECT_TRUE (near (pixelAt (498.0f, 436.0f), 0xff12161d)) << "the OUTPUT page, where SAVE, LOAD and RENAME are";

    e.showView (true, EditorPage::Eq);
    EXPECT_TRUE (near (pixelAt (498.0f, 436.0f), 0xff0c0e12)) << "other pages show only their panel";
}

TEST_F (Workflow, MarginsAroundTheCanvasAreBackground)
{
    editor->setSize (1680, 620);
    ticks (1);
    const auto image = paintEditor (*editor);
    EXPECT_EQ (image.getPixelAt (100, 300), juce::Colour (0xff020304));
    EXPECT_EQ (image.getPixelAt (1600, 300), juce::Colour (0xff020304));
}

TEST_F (Workflow, AQuietTickLeavesTheControlsAlone)
{
    // updateControlStates brings the tabs, switches and module buttons to the
    // front: a control raised by hand stays on top only while no update runs.
    auto& e = *editor;
    e.showView (true, EditorPage::None);
    ticks (2);

    const auto raisedStaysOnTop = [&]
    {
        e.control<voxtram::PercentSlider> ("gateKnob").toFront (false);
        const int before = e.getIndexOfChildComponent (&e.control<voxtram::PercentSlider> ("gateKnob"));
        ticks (1);
        return e.getIndexOfChildComponent (&e.control<voxtram::PercentSlider> ("gateKnob")) == before;
    };

    EXPECT_TRUE (raisedStaysOnTop()) << "nothing changed";

    processor.setParameterValue ("limiteron", 0.0f);
    EXPECT_FALSE (raisedStaysOnTop()) << "an unlistened switch changed";

    processor.setParameterValue ("gateknobon", 0.0f);
    EXPECT_FALSE (raisedStaysOnTop()) << "a listened switch changed";
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());
}
