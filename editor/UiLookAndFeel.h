#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace voxtram
{

// The editor's own look: rounded pill toggles, shadowed text buttons and the
// condensed and geometric faces for buttons, labels, combo boxes and menus.
// Set on the editor, so every control that sets no look of its own uses it.
class UiLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UiLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // A label with this property set to true is drawn in its own font.
    static constexpr const char* ownFontProperty = "voxtramOwnFont";
    juce::Font getLabelFont (juce::Label&) override;

    // The advanced view: flat shadowed buttons and no outlines.
    bool advancedStyle = false;
};

} // namespace voxtram
