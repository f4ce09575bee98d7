/*
 * Makes the editor's controls from the shared table, connects them to the processor, and keeps the
 * display in step from a 60 Hz tick. Clicks and menu choices call the processor or change a view
 * flag, and updateControlStates() then applies the view. Changes coming the other way are polled
 * in tick() or announced by parameterChanged(), which raises an atomic flag for the next tick to
 * consume. The controls must exist before any set-up step, because those steps look them up by
 * name.
 */
#include "ZoreVizuroProcessorEditor.h"

#include "EditorControls.h"
#include "EditorFonts.h"
#include "Palette.h"
#include "core/parameters/ParameterIds.h"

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
    // Runs before all other set-up: control<>() dereferences what it finds by name, so a control
    // not yet made would be a null access. The order matters too, as control (row) uses the row's
    // index into this vector.
    for (const auto& row : controlRows())
        controls.push_back (makeControl (row));

    setLookAndFeel (&uiLookAndFeel);
    setResizable (true, true);
    setResizeLimits (900, 620, 1680, 1140);

    // What the table leaves to the editor: the name field, the slot menu and
    // the microphone menu.
    setUpNameField();
    setUpSlotMenu();
    setUpMicrophoneMenu();

    for (const auto& row : controlRows())
        setUp (row);

    setUpActions();
    addAndMakeVisible (hitLane);

    // IDs the parameter tree does not know are skipped. The destructor makes the same test, so
    // additions and removals stay paired.
    for (const auto* id : listenedParameterIds())
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.addParameterListener (id, this);

    syncMicrophoneBox();
    updateControlStates();
    startTimerHz (60);
    // Kept last because setSize() calls resized() before it returns when the size changes, so
    // whatever the layout reaches has to be in place by now.
    setSize (1080, 732);
}

void ZoreVizuroProcessorEditor::setUpNameField()
{
    auto& field = control<juce::TextEditor> ("presetNameEditor");
    // With a single line and no new line on Return, the key fires onReturnKey, which
    // setUpSlotMenu() uses to confirm a name.
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    field.setScrollToShowCursor (false);
    field.setTextToShowWhenEmpty ("Preset name", palette::placeholderText);
    field.setJustification (juce::Justification::centredLeft);
    field.setIndents (8, 0);
    field.setFont (voxtram::uiFont (12.0f, false));
    field.setColour (juce::TextEditor::backgroundColourId, palette::field);
    field.setColour (juce::TextEditor::textColourId, palette::lightText);
    field.setColour (juce::TextEditor::outlineColourId, palette::fieldOutline);
    field.setColour (juce::TextEditor::focusedOutlineColourId, palette::orange);
}

void ZoreVizuroProcessorEditor::setUpSlotMenu()
{
    auto& slots = control<juce::ComboBox> ("profileSlotBox");
    auto& field = control<juce::TextEditor> ("presetNameEditor");

    juce::StringArray slotNames;
    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        slotNames.add (audioProcessor.getProfileName (slot));
    // IDs start at 1 because a combo box reports 0 for "nothing selected". Slot 0 therefore has ID
    // 1, and the ID is the slot plus one below as well.
    slots.addItemList (slotNames, 1);
    styleMenu (slots);

    // The slot last chosen, also in an editor opened again.
    const int slot = audioProcessor.getSelectedProfileSlot();
    slots.setSelectedId (slot + 1, juce::dontSendNotification);
    // Capturing the field by reference is sound because the editor owns both the field and this
    // menu in the same vector.
    slots.onChange = [this, &field]
    {
        audioProcessor.setSelectedProfileSlot (selectedSlot());
        // Passing false keeps onTextChange quiet, so showing a stored name does not count as
        // typing. Clearing the flag then stops the next focus loss from renaming the newly chosen
        // slot.
        field.setText (audioProcessor.getProfileName (selectedSlot()), false);
        nameBeingEdited = false;
    };

    field.setText (audioProcessor.getProfileName (slot), false);
    field.onTextChange = [this]
    {
        nameBeingEdited = true;
    };
    // Return or leaving the field confirms what was typed (once); nothing
    // typed, nothing renamed. RENAME always renames.
    field.onReturnKey = [this]
    {
        if (nameBeingEdited)
            renameSelectedSlot();
    };
    field.onFocusLost = [this]
    {
        if (nameBeingEdited)
            renameSelectedSlot();
    };
}

