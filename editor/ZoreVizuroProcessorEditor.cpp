#include "ZoreVizuroProcessorEditor.h"

#include "EditorControls.h"
#include "EditorFonts.h"
#include "Palette.h"

#include <cmath>

namespace voxtram
{
namespace
{
// The microphones as the menu groups them by maker; the item ID is the
// parameter's choice index plus one.
constexpr int microphoneMenuOrder[] = { 0, 1, 3, 4, 9, 11, 2, 14, 5, 12, 6, 7, 10, 8, 13 };

} // namespace
} // namespace voxtram

using namespace voxtram;

ZoreVizuroProcessorEditor::ZoreVizuroProcessorEditor (ZoreVizuroProcessor& p) : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    designControls.reserve (controlRows().size());

    setLookAndFeel (&uiLookAndFeel);
    setResizable (true, true);
    setResizeLimits (900, 620, 1680, 1140);

    // What the table leaves to the editor: the name field, the slot menu and
    // the microphone menu.
    presetNameEditor.setMultiLine (false);
    presetNameEditor.setReturnKeyStartsNewLine (false);
    presetNameEditor.setScrollToShowCursor (false);
    presetNameEditor.setTextToShowWhenEmpty ("Preset name", palette::placeholderText);
    presetNameEditor.setJustification (juce::Justification::centredLeft);
    presetNameEditor.setIndents (8, 0);
    presetNameEditor.setFont (voxtram::uiFont (12.0f, false));
    presetNameEditor.setColour (juce::TextEditor::backgroundColourId, palette::field);
    presetNameEditor.setColour (juce::TextEditor::textColourId, palette::lightText);
    presetNameEditor.setColour (juce::TextEditor::outlineColourId, palette::fieldOutline);
    presetNameEditor.setColour (juce::TextEditor::focusedOutlineColourId, palette::orange);

    juce::StringArray slotNames;
    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        slotNames.add (audioProcessor.getProfileName (slot));
    profileSlotBox.addItemList (slotNames, 1);
    styleMenu (profileSlotBox);

    // The slot last chosen, also in an editor opened again.
    const int slot = audioProcessor.getSelectedProfileSlot();
    profileSlotBox.setSelectedId (slot + 1, juce::dontSendNotification);
    profileSlotBox.onChange = [this]
    {
        audioProcessor.setSelectedProfileSlot (selectedSlot());
        presetNameEditor.setText (audioProcessor.getProfileName (selectedSlot()), false);
        nameBeingEdited = false;
    };

    presetNameEditor.setText (audioProcessor.getProfileName (slot), false);
    presetNameEditor.onTextChange = [this] { nameBeingEdited = true; };
    // Return or leaving the field confirms what was typed (once); nothing
    // typed, nothing renamed. RENAME always renames.
    presetNameEditor.onReturnKey = [this]
    {
        if (nameBeingEdited)
            renameSelectedSlot();
    };
    presetNameEditor.onFocusLost = [this]
    {
        if (nameBeingEdited)
            renameSelectedSlot();
    };

    const auto microphones = choicesOf ("mic");
    styleMenu (micBox);

    // The menu's order, then any microphone the order does not name.
    for (const int index : microphoneMenuOrder)
        if (index < microphones.size())
            micBox.addItem (microphones[index], index + 1);

    for (int index = 0; index < microphones.size(); ++index)
        if (micBox.indexOfItemId (index + 1) < 0)
            micBox.addItem (microphones[index], index + 1);

    micBox.onChange = [this]
    {
        selectMicrophone();
    };

    for (const auto& row : controlRows())
        setUp (row);

    learnKickButton.onClick = [this]
    {
        audioProcessor.startLearning (1);
    };
    learnSnareButton.onClick = [this]
    {
        audioProcessor.startLearning (2);
    };
    learnHiHatButton.onClick = [this]
    {
        audioProcessor.startLearning (3);
    };
    clearLearnButton.onClick = [this]
    {
        audioProcessor.clearLearnedHits();
    };

    calibrateButton.onClick = [this]
    {
        audioProcessor.startCalibration();
    };
    analyzeButton.onClick = [this]
    {
        audioProcessor.startAnalysis();
    };
    helpButton.onClick = [this]
    {
        helpShown = helpButton.getToggleState();
        repaint();
    };
    defaultButton.onClick = [this] { audioProcessor.resetAllParametersToDefaults(); };
    factoryPresetButton.onClick = [this]
    {
        audioProcessor.applyFactoryPreset();
        setStatusMessage ("Loaded factory preset: Veduver Uzuvo");
    };
    saveButton.onClick = [this] { saveSelectedSlot(); };
    loadButton.onClick = [this] { loadSelectedSlot(); };
    renameButton.onClick = [this] { renameSelectedSlot(); };

    showAdvancedButton.onClick = [this]
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<ZoreVizuroProcessorEditor> (this)]
            {
            if (safe != nullptr)
                safe->showView (safe->showAdvancedButton.getToggleState(), EditorPage::None);
        });
    };

    for (auto [tab, page] : { std::pair { &engineTabButton, EditorPage::Engine },
                              { &outputTabButton, EditorPage::Output },
                              { &eqTabButton, EditorPage::Eq },
                              { &reverbTabButton, EditorPage::Reverb },
                              { &controlTabButton, EditorPage::Control } })
    {
        tab->onClick = [this, page = page]
        {
            currentPage = currentPage == page ? EditorPage::None : page;
            updateControlStates();
        };
    }

    infoButton.onClick = [this]
    {
        infoShown = infoButton.getToggleState();
        updatesShown = false;
        updatesButton.setToggleState (false, juce::dontSendNotification);
        updateControlStates();
    };

    updatesButton.onClick = [this]
    {
        updatesShown = updatesButton.getToggleState();

        if (updatesShown)
        {
            infoShown = true;
            infoButton.setToggleState (true, juce::dontSendNotification);
        }
        else if (infoShown)
        {
            infoShown = false;
            infoButton.setToggleState (false, juce::dontSendNotification);
        }

        updateControlStates();
        repaint();
    };

    for (const auto* id : listenedParameterIds())
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.addParameterListener (id, this);

    syncMicrophoneBox();
    updateControlStates();
    startTimerHz (60);
    setSize (1080, 732);
}

