// The profile slots, the name field and the two presets as the editor shows
// them, with their status messages.

#include "ZoreVizuroProcessorEditor.h"

int ZoreVizuroProcessorEditor::selectedSlot() const
{
    return juce::jmax (0, control<juce::ComboBox> ("profileSlotBox").getSelectedId() - 1);
}

void ZoreVizuroProcessorEditor::setStatusMessage (const juce::String& text, int life)
{
    statusMessage = text;
    statusMessageTicks = juce::jmax (0, life);
}

void ZoreVizuroProcessorEditor::saveSelectedSlot()
{
    const int slot = selectedSlot();
    audioProcessor.saveProfile (slot);
    setStatusMessage ("Saved to " + audioProcessor.getProfileName (slot));
}

void ZoreVizuroProcessorEditor::loadSelectedSlot()
{
    const int slot = selectedSlot();

    if (audioProcessor.hasProfile (slot))
    {
        audioProcessor.loadProfile (slot);
        setStatusMessage ("Loaded " + audioProcessor.getProfileName (slot));
    }
    else
    {
        setStatusMessage (audioProcessor.getProfileName (slot) + " is empty");
    }
}

void ZoreVizuroProcessorEditor::renameSelectedSlot()
{
    auto& presetNameEditor = control<juce::TextEditor> ("presetNameEditor");
    const int slot = selectedSlot();
    audioProcessor.setProfileName (slot, presetNameEditor.getText());
    const auto stored = audioProcessor.getProfileName (slot);
    presetNameEditor.setText (stored, false);
    nameBeingEdited = false;
    refreshProfilePanel();
    setStatusMessage ("Renamed slot to " + stored);
}

void ZoreVizuroProcessorEditor::refreshProfilePanel()
{
    auto& profileSlotBox = control<juce::ComboBox> ("profileSlotBox");
    auto& presetNameEditor = control<juce::TextEditor> ("presetNameEditor");
    auto& loadButton = control<juce::Button> ("loadButton");

    // The selection as it stands before any item changes its text: JUCE
    // reads no selection while the shown text differs from the item's.
    const int selectedId = profileSlotBox.getSelectedId();
    bool shownNameChanged = false;

    for (int i = 0; i < ZoreVizuroProcessor::numProfileSlots; ++i)
    {
        const auto name = audioProcessor.getProfileName (i);

        if (profileSlotBox.getItemText (i) != name)
        {
            profileSlotBox.changeItemText (i + 1, name);
            shownNameChanged = shownNameChanged || selectedId == i + 1;
        }
    }

    // changeItemText leaves the shown text as it was; selecting the same
    // item again shows the new one.
    if (shownNameChanged)
        profileSlotBox.setSelectedId (selectedId, juce::dontSendNotification);

    const int slot = selectedSlot();

    // While the performer types (and until the typed name is confirmed or
    // given up) the field is theirs.
    if (! presetNameEditor.hasKeyboardFocus (true) && ! nameBeingEdited)
    {
        const auto name = audioProcessor.getProfileName (slot);
        if (presetNameEditor.getText() != name)
            presetNameEditor.setText (name, false);
    }

    const bool filled = audioProcessor.hasProfile (slot);
    loadButton.setEnabled (filled);
    if (juce::roundToInt (loadButton.getAlpha() * 255.0f) != juce::roundToInt ((filled ? 1.0f : 0.45f) * 255.0f))
        loadButton.setAlpha (filled ? 1.0f : 0.45f);
}
