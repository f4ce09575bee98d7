// The editor's slot panel and microphone menu over time: saving, loading and
// renaming slots, the name field through ticks and focus, the menu's choice
// inside a gesture, and the slot a reopened editor shows.

#include "EditorWorkflowSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test::workflow;

TEST_F (Workflow, SlotPanelSavesLoadsAndRenames)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Output);

    // Item ids start at 1, so id 3 is the item at index 2 that getItemText (2) reads below. The
    // synchronous notification runs the box's handler before the call returns, which is why the
    // name can be checked without a tick.
    e.control<juce::ComboBox> ("profileSlotBox").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Profile 3");
    // The load button's state is read after a tick here and after the save below. Slot 3 holds
    // nothing yet, so the button is both disabled and dimmed.
    ticks (1);
    EXPECT_FALSE (e.control<juce::TextButton> ("loadButton").isEnabled());
    // JUCE keeps a component's alpha in eight bits, so 0.45 comes back rounded; one step of 1/255
    // is the tolerance.
    EXPECT_NEAR (e.control<juce::TextButton> ("loadButton").getAlpha(), 0.45f, 1.0f / 255.0f);

    click (e.control<juce::TextButton> ("saveButton"));
    EXPECT_EQ (e.getStatusMessage(), "Saved to Profile 3");
    ticks (1);
    EXPECT_TRUE (e.control<juce::TextButton> ("loadButton").isEnabled());
    EXPECT_FLOAT_EQ (e.control<juce::TextButton> ("loadButton").getAlpha(), 1.0f);

    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    // Guards the input itself: 26 capitals and 14 small letters. The rename has to cut ten of
    // them, leaving 30.
    ASSERT_EQ (forty.length(), 40);
    type (e.control<juce::TextEditor> ("presetNameEditor"), forty);
    click (e.control<juce::TextButton> ("renameButton"));
    ticks (1);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), forty.substring (0, 30));
    EXPECT_EQ (e.control<juce::ComboBox> ("profileSlotBox").getItemText (2), forty.substring (0, 30));
    EXPECT_EQ (e.control<juce::ComboBox> ("profileSlotBox").getText(), forty.substring (0, 30)); // the shown text too
    EXPECT_EQ (e.getStatusMessage(), "Renamed slot to " + forty.substring (0, 30));

    // A name of spaces alone counts as no name. The slot falls back to its numbered default, not
    // to the 30 letters it carried a moment ago.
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
    // No return key and no focus loss yet, so these ticks would put the slot's stored name back if
    // they refreshed an edited field.
    ticks (3);
    EXPECT_EQ (e.control<juce::TextEditor> ("presetNameEditor").getText(), "Stage set");

    // The handler is called directly, so the test needs no window with real keyboard focus. Index
    // 0 is the slot a new editor starts on, as no slot was chosen here.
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
    // No tick has run since the processor's name changed. A handler that wrote the field's text
    // without checking for an edit could put the older name back.
    e.control<juce::TextEditor> ("presetNameEditor").onFocusLost();
    e.control<juce::TextEditor> ("presetNameEditor").onReturnKey();
    EXPECT_EQ (processor.getProfileName (0), "Loaded by the host");
    // A rename reports itself in the status line, so zero ticks left shows that neither handler
    // went through with one.
    EXPECT_EQ (e.getStatusMessageTicks(), 0);

    // Return renames; the focus loss that follows does not rename again.
    type (e.control<juce::TextEditor> ("presetNameEditor"), "Stage set");
    e.control<juce::TextEditor> ("presetNameEditor").onReturnKey();
    EXPECT_EQ (processor.getProfileName (0), "Stage set");
    // A different name is planted behind the field's back to make a second rename visible: if the
    // focus loss wrote again, the slot would read "Stage set" once more.
    processor.setProfileName (0, "Renamed elsewhere");
    e.control<juce::TextEditor> ("presetNameEditor").onFocusLost();
    EXPECT_EQ (processor.getProfileName (0), "Renamed elsewhere");
}

TEST_F (Workflow, TheMicrophoneMenuWritesItsChoiceInsideAGesture)
{
    // Stands in for the host. A change is counted only while the flag between gesture begin and
    // end is set, so a value written before or after the gesture leaves changesInside at 0.
    // Parameter indexes are ignored, so a change to a second parameter inside the gesture would
    // also raise the count.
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

    // The last item's id equals the number of choices, while the parameter counts from 0. With 15
    // choices, id 15 must store 14.
    e.control<juce::ComboBox> ("micBox").setSelectedId (spec->choices.size, juce::sendNotificationSync);
    EXPECT_EQ (raw ("mic"), (float) (spec->choices.size - 1));
    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 1);
    EXPECT_EQ (host.changesInside, 1);
    processor.removeListener (&host);
}

TEST_F (Workflow, AReopenedEditorShowsTheSlotLastChosen)
{
    editor->control<juce::ComboBox> ("profileSlotBox").setSelectedId (4, juce::sendNotificationSync);
    // The old editor is destroyed before the new one exists, so the chosen slot can only come back
    // through the processor they share.
    editor.reset();
    editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);

    EXPECT_EQ (editor->control<juce::ComboBox> ("profileSlotBox").getSelectedId(), 4);
    EXPECT_EQ (editor->control<juce::TextEditor> ("presetNameEditor").getText(), "Profile 4");
    click (editor->control<juce::TextButton> ("saveButton"));
    // Id 4 is profile index 3. Saving straight after reopening proves that the new editor acts on
    // the slot it shows, instead of falling back to index 0.
    EXPECT_TRUE (processor.hasProfile (3));
    EXPECT_FALSE (processor.hasProfile (0));
}
