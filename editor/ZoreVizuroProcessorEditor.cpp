#include "ZoreVizuroProcessorEditor.h"

#include "EditorFonts.h"
#include "Palette.h"

#include <cmath>

namespace voxtram
{
namespace
{
const char* const widthTooltip =
    "Stereo width for this reverb tail only (0% = mono tail, 100% = widest). Independent from the main WIDTH control.";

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

// A text button's face and text, off and on.
struct ButtonColours
{
    juce::Colour face, on, textOff, textOn;
};
} // namespace
} // namespace voxtram

using namespace voxtram;

struct ZoreVizuroProcessorEditor::ToggleRow
{
    juce::ToggleButton ZoreVizuroProcessorEditor::*button;
    const char* caption;
    const char* parameterId;
    const char* tooltip;
};

struct ZoreVizuroProcessorEditor::TextButtonRow
{
    juce::TextButton ZoreVizuroProcessorEditor::*button;
    const char* caption;
    ButtonColours colours;
    bool toggling;
    const char* tooltip;
};

const std::array<const char*, 20> ZoreVizuroProcessorEditor::listenedParameterIds {
    "wildcardmode", "wildcardhybridfx", "eqon",        "dynamicson", "saturationon", "reverbon",   "widthon",
    "gateknobon",   "smackknobon",      "punchknobon", "loudknobon", "widthknobon",  "airknobon",  "smartknobon",
    "liveknobon",   "flavourknobon",    "beastknobon", "subknobon",  "detailknobon", "adaptivehit"
};

const std::array<ZoreVizuroProcessorEditor::ToggleRow, 27>& ZoreVizuroProcessorEditor::toggleRows()
{
    using E = ZoreVizuroProcessorEditor;
    static const std::array<ToggleRow, 27> rows { {
        { &E::bypassButton, "BYPASS", "bypass", nullptr },
        { &E::voiceModeButton, "VOICE MODE", "voicemode", nullptr },
        { &E::wildcardButton, "WILDCARD", "wildcardmode",
          "Hard bypass for advanced color modules to keep a strict clean chain." },
        { &E::wildcardHybridButton, "WILDCARD HYBRID FX", "wildcardhybridfx",
          "When enabled, other modules can still run while Wildcard is ON." },
        { &E::cuppedButton, "CUPPED MIC", "cupped", "On when you cup the mic: less mud, more top end." },
        { &E::popFilterButton, "POP FILTER", "popfilter",
          "Enable when your microphone is used behind a pop filter. Restores clarity and a little air." },
        { &E::learnPercussionButton, "LEARN PERCUSSION", "adaptivehit",
          "Adaptive percussion detection (kick, snare, hi-hat, inward K). Turn on to morph macros toward each hit; use KICK / "
          "SNARE / HI-HAT to capture personal profiles." },
        { &E::autoGainButton, "AUTO GAIN", "autogain", "Keeps overall output level stable when tone controls change." },
        { &E::eqModuleButton, "EQ", "eqon", nullptr },
        { &E::dynModuleButton, "DYN", "dynamicson", nullptr },
        { &E::satModuleButton, "SAT", "saturationon", nullptr },
        { &E::revModuleButton, "REV", "reverbon", nullptr },
        { &E::widthModuleButton, "WIDTH", "widthon", nullptr },
        { &E::limModuleButton, "LIM", "limiteron", nullptr },
        { &E::linearPhaseButton, "LINEAR PHASE", "lineareq", "Studio mode: linear-phase FIR EQ (higher latency)." },
        { &E::gateKnobOnButton, "ON", "gateknobon", "Enable/disable Gate knob processing." },
        { &E::smackKnobOnButton, "ON", "smackknobon", "Enable/disable Smack knob processing." },
        { &E::punchKnobOnButton, "ON", "punchknobon", "Enable/disable transient shaper (Attack / Sustain sliders below)." },
        { &E::loudKnobOnButton, "ON", "loudknobon", "Enable/disable Loud knob processing." },
        { &E::widthKnobOnButton, "ON", "widthknobon", "Enable/disable Width knob processing." },
        { &E::airKnobOnButton, "ON", "airknobon", "Enable/disable Air knob processing." },
        { &E::smartKnobOnButton, "ON", "smartknobon", "Enable/disable Smart knob processing." },
        { &E::liveKnobOnButton, "ON", "liveknobon", "Enable/disable Live reverb amount knob." },
        { &E::flavourKnobOnButton, "ON", "flavourknobon", "Enable/disable Flavour reverb amount knob." },
        { &E::beastKnobOnButton, "ON", "beastknobon", "Enable/disable Beast knob processing." },
        { &E::subKnobOnButton, "ON", "subknobon", "Enable/disable Sub knob processing." },
        { &E::detailKnobOnButton, "ON", "detailknobon", "Enable/disable Detail knob processing." },
    } };
    return rows;
}

