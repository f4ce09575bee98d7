#pragma once

// The editor's controls as one table: which member each row is, what it is
// bound to, how it is made and what it says. The editor makes, binds and
// stacks its controls in the table's order; what a parameter already knows
// (its range, its choices, its default) comes from the parameter.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ZoreVizuroProcessorEditor;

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
    header,     // a row heading of the CONTROL page
    item,       // a row label of the CONTROL page
    notch,      // a feedback notch selector
    custom      // made by the editor's own code (the name field, the slot and microphone menus)
};

// A text button's face and text, off and on.
struct ButtonColours
{
    juce::Colour face, on, textOff, textOn;
};

struct ControlRow
{
    juce::Component& (*control) (ZoreVizuroProcessorEditor&);
    ControlKind kind;
    const char* parameterId; // nullptr: bound to no parameter
    const char* text;        // a button's caption, a label's text, a linear slider's unit
    const char* tooltip;
    int decimals;          // a linear slider's value
    ButtonColours colours; // a text button's
    bool toggling;         // a text button that stays down

    // The fine-control page (ENGINE, OUTPUT, EQ or REVERB) that shows it, where
    // on the design canvas, and the caption the page paints beside it.
    EditorPage page = EditorPage::None;
    juce::Rectangle<int> bounds {};
    const char* caption = nullptr;

    ControlRow on (EditorPage where, juce::Rectangle<int> area, const char* captionText = nullptr) const
    {
        auto row = *this;
        row.page = where;
        row.bounds = area;
        row.caption = captionText;
        return row;
    }
};

// Every control, in the order the editor makes and stacks them.
const std::vector<ControlRow>& controlRows();

} // namespace voxtram
