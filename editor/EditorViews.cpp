// Which controls show in which view and page, and how each follows the
// switches it depends on.

#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"


namespace voxtram
{
namespace
{
void setAlpha (juce::Component& c, float alpha)
{
    if (juce::roundToInt (c.getAlpha() * 255.0f) != juce::roundToInt (alpha * 255.0f))
        c.setAlpha (alpha);
}

void setShown (juce::Component& c, bool shown)
{
    if (c.isVisible() != shown)
        c.setVisible (shown);
}

void setEnabledWithAlpha (juce::Component& c, bool enabled, bool shown)
{
    c.setEnabled (enabled);
    setAlpha (c, shown ? (enabled ? 1.0f : 0.38f) : 0.0f);
}

void setEnabledAndShownAlpha (juce::Component& c, bool shown)
{
    c.setEnabled (true);
    setAlpha (c, shown ? 1.0f : 0.0f);
}

void setKnobState (juce::Slider& knob, bool enabled, bool shown)
{
    if (! shown)
    {
        knob.setEnabled (false);
        setAlpha (knob, 0.0f);
        return;
    }

    setAlpha (knob, 1.0f);
    knob.setEnabled (enabled);
    const auto text = enabled ? palette::valueText : palette::disabledText;

    if (knob.findColour (juce::Slider::textBoxTextColourId) != text)
        knob.setColour (juce::Slider::textBoxTextColourId, text);
}

void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}
} // namespace
} // namespace voxtram

using namespace voxtram;

void ZoreVizuroProcessorEditor::showView (bool advanced, EditorPage page)
{
    advancedShown = advanced;
    currentPage = advanced ? page : EditorPage::None;
    showAdvancedButton.setToggleState (advanced, juce::dontSendNotification);
    updateControlStates();
}

void ZoreVizuroProcessorEditor::showOverlay (bool info, bool changelog)
{
    updatesShown = info && changelog;
    infoShown = info;
    infoButton.setToggleState (infoShown, juce::dontSendNotification);
    updatesButton.setToggleState (updatesShown, juce::dontSendNotification);
    updateControlStates();
}

void ZoreVizuroProcessorEditor::showCalibrationPanel (bool shown)
{
    helpShown = shown;
    helpButton.setToggleState (shown, juce::dontSendNotification);
    repaint();
}