const std::array<ZoreVizuroProcessorEditor::TextButtonRow, 20>& ZoreVizuroProcessorEditor::textButtonRows()
{
    using E = ZoreVizuroProcessorEditor;
    using namespace voxtram::palette;
    const ButtonColours standard { buttonFace, orange, lightText, ink }, calibrate { buttonFace, orange, orange, ink },
        amberText { buttonFace, orange, amber, ink }, help { helpButtonFace, orange, lightText, ink },
        cyanText { buttonFace, cyan, cyan, ink }, amberOn { buttonFace, amber, lightText, ink },
        cyanOn { buttonFace, cyan, lightText, ink };
    static const std::array<TextButtonRow, 20> rows { {
        { &E::showAdvancedButton, "SHOW ADVANCED", standard, true, nullptr },
        { &E::engineTabButton, "ENGINE", standard, true, nullptr },
        { &E::outputTabButton, "OUTPUT", standard, true, nullptr },
        { &E::controlTabButton, "CONTROL", standard, true, nullptr },
        { &E::eqTabButton, "EQ", standard, true, nullptr },
        { &E::reverbTabButton, "REVERB", standard, true, nullptr },
        { &E::calibrateButton, "CALIBRATE", calibrate, false, nullptr },
        { &E::analyzeButton, "ANALYZE", amberText, false,
          "Measures 5 seconds of incoming audio (RMS + peak), then sets limiter ceiling, transient Attack/Sustain, and Output "
          "Target for YouTube -14 LUFS." },
        { &E::helpButton, "i", help, true, nullptr },
        { &E::learnKickButton, "LEARN KICK", standard, false, "Record your own kick profile for Adaptive Hit." },
        { &E::learnSnareButton, "LEARN SNARE", standard, false, "Record your own snare profile for Adaptive Hit." },
        { &E::learnHiHatButton, "LEARN HI-HAT", standard, false, "Record your own hi-hat profile for Adaptive Hit." },
        { &E::clearLearnButton, "CLEAR", standard, false, "Clear all learned Adaptive Hit profiles." },
        { &E::defaultButton, "DEFAULT", cyanText, false, nullptr },
        { &E::factoryPresetButton, "VEDUVER UZUVO", amberText, false, nullptr },
        { &E::saveButton, "SAVE", standard, false, nullptr },
        { &E::loadButton, "LOAD", standard, false, nullptr },
        { &E::renameButton, "RENAME", amberOn, false, nullptr },
        { &E::infoButton, "INFO", standard, true, nullptr },
        { &E::updatesButton, "UPDATES", cyanOn, true, nullptr },
    } };
    return rows;
}

