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

juce::StringArray choicesOf (const char* id)
{
    juce::StringArray items;

    if (const auto* spec = voxtram::findParameterSpec (id))
        for (int i = 0; i < spec->choices.size; ++i)
            items.add (spec->choices.items[i]);

    return items;
}
} // namespace
} // namespace voxtram

using namespace voxtram;

const std::array<const char*, 20> ZoreVizuroProcessorEditor::listenedParameterIds {
    "wildcardmode", "wildcardhybridfx", "eqon",        "dynamicson", "saturationon", "reverbon",   "widthon",
    "gateknobon",   "smackknobon",      "punchknobon", "loudknobon", "widthknobon",  "airknobon",  "smartknobon",
    "liveknobon",   "flavourknobon",    "beastknobon", "subknobon",  "detailknobon", "adaptivehit"
};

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

    for (const auto* id : listenedParameterIds)
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.addParameterListener (id, this);

    syncMicrophoneBox();
    updateControlStates();
    startTimerHz (60);
    setSize (1080, 732);
}

ZoreVizuroProcessorEditor::~ZoreVizuroProcessorEditor()
{
    for (const auto* id : listenedParameterIds)
        if (audioProcessor.apvts.getParameter (id) != nullptr)
            audioProcessor.apvts.removeParameterListener (id, this);

    stopTimer();
    setLookAndFeel (nullptr);

    for (auto* child : designControls)
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setLookAndFeel (nullptr);
}

//==============================================================================
void ZoreVizuroProcessorEditor::show (juce::Component& component)
{
    addAndMakeVisible (component);
    designControls.push_back (&component);
}

void ZoreVizuroProcessorEditor::setUp (const ControlRow& row)
{
    auto& control = row.control (*this);

    switch (row.kind)
    {
        case ControlKind::knob:
        case ControlKind::largeKnob:
            setUpKnob (dynamic_cast<juce::Slider&> (control), row.kind == ControlKind::largeKnob);
            break;
        case ControlKind::linear:
            setUpLinear (dynamic_cast<juce::Slider&> (control), row.decimals, row.text);
            break;
        case ControlKind::blend:
            setUpBlend (dynamic_cast<juce::Slider&> (control));
            break;
        case ControlKind::toggle:
            dynamic_cast<juce::Button&> (control).setButtonText (row.text);
            break;
        case ControlKind::textButton:
            setUpTextButton (dynamic_cast<juce::TextButton&> (control), row);
            break;
        case ControlKind::choice:
        {
            auto& box = dynamic_cast<juce::ComboBox&> (control);
            box.addItemList (choicesOf (row.parameterId), 1);
            styleMenu (box);
            break;
        }
        case ControlKind::header:
        case ControlKind::item:
            setUpLabel (dynamic_cast<juce::Label&> (control), row.text, row.kind == ControlKind::header);
            break;
        case ControlKind::notch:
            dynamic_cast<juce::Slider&> (control).setLookAndFeel (&knobLookAndFeel);
            break;
        case ControlKind::custom:
            break;
    }

    if (row.tooltip != nullptr)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
            client->setTooltip (row.tooltip);

    show (control);

    if (row.parameterId != nullptr)
        bind (control, row.parameterId);
}

void ZoreVizuroProcessorEditor::bind (juce::Component& control, const char* parameterId)
{
    auto& state = audioProcessor.apvts;
    jassert (state.getParameter (parameterId) != nullptr);

    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, parameterId, *slider));
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, parameterId, *button));
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        choiceAttachments.push_back (std::make_unique<ComboBoxAttachment> (state, parameterId, *box));
    else
        jassertfalse; // a kind of control no parameter can drive
}

void ZoreVizuroProcessorEditor::setUpKnob (juce::Slider& knob, bool large)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, large ? 78 : 56, large ? 24 : 20);
    knob.setColour (juce::Slider::textBoxTextColourId, palette::valueText);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setMouseDragSensitivity (large ? 210 : 180);
    knob.setNumDecimalPlacesToDisplay (0);
    knob.setScrollWheelEnabled (false);
    knob.setLookAndFeel (&knobLookAndFeel);
}

void ZoreVizuroProcessorEditor::setUpLinear (juce::Slider& slider, int decimals, const juce::String& unit)
{
    slider.setLookAndFeel (&knobLookAndFeel);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 22);
    slider.setNumDecimalPlacesToDisplay (decimals);
    slider.setTextValueSuffix (unit);
}

void ZoreVizuroProcessorEditor::setUpBlend (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 24);
    slider.setLookAndFeel (&knobLookAndFeel);
}

void ZoreVizuroProcessorEditor::styleMenu (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, palette::buttonFace);
    box.setColour (juce::ComboBox::textColourId, palette::lightText);
    box.setColour (juce::ComboBox::outlineColourId, palette::fieldOutline);
    box.setColour (juce::ComboBox::arrowColourId, palette::comboArrow);
}

void ZoreVizuroProcessorEditor::setUpLabel (juce::Label& label, const juce::String& text, bool header)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (voxtram::uiFont (header ? 13.8f : 13.0f, true));
    label.getProperties().set (UiLookAndFeel::ownFontProperty, true);
    label.setColour (juce::Label::textColourId, header ? palette::rowLabel : palette::lightText);
    label.setJustificationType (header ? juce::Justification::centredLeft : juce::Justification::centredRight);
}

void ZoreVizuroProcessorEditor::setUpTextButton (juce::TextButton& button, const ControlRow& row)
{
    button.setButtonText (row.text);
    button.setColour (juce::TextButton::buttonColourId, row.colours.face);
    button.setColour (juce::TextButton::buttonOnColourId, row.colours.on);
    button.setColour (juce::TextButton::textColourOffId, row.colours.textOff);
    button.setColour (juce::TextButton::textColourOnId, row.colours.textOn);
    button.setClickingTogglesState (row.toggling);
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
