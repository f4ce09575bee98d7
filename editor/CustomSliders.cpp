/*
 * Converts between slider values and the text in their value boxes. JUCE calls getTextFromValue to
 * show a value and getValueFromText to read what was typed. The notch slider's value is an index
 * into notchFrequencies, with 0 for Off, and its labels come from the parameter's own list of
 * choices, so the slider and the parameter show the same wording. Percentages and notch indices
 * share one rounding helper, which also absorbs non-finite and huge values.
 */
#include "CustomSliders.h"

#include "Palette.h"
#include "core/parameters/ParameterIds.h"
#include "core/parameters/ParameterTable.h"
#include "engine/eq/FeedbackNotches.h"

#include <cmath>

namespace voxtram
{
namespace
{
constexpr int lastNotch = (int) notchFrequencies.size() - 1;

// The notch labels as the parameters list them.
juce::String notchLabel (int index)
{
    const auto* spec = findParameterSpec (ids::fbfreq1);
    jassert (spec != nullptr);
    return spec->choices.items[juce::jlimit (0, spec->choices.size - 1, index)];
}

// Nearest integer, halves to even (the default rounding mode).
int roundHalfEven (double v)
{
    // Clamped before the cast, since converting a double outside int's range is undefined. 2.5
    // gives 2 and 3.5 gives 4.
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e9, 1.0e9, std::nearbyint (v)) : 0;
}
} // namespace

double PercentSlider::getValueFromText (const juce::String& text)
{
    const auto number = text.contains ("%") ? text.upToFirstOccurrenceOf ("%", false, false) : text;
    return juce::jlimit (0.0, 1.0, number.getDoubleValue() / 100.0);
}

juce::String PercentSlider::getTextFromValue (double value)
{
    return juce::String (juce::jlimit (0, 100, roundHalfEven (value * 100.0))) + "%";
}

juce::String DecibelSlider::getTextFromValue (double value)
{
    // Without this, -0.04 would show as "-0.0 dB".
    if (std::abs (value) < 0.05)
        return "0.0 dB";

    return juce::String (value, 1) + " dB";
}

FeedbackNotchSlider::FeedbackNotchSlider()
{
    setSliderStyle (LinearHorizontal);
    setRange (0.0, (double) lastNotch, 1.0);
    setTextBoxStyle (TextBoxRight, false, 96, 22);
    setColour (trackColourId, palette::sliderTrack);
    setColour (backgroundColourId, palette::panel);
    setColour (thumbColourId, palette::orange);
    setColour (textBoxTextColourId, palette::valueText);
    setColour (textBoxOutlineColourId, palette::fieldOutline);
    setColour (textBoxBackgroundColourId, palette::field);
    setScrollWheelEnabled (true);
    setDoubleClickReturnValue (true, 0.0);
    setTooltip ("Sweep to pick a notch centre, or slide left for Off.");
}

double FeedbackNotchSlider::getValueFromText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();

    if (t.isEmpty() || t == "off")
        return 0.0;

    for (int i = 0; i <= lastNotch; ++i)
        if (t.equalsIgnoreCase (notchLabel (i)))
            return (double) i;

    // "2k", "2 kHz" and "2000" all mean 2 kHz.
    const double hz = t.retainCharacters ("0123456789.").getDoubleValue() * (t.containsChar ('k') ? 1000.0 : 1.0);

    // Text without digits, such as "abc", reads as 0 Hz and so means Off.
    if (! (hz > 0.0))
        return 0.0;

    // Starts past Off, so a typed frequency cannot pick it: "10" gives the first centre.
    int nearest = 1;

    for (int i = 2; i <= lastNotch; ++i)
        if (std::abs (notchFrequencies[(size_t) i] - hz) < std::abs (notchFrequencies[(size_t) nearest] - hz))
            nearest = i;

    return (double) nearest;
}

juce::String FeedbackNotchSlider::getTextFromValue (double value)
{
    return notchLabel (juce::jlimit (0, lastNotch, roundHalfEven (value)));
}

} // namespace voxtram