ZoreVizuroProcessorEditor::ZoreVizuroProcessorEditor (ZoreVizuroProcessor& p) : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    sliderAttachments.reserve (42);
    designControls.reserve (128);

    setLookAndFeel (&uiLookAndFeel);
    setResizable (true, true);
    setResizeLimits (900, 620, 1680, 1140);

    for (auto [knob, id] : { std::pair { &gateKnob, "gate" }, { &smackKnob, "smack" }, { &loudKnob, "loudness" },
                             { &widthKnob, "width" }, { &airKnob, "air" } })
        setUpKnob (*knob, id, false);

    airKnob.setTooltip ("High shelf brightness plus a level-aware harmonic exciter on very highs (~9.8 kHz+); quiets down "
                        "when there is little real HF signal so hiss does not get exaggerated.");

    for (auto [knob, id] : { std::pair { &smartKnob, "smart" }, { &liveKnob, "live" }, { &flavourKnob, "flavour" } })
        setUpKnob (*knob, id, false);

    setUpLinear (adaptMixSlider, 0.0, 1.0, 0.001, 2, {});
    attach (adaptMixSlider, "adaptmix");

    setUpLinear (inputGainSlider, -18.0, 18.0, 0.01, 1, " dB");
    attach (inputGainSlider, "inputgain");

    for (auto [slider, id] : { std::pair { &eqLowSlider, "eqlow" }, { &eqMidSlider, "eqmid" }, { &eqHighSlider, "eqhigh" } })
    {
        setUpLinear (*slider, -12.0, 12.0, 0.01, 1, " dB");
        attach (*slider, id);
    }

    setUpDetail (liveDecaySlider, 0.3, 8.0, 0.01);
    setUpDetail (liveDampingSlider, 1200.0, 18000.0, 1.0);
    setUpDetail (liveLowCutSlider, 20.0, 600.0, 1.0);
    setUpDetail (liveAmountSlider, 0.0, 1.0, 0.001);
    setUpDetail (liveWidthSlider, 0.0, 1.0, 0.001);
    setUpDetail (flavourDecaySlider, 0.3, 8.0, 0.01);
    setUpDetail (flavourDampingSlider, 1200.0, 18000.0, 1.0);
    setUpDetail (flavourLowCutSlider, 20.0, 600.0, 1.0);
    setUpDetail (flavourAmountSlider, 0.0, 1.0, 0.001);
    setUpDetail (flavourWidthSlider, 0.0, 1.0, 0.001);
    setUpDetail (liveDuckSlider, 0.0, 1.0, 0.001);
    setUpDetail (flavourDuckSlider, 0.0, 1.0, 0.001);
    liveWidthSlider.setTooltip (widthTooltip);
    flavourWidthSlider.setTooltip (widthTooltip);

    attach (liveDecaySlider, "revlivedecay");
    attach (liveDampingSlider, "revlivedamping");
    attach (liveLowCutSlider, "revlivelowcut");
    attach (liveWidthSlider, "revlivewidth");
    attach (liveAmountSlider, "live");
    attach (flavourDecaySlider, "revflavourdecay");
    attach (flavourDampingSlider, "revflavourdamping");
    attach (flavourLowCutSlider, "revflavourlowcut");
    attach (flavourWidthSlider, "revflavourwidth");
    attach (flavourAmountSlider, "flavour");
    attach (liveDuckSlider, "revducklive");
    attach (flavourDuckSlider, "revduckflavour");

    setUpLinear (outputGainSlider, -24.0, 12.0, 0.01, 1, {});
    attach (outputGainSlider, "outputgain");
    setUpLinear (ceilingSlider, -6.0, 0.0, 0.01, 1, {});
    attach (ceilingSlider, "limiterceiling");

    for (auto [knob, id] : { std::pair { &beastKnob, "beast" }, { &subKnob, "sub" }, { &detailKnob, "detail" } })
        setUpKnob (*knob, id, true);

    setUpToggles (0, 6); // BYPASS .. LEARN PERCUSSION

    setUpTextButtons (9, 12, false); // the learn buttons, shown once their handlers are set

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

    for (auto* button : { &learnKickButton, &learnSnareButton, &learnHiHatButton, &clearLearnButton })
        show (*button);

    setUpToggles (7, 14); // AUTO GAIN, the module switches, LINEAR PHASE

    setUpHeader (pathHeaderLabel, "PATH");
    for (auto [label, text] : { std::pair { &pathLabels[0], "ANTI-POP" },
                                { &pathLabels[1], "MAKEUP" },
                                { &pathLabels[2], "SUB HARM" },
                                { &pathLabels[3], "ADAPT" } })
        setUpItem (*label, text);

    setUpBlend (antiPopSlider, "antipoppct",
                "Anti-pop high-pass (~35 Hz) blend toward dry. Lower = retain more low-end transients.");
    setUpBlend (makeupSlider, "makeuppct",
                "Scales dynamics body + loudness makeup gain toward unity. Tame macro loudness boosts.");
    setUpBlend (subHarmSlider, "subharmpct", "Harmonic enhancement under the SUB macro: 100% follows Sub knob harmonic amount.");
    setUpBlend (adaptMixPathSlider, "adaptmix",
                "Adaptive Hit modulation depth (duplicate of ENGINE). Only active when Adaptive Hit is on.");

    setUpHeader (transientHeaderLabel, "TRANSIENT SHAPER (~160 Hz)");
    setUpItem (transientLabels[0], "ATTACK");
    setUpItem (transientLabels[1], "SUSTAIN");
    setUpBlend (transientAttackSlider, "transientattack",
                "Boosts low-band attack energy in the first ~20 ms (follower release). Up to +15 dB at 100%.");
    setUpBlend (transientSustainSlider, "transientsustain",
                "Controls perceived decay length after the transient: lower = shorter, drier tail (combine with high Attack "
                "for a very tight slap); higher = longer body.");

    setUpChoice (speakerBox, "speaker");
    speakerBox.setTooltip ("Headphone/monitor simulator: softly darkens treble.");
    setUpChoice (outputPadBox, "output");
    outputPadBox.setTooltip ("Fixed output pad before OUTPUT GAIN slider (streaming / headphone headroom).");

    setUpBlend (eqAmountSlider, "eqpct",
                "EQ path blend (percentage). Maps how much shaping from the EQ chain is applied; 100% = full.");
    setUpBlend (dynAmountSlider, "dynpct", "Multiband dynamics + tone compressor blend. 100% = full processed.");
    setUpBlend (satAmountSlider, "satpct", "Beast saturation blend (when Beast mode is active).");
    setUpBlend (revAmountSlider, "revpct", "Reverb wet blend (both Live and Flavour busses scale with this).");
    setUpBlend (widthAmountSlider, "widpct", "Stereo width processing blend.");
    setUpBlend (
        limAmountSlider, "limpct",
        "Limiter stage blend when LIMITER is on (dry vs clipped). Ignored when limiter is off (safety clip still applies).");

    setUpHeader (chainHeaderLabel, "CHAIN BLEND (%)");
    for (size_t i = 0; i < chainLabels.size(); ++i)
        setUpItem (chainLabels[i], std::array { "EQ", "DYN", "SAT", "REV", "WIDTH", "LIM" }[i]);

    setUpToggles (15, 26); // the knob switches

    setUpTextButtons (6, 8);   // CALIBRATE, ANALYZE, i
    setUpTextButtons (13, 16); // DEFAULT, factory preset, SAVE, LOAD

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
    show (presetNameEditor);

    setUpTextButtons (17, 17); // RENAME
    renameButton.onClick = [this] { renameSelectedSlot(); };

    juce::StringArray slotNames;
    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        slotNames.add (audioProcessor.getProfileName (slot));
    setUpChoice (profileSlotBox, slotNames);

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

    setUpTextButtons (0, 5);   // SHOW ADVANCED and the page tabs
    setUpTextButtons (18, 19); // INFO, UPDATES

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

    setUpChoice (lookaheadBox, "lookahead");
    setUpChoice (responseProfileBox, "responseprofile");
    setUpChoice (outputTargetBox, "outputtarget");
    setUpChoice (mixModeBox, "mixmode");
    setUpChoice (venueBox, "venue");

    {
        const auto microphones = choicesOf ("mic");
        micBox.setColour (juce::ComboBox::backgroundColourId, palette::buttonFace);
        micBox.setColour (juce::ComboBox::textColourId, palette::lightText);
        micBox.setColour (juce::ComboBox::outlineColourId, palette::fieldOutline);
        micBox.setColour (juce::ComboBox::arrowColourId, palette::comboArrow);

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
        show (micBox);
    }

    const char* notchIds[] = { "fbfreq1", "fbfreq2", "fbfreq3" };
    FeedbackNotchSlider* notches[] = { &notchSlider1, &notchSlider2, &notchSlider3 };

    for (size_t i = 0; i < 3; ++i)
    {
        notches[i]->setLookAndFeel (&knobLookAndFeel);
        show (*notches[i]);
        notchAttachments[i] = std::make_unique<SliderAttachment> (audioProcessor.apvts, notchIds[i], *notches[i]);
    }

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