ZoreVizuroProcessorEditor::~ZoreVizuroProcessorEditor()
{
    for (const auto* id : listenedParameterIds())
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.removeParameterListener (id, this);

    stopTimer();
    setLookAndFeel (nullptr);

    for (auto* child : designControls)
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setLookAndFeel (nullptr);
}

//==============================================================================
void ZoreVizuroProcessorEditor::selectMicrophone()
{
    const int id = micBox.getSelectedId();

    if (id <= 0)
        return;

    // A gesture around the change, as a host recording automation in touch
    // or latch mode needs.
    if (auto* mic = audioProcessor.apvts.getParameter ("mic"))
    {
        mic->beginChangeGesture();
        mic->setValueNotifyingHost (mic->convertTo0to1 ((float) (id - 1)));
        mic->endChangeGesture();
    }
}

void ZoreVizuroProcessorEditor::syncMicrophoneBox()
{
    const float raw = audioProcessor.apvts.getRawParameterValue ("mic")->load();
    const int index = juce::jlimit (0, micBox.getNumItems() - 1, (int) std::lround (std::isfinite (raw) ? raw : 0.0f));

    if (micBox.getSelectedId() != index + 1)
        micBox.setSelectedId (index + 1, juce::dontSendNotification);
}

void ZoreVizuroProcessorEditor::timerCallback()
{
    tick();
}

void ZoreVizuroProcessorEditor::parameterChanged (const juce::String&, float)
{
    // Any thread, the audio thread included: only raise the flag the next
    // tick consumes (posting a message from here would allocate and lock).
    controlStatesDirty = true;
}

void ZoreVizuroProcessorEditor::tick()
{
    advanceGlow();
    syncMicrophoneBox();
    refreshProfilePanel();

    if (statusMessageTicks > 0)
        --statusMessageTicks;

    assistantTick();

    // The controls' states depend on the view (whose handlers update them at
    // once), the listened switches (the flag), and limiteron and bypass.
    const float limiterOn = audioProcessor.apvts.getRawParameterValue ("limiteron")->load();
    const float bypass = audioProcessor.apvts.getRawParameterValue ("bypass")->load();

    if (controlStatesDirty.exchange (false) || limiterOn != lastLimiterOn || bypass != lastBypass)
    {
        lastLimiterOn = limiterOn;
        lastBypass = bypass;
        updateControlStates();
    }

    updateAssistantButtons();
    repaintWhatMoves();
}
