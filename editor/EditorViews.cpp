// Which controls show in which view and page, and how each follows the
// switches it depends on.

#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"
#include "core/parameters/ParameterIds.h"

namespace voxtram
{
namespace
{
// Compares in the 8-bit steps in which JUCE keeps alpha. Setting 0.38 stores 97 of 255 and reads
// back as about 0.3804, so comparing the floats directly would find a difference on each call.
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

// Alpha 0 hides the control only from the eye: JUCE still counts it as visible, and it can still
// take the mouse. Keeping it out of the way is the job of setShown(), so a row needs both to
// agree.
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
    // An unseen knob is disabled as well as faded, because a slider at alpha 0 would still answer
    // a drag. Its number's colour is left as it was until the knob shows again.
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

// The page survives only in the advanced view: showView (false, page) stores None whatever page is
// passed, so the simple view never has a page open.
void ZoreVizuroProcessorEditor::showView (bool advanced, EditorPage page)
{
    advancedShown = advanced;
    currentPage = advanced ? page : EditorPage::None;
    // Without a notification, so that setting the state from code does not run the button's own
    // click handling again.
    control<juce::Button> ("showAdvancedButton").setToggleState (advanced, juce::dontSendNotification);
    updateControlStates();
}

// The changelog exists only inside the overlay: showOverlay (false, true) leaves both flags off.
void ZoreVizuroProcessorEditor::showOverlay (bool info, bool changelog)
{
    updatesShown = info && changelog;
    infoShown = info;
    control<juce::Button> ("infoButton").setToggleState (infoShown, juce::dontSendNotification);
    control<juce::Button> ("updatesButton").setToggleState (updatesShown, juce::dontSendNotification);
    updateControlStates();
}

void ZoreVizuroProcessorEditor::showCalibrationPanel (bool shown)
{
    helpShown = shown;
    control<juce::Button> ("helpButton").setToggleState (shown, juce::dontSendNotification);
    repaint();
}

// Works everything out afresh from the view flags and the parameters, so callers change the flags
// first and then call this. Visibility comes first, then greying, stacking, colours and layout.
void ZoreVizuroProcessorEditor::updateControlStates()
{
    const auto on = [this] (const char* id)
    {
        // getRawParameterValue gives null for an ID that was never registered, and the result is
        // read at once, so each ID used here, including those named by the rows, must exist in
        // apvts.
        return audioProcessor.apvts.getRawParameterValue (id)->load() > 0.5f;
    };

    // The overlay masks the view without changing advancedShown or currentPage, so closing it
    // returns to the same view and page.
    const bool advancedMode = advancedShown && ! infoShown;
    const bool pageOpen = advancedMode && currentPage != EditorPage::None;
    const bool mainVisible = ! infoShown && ! pageOpen;
    // False in one case only: wildcardmode on with wildcardhybridfx off. With both on, or with
    // wildcardmode off, the modules stay usable.
    const bool modulesEnabled = ! (on (ids::wildcardmode) && ! on (ids::wildcardhybridfx));
    const bool bypassed = on (ids::bypass);

    // The macros and their switches, and the header's and footer's buttons.
    for (const auto& row : controlRows())
    {
        if (! row.isMacro())
            continue;

        auto& onSwitch = control (rowFor (row.switchId, ControlKind::toggle));
        // A macro with a simple slot (0 or above) shows in both views while no page is open; one
        // with a negative slot shows only in the advanced view, again with no page open.
        const bool knobShown = row.simpleSlot >= 0 ? mainVisible : advancedMode && ! pageOpen;
        setShown (control (row), knobShown);
        setShown (onSwitch, mainVisible && knobShown);
        // The switch is never greyed, even when its knob is, or a macro turned off could not be
        // turned on again here.
        setEnabledAndShownAlpha (onSwitch, mainVisible && knobShown);
    }

    for (const auto& row : controlRows())
    {
        // A row that opens a page takes this branch whatever its bar, so the tabs stay up while a
        // page is open. Of the others, header controls stay even under the overlay, and the rest
        // go with the main view.
        if (row.opens != EditorPage::None)
            setShown (control (row), advancedMode);
        else if (row.bar != ControlRow::Bar::none)
            setShown (control (row), row.bar == ControlRow::Bar::header || mainVisible);
    }

    // Raises the open page's controls, so it has to run before the stacking further down, which
    // puts the header and the switches above them.
    updatePageVisibility();

    // The pages' controls, each greyed by what its row names, seen only with
    // its page.
    for (const auto& row : controlRows())
    {
        // A row whose page is None matches here when the advanced view has no page open, and gets
        // alpha 0 otherwise unless its greying is leftAlone or a later step sets its alpha.
        const bool shown = advancedMode && currentPage == row.page;

        switch (row.greying)
        {
            case Greying::leftAlone:
                break;
            case Greying::never:
                setEnabledAndShownAlpha (control (row), shown);
                break;
            case Greying::modules:
                setEnabledWithAlpha (control (row), modulesEnabled, shown);
                break;
            case Greying::modulesOrBypass:
                // Learning waits for the signal: a request made while bypassed
                // would start whenever bypass goes off.
                setEnabledWithAlpha (control (row), modulesEnabled && ! bypassed, shown);
                break;
            case Greying::ownSwitch:
                // Both conditions must hold: while the modules are disabled, the control stays
                // grey even with its own switch on.
                setEnabledWithAlpha (control (row), modulesEnabled && on (row.greyingSwitch), shown);
                break;
        }
    }

    // The macros, greyed by their module and their own switch, in every view.
    for (const auto& row : controlRows())
        if (row.isMacro())
            setKnobState (dynamic_cast<juce::Slider&> (control (row)),
                          modulesEnabled && on (moduleSwitchId (row.module)) && on (row.switchId),
                          row.simpleSlot >= 0 ? ! infoShown : advancedMode);

    // Texts and toggle states.
    auto& showAdvanced = control<juce::Button> ("showAdvancedButton");
    auto& info = control<juce::Button> ("infoButton");
    auto& updates = control<juce::Button> ("updatesButton");

    setTextIfChanged (showAdvanced, advancedShown ? "HIDE ADVANCED" : "SHOW ADVANCED");

    for (const auto& row : controlRows())
    {
        if (row.opens == EditorPage::None)
            continue;

        // A row that opens a page must be a Button, as this cast throws for anything else.
        auto& tab = dynamic_cast<juce::Button&> (control (row));
        if (tab.getToggleState() != (currentPage == row.opens))
            tab.setToggleState (currentPage == row.opens, juce::dontSendNotification);
    }

    setTextIfChanged (info, infoShown ? "X" : "?");

    if (updates.getToggleState() != updatesShown)
        updates.setToggleState (updatesShown, juce::dontSendNotification);
    setTextIfChanged (updates, "UPDATES");

    // Stacking: the header's buttons, then the macros' switches and the
    // transient shaper's, then (in the advanced view) the module switches,
    // over everything else.
    for (const auto& row : controlRows())
        if (row.raised == Raised::header)
            control (row).toFront (false);

    // Each toFront goes above the ones before it, so the order of these loops is the stacking
    // order. Passing false leaves the keyboard focus where it is.
    for (const auto& row : controlRows())
        if (row.isMacro())
            control (rowFor (row.switchId, ControlKind::toggle)).toFront (false);

    for (const auto& row : controlRows())
        if (row.raised == Raised::withMacroSwitches || (advancedMode && row.raised == Raised::moduleSwitch))
            control (row).toFront (false);

    // The advanced view's look.
    uiLookAndFeel.advancedStyle = advancedShown;

    const juce::Colour boxOutline = advancedShown ? juce::Colours::transparentBlack : palette::fieldOutline;
    const juce::Colour boxFocus = advancedShown ? juce::Colours::transparentBlack : palette::cyan;

    for (auto& c : controls)
    {
        // The list mixes control types; the cast gives null for those that are not combo boxes,
        // and they are passed over.
        if (auto* box = dynamic_cast<juce::ComboBox*> (c.get()))
        {
            if (box->findColour (juce::ComboBox::outlineColourId) != boxOutline)
                box->setColour (juce::ComboBox::outlineColourId, boxOutline);
            if (box->findColour (juce::ComboBox::focusedOutlineColourId) != boxFocus)
                box->setColour (juce::ComboBox::focusedOutlineColourId, boxFocus);
        }
    }

    auto& nameField = control<juce::TextEditor> ("presetNameEditor");
    const juce::Colour nameOutline = advancedShown ? juce::Colours::transparentBlack : palette::fieldOutline;
    // Unlike the combo boxes, the name field keeps a visible focus outline in the advanced view,
    // orange instead of cyan.
    const auto nameFocus = advancedShown ? palette::orange : palette::cyan;
    if (nameField.findColour (juce::TextEditor::outlineColourId) != nameOutline)
        nameField.setColour (juce::TextEditor::outlineColourId, nameOutline);
    if (nameField.findColour (juce::TextEditor::focusedOutlineColourId) != nameFocus)
        nameField.setColour (juce::TextEditor::focusedOutlineColourId, nameFocus);

    const auto accentText = advancedShown ? palette::lightText : palette::cyan;
    const auto accentOn = advancedShown ? palette::orange : palette::cyan;
    for (auto* button : { &control<juce::Button> ("defaultButton"), &updates })
    {
        if (button->findColour (juce::TextButton::textColourOffId) != accentText)
            button->setColour (juce::TextButton::textColourOffId, accentText);
        if (button->findColour (juce::TextButton::buttonOnColourId) != accentOn)
            button->setColour (juce::TextButton::buttonOnColourId, accentOn);
    }

    // JUCE calls resized() by itself only when the size changes, and a view can switch without
    // that, so the layout is asked for here.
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

    // Hiding and raising are separate passes. Rows without a page are skipped in both, since their
    // visibility is set in updateControlStates().
    for (const auto& row : controlRows())
        if (row.page != EditorPage::None)
            setShown (control (row), pageIs (row.page));

    for (const auto& row : controlRows())
        if (row.page != EditorPage::None && pageIs (row.page))
            control (row).toFront (false);

    hitLane.setVisible (mainViewShown());
}