void ZoreVizuroProcessorEditor::attach (juce::Slider& slider, const char* parameterId)
{
    sliderAttachments.push_back (std::make_unique<SliderAttachment> (audioProcessor.apvts, parameterId, slider));
}

void ZoreVizuroProcessorEditor::setUpKnob (PercentSlider& knob, const char* parameterId, bool large)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (0.0, 1.0, 0.0);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, large ? 78 : 56, large ? 24 : 20);
    knob.setColour (juce::Slider::textBoxTextColourId, palette::valueText);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setMouseDragSensitivity (large ? 210 : 180);
    knob.setNumDecimalPlacesToDisplay (0);
    knob.setScrollWheelEnabled (false);
    knob.setLookAndFeel (&knobLookAndFeel);
    show (knob);

    attach (knob, parameterId);
}

void ZoreVizuroProcessorEditor::setUpLinear (juce::Slider& slider, double low, double high, double interval, int decimals,
                                             const juce::String& suffix)
{
    slider.setLookAndFeel (&knobLookAndFeel);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 22);
    slider.setRange (low, high, interval);
    slider.setNumDecimalPlacesToDisplay (decimals);
    slider.setTextValueSuffix (suffix);
    show (slider);
}

void ZoreVizuroProcessorEditor::setUpDetail (juce::Slider& slider, double low, double high, double interval)
{
    setUpLinear (slider, low, high, interval, 0, {});
}

