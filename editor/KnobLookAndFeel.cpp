/*
 * Paints sliders purely from the geometry JUCE passes in and the slider's current state; nothing
 * is kept between calls. Linear sliders first turn their pixel positions into a 0..1 proportion,
 * which then sets both the fill's width and the thumb's place. Rotary ones get that proportion
 * directly and derive the angle, the face colour and the pointer's shade from it. Both painters
 * work from back to front, so the order of the drawing calls is what puts shadows below and
 * highlights above.
 */
#include "KnobLookAndFeel.h"
#include "Palette.h"

#include <cmath>

namespace voxtram
{
namespace
{

// LinearBarVertical and the other vertical styles are not listed, so they go to JUCE's own
// drawing.
bool isHorizontal (juce::Slider::SliderStyle style)
{
    using S = juce::Slider;
    return style == S::LinearHorizontal || style == S::LinearBar || style == S::TwoValueHorizontal
           || style == S::ThreeValueHorizontal;
}

// How far along its track the slider's value lies, 0..1.
float fillProportion (juce::Slider& slider, float pos, float minPos, float maxPos)
{
    float t = 0.0f;

    // The positions passed in are used only if they are finite and more than 2.5 pixels apart.
    // With ends 10 and 110, a position of 60 gives 0.5.
    if (std::isfinite (pos) && std::isfinite (minPos) && std::isfinite (maxPos) && std::abs (maxPos - minPos) > 2.5f)
    {
        t = (pos - juce::jmin (minPos, maxPos)) / std::abs (maxPos - minPos);
    }
    else
    {
        // Otherwise the slider is asked for the positions of its value and its limits, which does
        // not depend on the arguments.
        const auto valuePos = (float) slider.getPositionOfValue (slider.getValue());
        const auto lowPos = (float) slider.getPositionOfValue (slider.getMinimum());
        const auto highPos = (float) slider.getPositionOfValue (slider.getMaximum());

        if (std::isfinite (valuePos) && std::isfinite (lowPos) && std::isfinite (highPos)
            && std::abs (highPos - lowPos) > 0.00001f)
            t = (valuePos - juce::jmin (lowPos, highPos)) / std::abs (highPos - lowPos);
        else
        {
            // Last resort when there is no usable track length: the proportion from the value
            // alone, with NaN taken as 0.
            const auto proportion = slider.valueToProportionOfLength (slider.getValue());
            t = std::isnan (proportion) ? 0.0f : (float) proportion;
        }
    }

    return juce::jlimit (0.0f, 1.0f, t);
}

// Angles are in radians, clockwise from 12 o'clock, as JUCE's arcs and rotary sliders use them.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void KnobLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                        juce::Slider& slider)
{
    // The slider's own style decides here; the style argument is merely passed on to the base
    // class.
    if (! isHorizontal (slider.getSliderStyle()))
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool e = slider.isEnabled();
    const float t = fillProportion (slider, sliderPos, minSliderPos, maxSliderPos);
    // For a height of 40 the track starts 16.4 down and is 7.2 thick; at a height of 20 the
    // minimum thickness of 5 applies.
    const juce::Rectangle<float> track { (float) x + 2.0f, (float) y + 0.41f * (float) height,
                                         juce::jmax (0.0f, (float) width - 4.0f), juce::jmax (5.0f, 0.18f * (float) height) };

    // The cast picks the withAlpha overload that takes 0..255; the float overload expects 0..1.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (e ? 107 : 51)));
    g.fillRoundedRectangle (track.translated (0.0f, 1.0f), 4.0f);
    g.setColour (palette::knob::trackShadow);
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (palette::knob::trackBack.withAlpha ((juce::uint8) (e ? 230 : 115)));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    // At least 5 wide, so a little fill remains visible even at the minimum. The gradient ends at
    // this width, which puts its deep end at the value and not at the track's end.
    const float f = juce::jmax (5.0f, track.getWidth() * t);
    const auto fillAlpha = (juce::uint8) (e ? 255 : 107);
    g.setGradientFill (juce::ColourGradient (palette::knob::fillBright.withAlpha (fillAlpha), track.getX(), track.getCentreY(),
                                             palette::knob::fillDeep.withAlpha (fillAlpha), track.getX() + f, track.getCentreY(),
                                             false));
    g.fillRoundedRectangle ({ track.getX(), track.getY(), f, track.getHeight() }, 4.0f);

    const float th = juce::jmin (24.0f, 0.78f * (float) height);
    // The thumb is 14 wide and travels the track's width less that, so it stays inside at both
    // ends. On a track 100 wide, t = 0.5 puts its left edge 43 from the track's start.
    const float tx = (track.getWidth() - 14.0f) * t + track.getX();
    const float ty = ((float) height - th) / 2.0f + (float) y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (e ? 97 : 46)));
    g.fillRoundedRectangle ({ tx, ty + 1.2f, 14.0f, th }, 5.0f);

    auto base = slider.findColour (juce::Slider::thumbColourId).withAlpha ((juce::uint8) (e ? 255 : 89));

    // Pressed is tested first, because the mouse is normally over the slider then too.
    if (slider.isMouseButtonDown())
        base = base.darker (0.12f);
    else if (slider.isMouseOver())
        base = base.brighter (0.1f);

    const juce::Rectangle<float> thumb { tx + 0.55f, ty + 0.55f, 12.9f, juce::jmax (0.0f, th - 1.1f) };
    g.setColour (base.brighter (0.12f));
    g.fillRoundedRectangle (thumb, 5.0f);
    g.setColour (base.darker (0.25f));
    g.drawRoundedRectangle (thumb, 5.0f, 1.0f);
}

void KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                        float start, float end, juce::Slider& slider)
{
    const bool e = slider.isEnabled();
    const bool hov = slider.isMouseOverOrDragging();
    const float p = juce::jlimit (0.0f, 1.0f, sliderPosProportional);

    // Leaves a margin of 8 on each side and centres the largest circle in the rest. An area of 100
    // by 80 gives 84 by 64, so a knob of 64 starting 18 from the left and 8 from the top.
    const float w = juce::jmax (0.0f, (float) width - 16.0f), h = juce::jmax (0.0f, (float) height - 16.0f);
    const float size = juce::jmin (w, h);

    if (size <= 0.0f) // too small to show anything
        return;

    const float radius = size / 2.0f;
    const float left = (float) x + 8.0f + w / 2.0f - radius;
    const float top = (float) y + 8.0f + h / 2.0f - radius;
    const float cx = left + radius, cy = top + radius;
    const float angle = start + p * (end - start);

    // The face moves towards orange as the value rises, by 78 % at most when enabled; a disabled
    // one only lightens slightly.
    const auto base = e ? palette::knob::faceOn.interpolatedWith (palette::orange, 0.78f * p)
                        : palette::knob::faceOff.interpolatedWith (palette::knob::faceOffLight, 0.15f * p);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (e ? 92 : 51)));
    g.fillEllipse (left, top + 2.0f, size, size);

    juce::ColourGradient body (base.brighter (e ? 0.22f : 0.06f), cx, top, base.darker (e ? 0.32f : 0.22f), cx, top + size,
                               false);
    body.addColour (0.55, base);
    g.setGradientFill (body);
    g.fillEllipse (left, top, size, size);

    const float arcRadius = juce::jmax (0.0f, radius - 2.8f);
    // The faint arc over the whole range comes first, so that the value arc covers its used part.
    strokeArc (g, cx, cy, arcRadius, start, end, 1.5f,
               e ? palette::orange.withAlpha ((juce::uint8) 56) : palette::knob::glowOff.withAlpha ((juce::uint8) 107));

    if (p > 0.0001f)
    {
        const float a = angle < start ? start : juce::jmin (end, angle);

        // An arc shorter than this is skipped, so a knob at its minimum shows no rounded dot from
        // the stroke's end caps.
        if (a - start >= 0.0005f)
        {
            const auto arcColour =
                e ? base.interpolatedWith (palette::orange, 0.52f) : base.interpolatedWith (palette::knob::shadeOff, 0.12f);
            const auto coreColour = e ? palette::knob::coreOn : palette::knob::coreOff;
            // Hover is tested before the enabled state, so a disabled knob under the mouse takes
            // the hovered alpha.
            const auto alpha = [&] (juce::uint8 hovered, juce::uint8 enabled, juce::uint8 disabled)
            {
                return hov ? hovered : (e ? enabled : disabled);
            };

            // Three strokes on one path, each narrower than the last, build a soft glow around a
            // thin core.
            strokeArc (g, cx, cy, arcRadius, start, a, 4.6f, arcColour.withAlpha (alpha (46, 31, 26)));
            strokeArc (g, cx, cy, arcRadius, start, a, 2.8f, arcColour.withAlpha (alpha (163, 133, 71)));
            strokeArc (g, cx, cy, arcRadius, start, a, 1.35f, coreColour.withAlpha (alpha (107, 76, 56)));
        }
    }

    const auto ringAlpha = (juce::uint8) (hov ? 230 : (e ? 204 : 140));
    g.setColour ((e ? palette::orange : palette::dimmed).withAlpha (ringAlpha));
    g.drawEllipse (left + 1.1f, top + 1.1f, juce::jmax (0.0f, size - 2.2f), juce::jmax (0.0f, size - 2.2f), 1.4f);

    const float length = 0.29f * size;
    const float pointerWidth = juce::jmax (2.2f, 0.024f * size);
    // The knob's angle counts from 12 o'clock but cos and sin count from 3 o'clock, hence the
    // quarter turn. Angle 0 gives a cosine of 0 and a sine of -1, which points straight up.
    const float tipX = cx + length * std::cos (angle - juce::MathConstants<float>::halfPi);
    const float tipY = cy + length * std::sin (angle - juce::MathConstants<float>::halfPi);

    // The pointer starts to darken at p = 0.6, is halfway at 0.8 and fully dark at 1, keeping
    // contrast with the brightening face.
    const auto pointer =
        e ? palette::knob::pointerOn.interpolatedWith (palette::knob::pointerShade, juce::jlimit (0.0f, 1.0f, (p - 0.6f) / 0.4f))
          : palette::knob::pointerOff;
    const float r = pointer.getFloatRed(), gr = pointer.getFloatGreen(), b = pointer.getFloatBlue();
    // A weighted brightness of the pointer picks the opposite halo: black behind a light pointer,
    // white behind a dark one.
    const bool lightPointer = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b) > 0.5f;
    const auto halo =
        lightPointer ? juce::Colours::black.withAlpha ((juce::uint8) 92) : juce::Colours::white.withAlpha ((juce::uint8) 61);

    const juce::Line<float> line { cx, cy, tipX, tipY };
    g.setColour (halo);
    // Drawn before the pointer and 1.2 wider, so 0.6 of it shows along each side.
    g.drawLine (line, pointerWidth + 1.2f);
    g.setColour (pointer);
    g.drawLine (line, pointerWidth);
}

} // namespace voxtram
