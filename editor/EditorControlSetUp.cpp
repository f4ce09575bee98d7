// Making and binding the controls the table describes.

#include "EditorControls.h"
#include "EditorFonts.h"
#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"

using namespace voxtram;

// Creates the bare control for a table row; setUp styles and binds it later. The two switches must
// agree: setUp casts to a reference by the same row.kind, and a wrong type here would make that
// cast throw std::bad_cast.
std::unique_ptr<juce::Component> ZoreVizuroProcessorEditor::makeControl (const ControlRow& row)
{
    switch (row.kind)
    {
        case ControlKind::knob:
        case ControlKind::largeKnob:
        case ControlKind::blend:
            // These kinds show their value as a percentage whatever row.valueText says; only
            // linear sliders consult it.
            return std::make_unique<PercentSlider>();
        case ControlKind::linear:
            switch (row.valueText)
            {
                case ValueText::percent:
                    return std::make_unique<PercentSlider>();
                case ValueText::decibels:
                    return std::make_unique<DecibelSlider>();
                case ValueText::plain:
                    // Leaves only the inner switch, so a plain row goes on to the ordinary slider
                    // below.
                    break;
            }
            return std::make_unique<juce::Slider>();
        case ControlKind::toggle:
            return std::make_unique<juce::ToggleButton>();
        case ControlKind::textButton:
            return std::make_unique<juce::TextButton>();
        case ControlKind::choice:
        case ControlKind::menu:
            return std::make_unique<juce::ComboBox>();
        case ControlKind::field:
            return std::make_unique<juce::TextEditor>();
        case ControlKind::header:
        case ControlKind::item:
            return std::make_unique<juce::Label>();
        case ControlKind::notch:
            return std::make_unique<FeedbackNotchSlider>();
    }

    // Reached only by a kind without a case. Debug builds stop here, while a release build gets an
    // empty component, so the caller still receives a valid pointer.
    jassertfalse;
    return std::make_unique<juce::Component>();
}

juce::Component* ZoreVizuroProcessorEditor::findControl (std::string_view name) const
{
    // An unknown name gives nullptr, so callers that are not sure of a name can test the result.
    const auto* row = rowNamed (name);
    return row != nullptr ? &control (*row) : nullptr;
}

// Prepares one control in a needed order: contents and style first, then the tooltip and showing
// it, and the parameter last. Binding sets the control to the parameter's present value, so a
// choice box must already hold its items.
void ZoreVizuroProcessorEditor::setUp (const ControlRow& row)
{
    auto& c = control (row);

    switch (row.kind)
    {
        case ControlKind::knob:
        case ControlKind::largeKnob:
            setUpKnob (dynamic_cast<juce::Slider&> (c), row.kind == ControlKind::largeKnob);
            break;
        case ControlKind::linear:
            // For a linear slider the row's text is the unit shown after the value, not a caption.
            setUpLinear (dynamic_cast<juce::Slider&> (c), row.decimals, row.text);
            break;
        case ControlKind::blend:
            setUpBlend (dynamic_cast<juce::Slider&> (c));
            break;
        case ControlKind::toggle:
            dynamic_cast<juce::Button&> (c).setButtonText (row.text);
            break;
        case ControlKind::textButton:
            setUpTextButton (dynamic_cast<juce::TextButton&> (c), row);
            break;
        case ControlKind::choice:
        {
            auto& box = dynamic_cast<juce::ComboBox&> (c);
            // Item IDs start at 1 because a ComboBox uses 0 for "nothing selected".
            box.addItemList (choicesOf (row.parameterId), 1);
            styleMenu (box);
            break;
        }
        case ControlKind::header:
        case ControlKind::item:
            setUpLabel (dynamic_cast<juce::Label&> (c), row.text, row.kind == ControlKind::header);
            break;
        case ControlKind::notch:
            // FeedbackNotchSlider sets its range, style and colours in its constructor; only the
            // look is added here. A component does not own its look and feel, so knobLookAndFeel
            // must outlast its use.
            dynamic_cast<juce::Slider&> (c).setLookAndFeel (&knobLookAndFeel);
            break;
        case ControlKind::menu:
        case ControlKind::field:
            // Nothing particular to style, but the tooltip, visibility and binding below still
            // apply.
            break;
    }

    if (row.tooltip != nullptr)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
            client->setTooltip (row.tooltip);

    addAndMakeVisible (c);

    if (row.parameterId != nullptr)
        bind (c, row.parameterId);
}

void ZoreVizuroProcessorEditor::bind (juce::Component& control, const char* parameterId)
{
    auto& state = audioProcessor.apvts;
    jassert (state.getParameter (parameterId) != nullptr);

    // Picks the attachment by the control's actual type and keeps it in a vector, since the link
    // lasts only as long as the attachment. An attachment refers to its control, so it must be
    // destroyed before the control is.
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
    // The drag distance in pixels for the whole range, so the larger figure gives the large knob
    // finer control.
    knob.setMouseDragSensitivity (large ? 210 : 180);
    knob.setNumDecimalPlacesToDisplay (0);
    // Keeps a wheel movement over a knob from changing its parameter.
    knob.setScrollWheelEnabled (false);
    knob.setLookAndFeel (&knobLookAndFeel);
}

void ZoreVizuroProcessorEditor::setUpLinear (juce::Slider& slider, int decimals, const juce::String& unit)
{
    slider.setLookAndFeel (&knobLookAndFeel);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 22);
    slider.setNumDecimalPlacesToDisplay (decimals);
    // Decimals and unit shape the text of a plain slider; PercentSlider and DecibelSlider build
    // their own text and use neither.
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
    // Marks the label, through a property any code holding the component can read, as one that has
    // its own font.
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
    // A toggling button flips its state on a click; the others change state only when code sets
    // it.
    button.setClickingTogglesState (row.toggling);
}