void ZoreVizuroProcessorEditor::setUpBlend (PercentSlider& slider, const char* parameterId, const char* tooltip)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 24);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setDoubleClickReturnValue (true, 1.0);
    slider.setTooltip (tooltip);
    slider.setLookAndFeel (&knobLookAndFeel);
    show (slider);
    attach (slider, parameterId);
}

void ZoreVizuroProcessorEditor::setUpChoice (juce::ComboBox& box, const juce::StringArray& items, int firstId)
{
    box.addItemList (items, firstId);
    box.setColour (juce::ComboBox::backgroundColourId, palette::buttonFace);
    box.setColour (juce::ComboBox::textColourId, palette::lightText);
    box.setColour (juce::ComboBox::outlineColourId, palette::fieldOutline);
    box.setColour (juce::ComboBox::arrowColourId, palette::comboArrow);
    show (box);
}

void ZoreVizuroProcessorEditor::setUpChoice (juce::ComboBox& box, const char* parameterId)
{
    static const std::pair<juce::ComboBox ZoreVizuroProcessorEditor::*, const char*> order[] = {
        { &ZoreVizuroProcessorEditor::speakerBox, "speaker" },
        { &ZoreVizuroProcessorEditor::outputPadBox, "output" },
        { &ZoreVizuroProcessorEditor::lookaheadBox, "lookahead" },
        { &ZoreVizuroProcessorEditor::responseProfileBox, "responseprofile" },
        { &ZoreVizuroProcessorEditor::outputTargetBox, "outputtarget" },
        { &ZoreVizuroProcessorEditor::mixModeBox, "mixmode" },
        { &ZoreVizuroProcessorEditor::venueBox, "venue" },
    };

    setUpChoice (box, choicesOf (parameterId));

    for (size_t i = 0; i < std::size (order); ++i)
        if (&(this->*order[i].first) == &box)
            comboBoxAttachments[i] = std::make_unique<ComboBoxAttachment> (audioProcessor.apvts, parameterId, box);
}

void ZoreVizuroProcessorEditor::setUpHeader (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (voxtram::uiFont (13.8f, true));
    label.getProperties().set (UiLookAndFeel::ownFontProperty, true);
    label.setColour (juce::Label::textColourId, palette::rowLabel);
    label.setJustificationType (juce::Justification::centredLeft);
    show (label);
}

void ZoreVizuroProcessorEditor::setUpItem (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (voxtram::uiFont (13.0f, true));
    label.getProperties().set (UiLookAndFeel::ownFontProperty, true);
    label.setColour (juce::Label::textColourId, palette::lightText);
    label.setJustificationType (juce::Justification::centredRight);
    show (label);
}

void ZoreVizuroProcessorEditor::setUpToggles (int first, int last)
{
    const auto& rows = toggleRows();
    const bool switches = first >= 15;

    for (int i = first; i <= last; ++i)
    {
        const auto& row = rows[(size_t) i];
        auto& button = this->*row.button;
        button.setButtonText (row.caption);

        if (row.tooltip != nullptr)
            button.setTooltip (row.tooltip);

        show (button);

        if (! switches)
            buttonAttachments[(size_t) i] = std::make_unique<ButtonAttachment> (audioProcessor.apvts, row.parameterId, button);
    }

    // The knob switches are all made first, then all bound.
    if (switches)
        for (int i = first; i <= last; ++i)
            buttonAttachments[(size_t) i] = std::make_unique<ButtonAttachment> (audioProcessor.apvts, rows[(size_t) i].parameterId,
                                                                                this->*rows[(size_t) i].button);
}

void ZoreVizuroProcessorEditor::setUpTextButtons (int first, int last, bool showNow)
{
    for (int i = first; i <= last; ++i)
    {
        const auto& row = textButtonRows()[(size_t) i];
        auto& button = this->*row.button;
        button.setButtonText (row.caption);
        button.setColour (juce::TextButton::buttonColourId, row.colours.face);
        button.setColour (juce::TextButton::buttonOnColourId, row.colours.on);
        button.setColour (juce::TextButton::textColourOffId, row.colours.textOff);
        button.setColour (juce::TextButton::textColourOnId, row.colours.textOn);
        button.setClickingTogglesState (row.toggling);

        if (row.tooltip != nullptr)
            button.setTooltip (row.tooltip);

        if (showNow)
            show (button);
    }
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
