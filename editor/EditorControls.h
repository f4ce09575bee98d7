#pragma once

// The editor's controls as one table: one row per control, with its name,
// what it is bound to, how it is made, what it says, where it sits and what
// greys it. The editor makes, binds and stacks its controls in the table's
// order and owns them; what a parameter already knows (its range, its
// choices, its default) comes from the parameter.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>
#include <vector>

namespace voxtram
{

// The pages of the advanced view.
enum class EditorPage
{
    None = 0,
    Engine = 1,
    Output = 2,
    Eq = 3,
    Reverb = 4,
    Control = 5
};

enum class ControlKind
{
    knob,       // a rotary macro under its caption
    largeKnob,  // the three large macros
    linear,     // a horizontal slider with its value on the right
    blend,      // a percentage slider of the CONTROL page
    toggle,     // a switch bound to a parameter
    textButton, // a button the editor handles itself
    choice,     // a menu of a choice parameter's items
    menu,       // a menu the editor fills itself (the slots, the microphones)
    field,      // a text field (the preset name)
    header,     // a row heading of the CONTROL page
    item,       // a row label of the CONTROL page
    notch       // a feedback notch selector
};

// How a linear slider writes its value.
enum class ValueText
{
    plain,   // the number, with the row's unit
    percent, // a 0..1 amount as a whole percentage
    decibels // a gain with one decimal and " dB"
};

// What greys a control of a page, beside its page being closed. Controls
// left alone are greyed by nothing the editor follows (the slot panel's LOAD
// and the assistants' buttons follow their own state).
enum class Greying
{
    leftAlone,
    never,           // shown with its page, never greyed
    modules,         // greyed while the wildcard holds every module
    modulesOrBypass, // and while bypassed: it waits for the signal
    ownSwitch        // greyed while its switch (or the modules) is off
};

// Which controls are raised over the rest, in this order: the header's, the
// switches of the macros and the transient shaper's, and the module switches
// while the advanced view shows.
enum class Raised
{
    no,
    header,
    withMacroSwitches,
    moduleSwitch
};

// The module switch that greys a macro with it (the wildcard greys them all).
enum class Module
{
    eq,
    dynamics,
    saturation,
    reverb,
    width
};

constexpr Module allModules[] = { Module::eq, Module::dynamics, Module::saturation, Module::reverb, Module::width };

const char* moduleSwitchId (Module);

// A text button's face and text, off and on.
struct ButtonColours
{
    juce::Colour face, on, textOff, textOn;
};

struct ControlRow
{
    const char* name; // unique: how the editor's code and the tests find it
    ControlKind kind;
    const char* parameterId; // nullptr: bound to no parameter
    const char* text;        // a button's caption, a label's text, a linear slider's unit
    const char* tooltip;
    int decimals;          // a linear slider's value
    ButtonColours colours; // a text button's
    bool toggling;         // a text button that stays down
    ValueText valueText = ValueText::plain;

    // The page of the advanced view that shows it, where on the design
    // canvas, and the caption the page paints beside it.
    EditorPage page = EditorPage::None;
    juce::Rectangle<int> bounds {};
    const char* caption = nullptr;

    // A macro knob: its caption, the switch under it (by its parameter), the
    // module that greys it, its place in the advanced view's row of its size
    // and in the simple view's (-1: not in the simple view).
    const char* switchId = nullptr;
    Module module = Module::dynamics;
    int slot = -1, simpleSlot = -1;

    ControlRow macro (const char* captionText, const char* switchParameter, Module m, int advancedPlace,
                      int simplePlace = -1) const
    {
        auto row = *this;
        row.caption = captionText;
        row.switchId = switchParameter;
        row.module = m;
        row.slot = advancedPlace;
        row.simpleSlot = simplePlace;
        return row;
    }

    bool isMacro() const noexcept { return switchId != nullptr; }

    // A control of no page: where it sits in the header (always shown, the
    // tabs in the advanced view) or the footer (shown with the macros).
    enum class Bar
    {
        none,
        header,
        footer
    };
    Bar bar = Bar::none;

    ControlRow inHeader (juce::Rectangle<int> area) const { return inBar (Bar::header, area); }
    ControlRow inFooter (juce::Rectangle<int> area) const { return inBar (Bar::footer, area); }

    ControlRow inBar (Bar where, juce::Rectangle<int> area) const
    {
        auto row = *this;
        row.bar = where;
        row.bounds = area;
        return row;
    }

    // Where a CONTROL page switch rests while the page is closed (hidden).
    juce::Rectangle<int> restBounds {};

    ControlRow restingAt (juce::Rectangle<int> area) const
    {
        auto row = *this;
        row.restBounds = area;
        return row;
    }

    ControlRow on (EditorPage where, juce::Rectangle<int> area, const char* captionText = nullptr) const
    {
        auto row = *this;
        row.page = where;
        row.bounds = area;
        row.caption = captionText;
        return row;
    }

    // What greys it on its page (a switch by its parameter).
    Greying greying = Greying::leftAlone;
    const char* greyingSwitch = nullptr;

    ControlRow greyed (Greying how) const
    {
        auto row = *this;
        row.greying = how;
        return row;
    }

    ControlRow greyedBy (const char* switchParameter) const
    {
        auto row = greyed (Greying::ownSwitch);
        row.greyingSwitch = switchParameter;
        return row;
    }

    // A tab: the page it opens and closes.
    EditorPage opens = EditorPage::None;

    ControlRow opening (EditorPage tabPage) const
    {
        auto row = *this;
        row.opens = tabPage;
        return row;
    }

    Raised raised = Raised::no;

    ControlRow raise (Raised how) const
    {
        auto row = *this;
        row.raised = how;
        return row;
    }
};

// Every control, in the order the editor makes and stacks them.
const std::vector<ControlRow>& controlRows();

// A choice parameter's items, as its menu lists them.
juce::StringArray choicesOf (const char* parameterId);

// The row of the control bound to a parameter, of a kind.
const ControlRow& rowFor (const char* parameterId, ControlKind kind);

// The row of the control of that name, or nullptr.
const ControlRow* rowNamed (std::string_view name);

// Where a row is in the table.
size_t rowIndex (const ControlRow&);

// The switches whose changes grey or free other controls: the wildcard's,
// the modules', the macros' and every switch a row is greyed by.
const std::vector<const char*>& greyingSwitchIds();

// Where a macro sits on the design canvas in either view: the knob, the
// caption above it and the switch under it.
struct MacroPlace
{
    juce::Rectangle<int> knob, caption, onSwitch;
};

MacroPlace macroPlace (const ControlRow& macro, bool advanced);

} // namespace voxtram
