#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace voxtram
{

// Knobs and horizontal sliders: an orange-filling knob body with a value arc
// and a pointer that turns dark as the body brightens; a dark track with an
// orange gradient fill and a rounded thumb. Other slider styles are JUCE's.
class KnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KnobLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

} // namespace voxtram