void ZoreVizuroProcessorEditor::setUpMicrophoneMenu()
{
    auto& menu = control<juce::ComboBox> ("micBox");
    const auto microphones = choicesOf (ids::mic);
    styleMenu (menu);

    // The menu's order, then any microphone the order does not name.
    for (const int index : microphoneMenuOrder)
        if (index < microphones.size())
            menu.addItem (microphones[index], index + 1);

    // A negative index means the ID has not been added yet. The order names indices 0 to 14, so a
    // sixteenth microphone, index 15, would be appended here with ID 16 instead of being
    // unreachable.
    for (int index = 0; index < microphones.size(); ++index)
        if (menu.indexOfItemId (index + 1) < 0)
            menu.addItem (microphones[index], index + 1);

    menu.onChange = [this]
    {
        selectMicrophone();
    };
}

void ZoreVizuroProcessorEditor::setUpActions()
{
    // Assigning onClick replaces any handler the button already had, so each button has a single
    // action.
    const auto onClick = [this] (const char* name, std::function<void()> action)
    {
        control<juce::Button> (name).onClick = std::move (action);
    };

    onClick ("learnKickButton",
             [this]
             {
        // The argument is the hit class: 1 for kick, 2 for snare and 3 for hi-hat, the same range
        // getHitFlash() accepts.
        audioProcessor.startLearning (1);
    });
    onClick ("learnSnareButton",
             [this]
             {
        audioProcessor.startLearning (2);
    });
    onClick ("learnHiHatButton",
             [this]
             {
        audioProcessor.startLearning (3);
    });
    onClick ("clearLearnButton",
             [this]
             {
        audioProcessor.clearLearnedHits();
    });
    onClick ("calibrateButton",
             [this]
             {
        audioProcessor.startCalibration();
    });
    onClick ("analyzeButton",
             [this]
             {
        audioProcessor.startAnalysis();
    });
    onClick ("helpButton",
             [this]
             {
        // A toggling button flips its state before onClick runs, so this reads the new state. The
        // panel is painted by the editor and is not a child component, hence the repaint.
        helpShown = control<juce::Button> ("helpButton").getToggleState();
        repaint();
    });
    onClick ("defaultButton",
             [this]
             {
        audioProcessor.resetAllParametersToDefaults();
    });
    onClick ("factoryPresetButton",
             [this]
             {
        audioProcessor.applyFactoryPreset();
        setStatusMessage ("Loaded factory preset: Veduver Uzuvo");
    });
    onClick ("saveButton",
             [this]
             {
        saveSelectedSlot();
    });
    onClick ("loadButton",
             [this]
             {
        loadSelectedSlot();
    });
    onClick ("renameButton",
             [this]
             {
        renameSelectedSlot();
    });

    onClick ("showAdvancedButton",
             [this]
             {
        // The view changes only after the click handler has returned. The editor may be deleted
        // before the message runs, in which case the SafePointer has become null and nothing
        // happens. The toggle is read at that later moment, so the latest state wins, and the view
        // opens with no page.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<ZoreVizuroProcessorEditor> (this)]
            {
            if (safe != nullptr)
                safe->showView (safe->control<juce::Button> ("showAdvancedButton").getToggleState(), EditorPage::None);
        });
    });

    for (const auto& row : controlRows())
    {
        if (row.opens == EditorPage::None)
            continue;

        control<juce::Button> (row.name).onClick = [this, page = row.opens]
        {
            // Clicking the button of the open page closes it, while clicking another page's button
            // switches straight to that page.
            currentPage = currentPage == page ? EditorPage::None : page;
            updateControlStates();
        };
    }

    auto& info = control<juce::Button> ("infoButton");
    auto& updates = control<juce::Button> ("updatesButton");

    // INFO and UPDATES share one overlay, so using INFO always leaves the changelog. The other
    // button is set without notification, which keeps the two handlers from triggering each other.
    info.onClick = [this, &info, &updates]
    {
        infoShown = info.getToggleState();
        updatesShown = false;
        updates.setToggleState (false, juce::dontSendNotification);
        updateControlStates();
    };

    updates.onClick = [this, &info, &updates]
    {
        updatesShown = updates.getToggleState();

        // Turning UPDATES on opens the overlay with it. Turning it off closes the whole overlay
        // and does not fall back to the control guide.
        if (updatesShown)
        {
            infoShown = true;
            info.setToggleState (true, juce::dontSendNotification);
        }
        else if (infoShown)
        {
            infoShown = false;
            info.setToggleState (false, juce::dontSendNotification);
        }

        updateControlStates();
        repaint();
    };
}

