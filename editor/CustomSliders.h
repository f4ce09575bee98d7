#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace voxtram
{

// Sliders with their own value text. The overrides stay in force after a
// parameter attachment is made: an attachment replaces only the slider's
// text conversion functions, which these do not consult.

// A 0..1 value as a whole percentage: 0.5 shows "50%"; typed text reads the
// number before any "%" as a percentage.
class PercentSlider : public juce::Slider
{
public:
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
};

// A gain with one decimal and " dB"; typed text is parsed as JUCE's sliders do.
class DecibelSlider : public juce::Slider
{
public:
    juce::String getTextFromValue (double value) override;
};

// One of the anti-feedback notch centres, "Off" or "160 Hz" to "8.0 kHz".
// Typed text may name an entry or give a frequency, which picks the nearest
// centre (the lower one on a tie).
class FeedbackNotchSlider : public juce::Slider
{
public:
    FeedbackNotchSlider();

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
};

} // namespace voxtram