void ZoreVizuroProcessorEditor::updateControlStates()
{
    const auto on = [this] (const char* id)
    {
        return audioProcessor.apvts.getRawParameterValue (id)->load() > 0.5f;
    };

    const bool advancedMode = advancedShown && ! infoShown;
    const bool pageOpen = advancedMode && currentPage != EditorPage::None;
    const bool mainVisible = ! infoShown && ! pageOpen;
    const bool enginePage = advancedMode && currentPage == EditorPage::Engine;
    const bool outputPage = advancedMode && currentPage == EditorPage::Output;
    const bool eqPage = advancedMode && currentPage == EditorPage::Eq;
    const bool controlPage = advancedMode && currentPage == EditorPage::Control;
    const bool modulesEnabled = ! (on ("wildcardmode") && ! on ("wildcardhybridfx"));
    const bool eqActive = modulesEnabled && on ("eqon");
    const bool dynActive = modulesEnabled && on ("dynamicson");
    const bool satActive = modulesEnabled && on ("saturationon");
    const bool revActive = modulesEnabled && on ("reverbon");
    const bool widthActive = modulesEnabled && on ("widthon");
    const bool limActive = modulesEnabled && on ("limiteron");
    const bool punchActive = modulesEnabled && on ("punchknobon");
    const bool adaptActive = modulesEnabled && on ("adaptivehit");
    const bool bypassed = on ("bypass");

    // Visibility.
    for (const auto& row : controlRows())
    {
        if (! row.isMacro())
            continue;

        auto& onSwitch = rowFor (row.switchId, ControlKind::toggle).control (*this);
        const bool knobShown = row.simpleSlot >= 0 ? mainVisible : advancedMode && ! pageOpen;
        setShown (row.control (*this), knobShown);
        setShown (onSwitch, mainVisible && knobShown);
        setEnabledAndShownAlpha (onSwitch, mainVisible && knobShown);
    }

    setShown (showAdvancedButton, true);
    setShown (updatesButton, true);

    for (auto* tab : { &engineTabButton, &outputTabButton, &eqTabButton, &reverbTabButton, &controlTabButton })
        setShown (*tab, advancedMode);

    for (auto* c : { &calibrateButton, &helpButton, &defaultButton, &factoryPresetButton })
        setShown (*c, mainVisible);

    updatePageVisibility();

    // Enablement of the advanced controls (hidden otherwise, so left as they are).
    if (advancedMode)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &satModuleButton, &widthModuleButton, &learnPercussionButton,
                                                                 &cuppedButton, &popFilterButton })
            setEnabledWithAlpha (*c, modulesEnabled, controlPage);

        // Learning waits for the signal: a request made while bypassed would
        // start whenever bypass goes off.
        for (auto* c : std::initializer_list<juce::Component*> { &learnKickButton, &learnSnareButton, &learnHiHatButton,
                                                                 &clearLearnButton })
            setEnabledWithAlpha (*c, modulesEnabled && ! bypassed, controlPage);

        for (auto* c : std::initializer_list<juce::Component*> { &adaptMixSlider, &notchSlider1, &notchSlider2, &notchSlider3 })
            setEnabledWithAlpha (*c, modulesEnabled, enginePage);

        setEnabledAndShownAlpha (wildcardHybridButton, controlPage);
        setEnabledWithAlpha (inputGainSlider, modulesEnabled, outputPage);
        setEnabledWithAlpha (autoGainButton, modulesEnabled, outputPage);

        const std::pair<juce::Slider*, bool> chain[] = { { &eqAmountSlider, eqActive },       { &dynAmountSlider, dynActive },
                                                         { &satAmountSlider, satActive },     { &revAmountSlider, revActive },
                                                         { &widthAmountSlider, widthActive }, { &limAmountSlider, limActive } };
        for (const auto& [slider, active] : chain)
            setEnabledWithAlpha (*slider, active, controlPage);

        setEnabledWithAlpha (chainHeaderLabel, modulesEnabled, controlPage);
        for (auto& label : chainLabels)
            setEnabledWithAlpha (label, modulesEnabled, controlPage);

        for (auto* c : std::initializer_list<juce::Component*> { &transientHeaderLabel, &transientLabels[0], &transientLabels[1],
                                                                 &pathHeaderLabel, &pathLabels[0], &pathLabels[1], &pathLabels[2],
                                                                 &pathLabels[3], &makeupSlider })
            setEnabledAndShownAlpha (*c, controlPage);

        setEnabledWithAlpha (transientAttackSlider, punchActive, controlPage);
        setEnabledWithAlpha (transientSustainSlider, punchActive, controlPage);
        setEnabledWithAlpha (antiPopSlider, modulesEnabled, controlPage);
        setEnabledWithAlpha (subHarmSlider, modulesEnabled, controlPage);
        setEnabledWithAlpha (adaptMixPathSlider, adaptActive, controlPage);
        setEnabledAndShownAlpha (speakerBox, outputPage);
        setEnabledAndShownAlpha (outputPadBox, outputPage);
    }

    // The macros, greyed by their module and their own switch, and the rest,
    // in every view.
    for (const auto& row : controlRows())
        if (row.isMacro())
            setKnobState (dynamic_cast<juce::Slider&> (row.control (*this)),
                          modulesEnabled && on (moduleSwitchId (row.module)) && on (row.switchId),
                          row.simpleSlot >= 0 ? ! infoShown : advancedMode);


    for (auto* c : std::initializer_list<juce::Component*> { &eqLowSlider, &eqMidSlider, &eqHighSlider, &linearPhaseButton })
        setEnabledWithAlpha (*c, eqActive, eqPage);


    for (auto* c : std::initializer_list<juce::Component*> { &liveAmountSlider, &liveDecaySlider, &liveDampingSlider,
                                                             &liveLowCutSlider, &liveWidthSlider, &liveDuckSlider,
                                                             &flavourAmountSlider, &flavourDecaySlider, &flavourDampingSlider,
                                                             &flavourLowCutSlider, &flavourWidthSlider, &flavourDuckSlider })
        setEnabledWithAlpha (*c, revActive, advancedMode);

    setEnabledWithAlpha (punchKnobOnButton, modulesEnabled, punchKnobOnButton.isVisible());

    // Texts and toggle states.
    setTextIfChanged (showAdvancedButton, advancedShown ? "HIDE ADVANCED" : "SHOW ADVANCED");

    const std::pair<juce::Button*, EditorPage> tabs[] = { { &engineTabButton, EditorPage::Engine },
                                                          { &outputTabButton, EditorPage::Output },
                                                          { &controlTabButton, EditorPage::Control },
                                                          { &eqTabButton, EditorPage::Eq },
                                                          { &reverbTabButton, EditorPage::Reverb } };
    for (const auto& [tab, page] : tabs)
        if (tab->getToggleState() != (currentPage == page))
            tab->setToggleState (currentPage == page, juce::dontSendNotification);

    setTextIfChanged (infoButton, infoShown ? "X" : "?");

    if (updatesButton.getToggleState() != updatesShown)
        updatesButton.setToggleState (updatesShown, juce::dontSendNotification);
    setTextIfChanged (updatesButton, "UPDATES");

    // Stacking: the header's buttons, then the macros' switches and the
    // transient shaper's over everything else.
    for (auto* c : std::initializer_list<juce::Component*> { &showAdvancedButton, &engineTabButton, &outputTabButton,
                                                             &eqTabButton, &reverbTabButton, &controlTabButton, &helpButton,
                                                             &analyzeButton, &updatesButton, &infoButton })
        c->toFront (false);

    for (const auto& row : controlRows())
        if (row.isMacro())
            rowFor (row.switchId, ControlKind::toggle).control (*this).toFront (false);

    punchKnobOnButton.toFront (false);

    if (advancedMode)
        for (auto* c :
             { &eqModuleButton, &dynModuleButton, &satModuleButton, &revModuleButton, &widthModuleButton, &limModuleButton })
            c->toFront (false);

    // The advanced view's look.
    uiLookAndFeel.advancedStyle = advancedShown;

    const juce::Colour boxOutline = advancedShown ? juce::Colours::transparentBlack : palette::fieldOutline;
    const juce::Colour boxFocus = advancedShown ? juce::Colours::transparentBlack : palette::cyan;

    for (auto* box : { &lookaheadBox, &profileSlotBox, &responseProfileBox, &outputTargetBox, &mixModeBox, &venueBox, &micBox,
                       &speakerBox, &outputPadBox })
    {
        if (box->findColour (juce::ComboBox::outlineColourId) != boxOutline)
            box->setColour (juce::ComboBox::outlineColourId, boxOutline);
        if (box->findColour (juce::ComboBox::focusedOutlineColourId) != boxFocus)
            box->setColour (juce::ComboBox::focusedOutlineColourId, boxFocus);
    }

    const juce::Colour nameOutline = advancedShown ? juce::Colours::transparentBlack : palette::fieldOutline;
    const auto nameFocus = advancedShown ? palette::orange : palette::cyan;
    if (presetNameEditor.findColour (juce::TextEditor::outlineColourId) != nameOutline)
        presetNameEditor.setColour (juce::TextEditor::outlineColourId, nameOutline);
    if (presetNameEditor.findColour (juce::TextEditor::focusedOutlineColourId) != nameFocus)
        presetNameEditor.setColour (juce::TextEditor::focusedOutlineColourId, nameFocus);

    const auto accentText = advancedShown ? palette::lightText : palette::cyan;
    const auto accentOn = advancedShown ? palette::orange : palette::cyan;
    for (auto* button : { &defaultButton, &updatesButton })
    {
        if (button->findColour (juce::TextButton::textColourOffId) != accentText)
            button->setColour (juce::TextButton::textColourOffId, accentText);
        if (button->findColour (juce::TextButton::buttonOnColourId) != accentOn)
            button->setColour (juce::TextButton::buttonOnColourId, accentOn);
    }

    resized();
    repaint();
}

void ZoreVizuroProcessorEditor::updatePageVisibility()
{
    const bool advancedMode = advancedShown && ! infoShown;
    const auto pageIs = [&] (EditorPage p)
    {
        return advancedMode && currentPage == p;
    };

    for (const auto& row : controlRows())
        if (row.page != EditorPage::None)
            setShown (row.control (*this), pageIs (row.page));

    for (const auto& row : controlRows())
        if (row.page != EditorPage::None && pageIs (row.page))
            row.control (*this).toFront (false);
}