ZoreVizuroProcessorEditor::~ZoreVizuroProcessorEditor()
{
    // Listeners go first, so that no parameter change on another thread can call into an editor
    // that is being torn down.
    for (const auto* id : listenedParameterIds())
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.removeParameterListener (id, this);

    stopTimer();
    // A look-and-feel must not be destroyed while a component still uses it. Clearing the editor's
    // own does not clear one set directly on a slider, so the loop below does that separately.
    setLookAndFeel (nullptr);

    for (auto& child : controls)
        if (auto* slider = dynamic_cast<juce::Slider*> (child.get()))
            slider->setLookAndFeel (nullptr);
}

//==============================================================================
void ZoreVizuroProcessorEditor::selectMicrophone()
{
    const int id = control<juce::ComboBox> ("micBox").getSelectedId();

    // ID 0 means no selection and would turn into choice index -1.
    if (id <= 0)
        return;

    // A gesture around the change, as a host recording automation in touch
    // or latch mode needs.
    if (auto* mic = audioProcessor.apvts.getParameter (ids::mic))
    {
        mic->beginChangeGesture();
        // The host works with normalised values, so ID 5 becomes index 4 and then its position
        // between 0 and 1 in the parameter's range.
        mic->setValueNotifyingHost (mic->convertTo0to1 ((float) (id - 1)));
        mic->endChangeGesture();
    }
}

// Called on each tick, so automation and recalled states reach the menu without a listener. The
// raw value is rounded and limited to the items present: 2.6 becomes index 3, hence ID 4, and a
// non-finite value counts as 0.
void ZoreVizuroProcessorEditor::syncMicrophoneBox()
{
    auto& menu = control<juce::ComboBox> ("micBox");
    const float raw = audioProcessor.apvts.getRawParameterValue (ids::mic)->load();
    const int index = juce::jlimit (0, menu.getNumItems() - 1, (int) std::lround (std::isfinite (raw) ? raw : 0.0f));

    // No notification, or onChange would send the host's own change back to it as a gesture by the
    // user.
    if (menu.getSelectedId() != index + 1)
        menu.setSelectedId (index + 1, juce::dontSendNotification);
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

    // Stops at zero. The default life of 140 ticks lasts about 2.3 seconds at 60 Hz.
    if (statusMessageTicks > 0)
        --statusMessageTicks;

    assistantTick();

    // The controls' states depend on the view (whose handlers update them at
    // once), the listened switches (the flag), and bypass.
    const float bypass = audioProcessor.apvts.getRawParameterValue (ids::bypass)->load();

    // exchange() reads and clears the flag in one step, so a change arriving during the update
    // raises it again for the next tick. It stands left of the || so that it runs even when bypass
    // has changed as well. lastBypass starts at -1, which no real bypass value matches.
    if (controlStatesDirty.exchange (false) || bypass != lastBypass)
    {
        lastBypass = bypass;
        updateControlStates();
    }

    updateAssistantButtons();
    repaintWhatMoves();

    // The lane gives way to the calibration panel where that covers it.
    const bool panelOverLane =
        advancedShown && (helpShown || audioProcessor.calibrating.load() || (assistantsWaiting & waitingCalibrate) != 0);
    // Only the advanced view has the conflict: its panel spans y 212 to 306 and x 34 to 380,
    // crossing the lane at y 246 to 296 from x 300. In the simple view the panel starts at y 662,
    // well below the lane.
    hitLane.setVisible (mainViewShown() && ! panelOverLane);

    if (hitLane.isVisible())
        hitLane.update();
}
