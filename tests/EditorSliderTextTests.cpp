// What the editor's sliders show for a value and read from typed text.

#include "core/ZoreVizuroProcessor.h"
#include "editor/CustomSliders.h"

#include <gtest/gtest.h>

using namespace voxtram;

namespace
{
// One parsing case: the typed text and the value getValueFromText must give for it.
struct Typed
{
    const char* text;
    double value;
};

struct Shown
{
    double value;
    const char* text;
};
} // namespace

TEST (SliderText, PercentReadsTypedPercentages)
{
    PercentSlider s;
    // Text is read as a percentage, divided by 100 and held to 0..1: "12.5" gives 0.125, "150"
    // would be 1.5 and stops at 1.0, and text without a number counts as 0.
    for (const auto& c :
         { Typed { "50%", 0.5 }, { "  75 %", 0.75 }, { "150", 1.0 }, { "-20%", 0.0 }, { "abc", 0.0 }, { "12.5", 0.125 } })
        EXPECT_DOUBLE_EQ (s.getValueFromText (c.text), c.value) << c.text;
}

TEST (SliderText, PercentShowsWholePercentagesRoundedHalfToEven)
{
    PercentSlider s;
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: they go to the even
    // neighbours 12 and 38.
    for (const auto& c : { Shown { 0.5, "50%" },
                           { 1.0, "100%" },
                           { 0.004, "0%" },
                           { 0.125, "12%" },
                           { 0.375, "38%" },
                           { 1.7, "100%" },
                           { -0.3, "0%" } })
        EXPECT_EQ (s.getTextFromValue (c.value), juce::String (c.text)) << c.value;
}

TEST (SliderText, DecibelShowsOneDecimalAndAZeroForTinyValues)
{
    DecibelSlider s;
    // Plain one-decimal formatting would turn -0.04 into "-0.0 dB".
    for (const auto& c :
         { Shown { 0.04, "0.0 dB" }, { -0.04, "0.0 dB" }, { -6.0, "-6.0 dB" }, { 12.0, "12.0 dB" }, { 3.26, "3.3 dB" } })
        EXPECT_EQ (s.getTextFromValue (c.value), juce::String (c.text)) << c.value;
}

TEST (SliderText, NotchReadsLabelsAndFrequencies)
{
    FeedbackNotchSlider s;
    // The result is an entry index, from 0 for Off to 18 for 8.0 kHz. 1300 Hz lands on entry 10,
    // 1.25 kHz; 80 and 9000 lie beyond the ends and take entries 1 and 18.
    for (const auto& c : { Typed { "OFF", 0 },
                           { "", 0 },
                           { "0", 0 },
                           { "1.25 KHZ", 10 },
                           { "1300", 10 },
                           { "180", 1 },
                           { "2k", 12 },
                           { "8 kHz", 18 },
                           { "3.1k", 14 },
                           { "80", 1 },
                           { "9000", 18 },
                           { " 500 Hz ", 6 },
                           { "8.0 kHz", 18 } })
        EXPECT_EQ (s.getValueFromText (c.text), c.value) << c.text;
}

TEST (SliderText, NotchShowsTheNearestEntry)
{
    FeedbackNotchSlider s;
    // The value is rounded to an index and held to 0..18: 18.4 gives 18, 25 gives 18 and -1 gives
    // 0.
    for (const auto& c : { Shown { 18.4, "8.0 kHz" }, { -1.0, "Off" }, { 0.0, "Off" }, { 9.0, "1.0 kHz" }, { 25.0, "8.0 kHz" } })
        EXPECT_EQ (s.getTextFromValue (c.value), juce::String (c.text)) << c.value;

    EXPECT_EQ (s.getMaximum(), 18.0);
    EXPECT_EQ (s.getDoubleClickReturnValue(), 0.0);
}

TEST (SliderText, SurvivesAParameterAttachment)
{
    ZoreVizuroProcessor p;
    PercentSlider percent;
    FeedbackNotchSlider notch;
    juce::AudioProcessorValueTreeState::SliderAttachment a (p.apvts, "gate", percent), b (p.apvts, "fbfreq1", notch);

    p.setParameterValue ("gate", 0.25f);
    p.setParameterValue ("fbfreq1", 14.0f);

    // JUCE's attachment installs its own text functions on a slider, and the slider's own wording
    // must still win.
    EXPECT_EQ (percent.getTextFromValue (percent.getValue()), "25%");
    EXPECT_EQ (notch.getTextFromValue (notch.getValue()), "3.15 kHz");
}
