#pragma once

// Every colour the editor paints with, named once. The shared roles come
// first; the shades that give one painter its depth follow, grouped by it.

#include <juce_graphics/juce_graphics.h>

namespace voxtram::palette
{
// The brand and the accents.
inline const juce::Colour orange { 0xfff15a00 }; // the brand: switches on, the advanced view's accent
inline const juce::Colour amber { 0xfff6b05c };  // the assistants' and the factory preset's text
inline const juce::Colour cyan { 0xff37c4ff };   // the simple view's accent

// Surfaces, darkest first.
inline const juce::Colour ink { 0xff020304 };   // the window, and text on a bright face
inline const juce::Colour panel { 0xff0c0e12 }; // page panels, the calibration panel, the overlay
inline const juce::Colour card { 0xff10151c };  // the changelog's card on the overlay
inline const juce::Colour helpButtonFace { 0xff111419 };
inline const juce::Colour field { 0xff12161d };      // text boxes, the output page's status box
inline const juce::Colour buttonFace { 0xff1b2128 }; // text buttons
inline const juce::Colour sliderTrack { 0xff1d2229 };
inline const juce::Colour chip { 0xff20242c };    // the calibration panel's K / S / H chips
inline const juce::Colour divider { 0xff262b33 }; // the line under the knobs
inline const juce::Colour cardOutline { 0xff27303a };
inline const juce::Colour overlayOutline { 0xff2a313c };
inline const juce::Colour fieldOutline { 0xff37414d };
inline const juce::Colour overlayShade { 0xdb000000 }; // over the window behind the INFO overlay

// Text, brightest first.
inline const juce::Colour titleText { 0xfff3f4f8 };
inline const juce::Colour valueText { 0xffeceff5 }; // the numbers under and in the sliders
inline const juce::Colour lightText { 0xffd7dde7 };
inline const juce::Colour chipText { 0xffced6e1 };
inline const juce::Colour secondaryText { 0xffb8c0cb };
inline const juce::Colour rowLabel { 0xffaab6c8 };
inline const juce::Colour caption { 0xff9ea7b4 };
inline const juce::Colour hintText { 0xff9399a4 };
inline const juce::Colour subtitleText { 0xff8d97a5 };
inline const juce::Colour captionSwitchedOn { 0xff838b96 };
inline const juce::Colour changelogText { 0xff7f8b9a };
inline const juce::Colour comboArrow { 0xff7fa6c9 };
inline const juce::Colour mutedText { 0xff7d8694 };
inline const juce::Colour disabledText { 0xff6c7480 };
inline const juce::Colour bigCaptionOff { 0xff6a5a48 };
inline const juce::Colour faintText { 0xff5f6772 };
inline const juce::Colour placeholderText { 0xff5c6570 };
inline const juce::Colour dimmed { 0xff4f5866 }; // captions and rings of what is switched off

// The switches and buttons of the UI look-and-feel.
namespace button
{
inline const juce::Colour grey { 0xff808080 };
inline const juce::Colour toggleOffFill { 0xff3d4654 };
inline const juce::Colour toggleOffOutline { 0xff596372 };
inline const juce::Colour disabledFill { 0xff2e343d };
inline const juce::Colour disabledText { 0xff6b727c };
inline const juce::Colour disabledOutline { 0xff3e4650 };
inline const juce::Colour onText { 0xff0b0c0f };
inline const juce::Colour onOutline { 0xffff8a3d };
inline const juce::Colour offFill { 0xff4a5462 };
inline const juce::Colour offText { 0xffb8c0cc };
inline const juce::Colour offOutline { 0xff5f6b7a };
} // namespace button

// The knobs' shading.
namespace knob
{
inline const juce::Colour trackShadow { 0xff1a1f26 };
inline const juce::Colour trackBack { 0xff3b4552 };
inline const juce::Colour fillBright { 0xffff9033 };
inline const juce::Colour fillDeep { 0xffb84a00 };
inline const juce::Colour faceOn { 0xff14171b };
inline const juce::Colour faceOff { 0xff2c3138 };
inline const juce::Colour faceOffLight { 0xff3d444e };
inline const juce::Colour glowOff { 0xff4a5260 };
inline const juce::Colour shadeOff { 0xff5c6574 };
inline const juce::Colour coreOn { 0xffffb57a };
inline const juce::Colour coreOff { 0xff8f97a3 };
inline const juce::Colour pointerOn { 0xfff5f7fa };
inline const juce::Colour pointerShade { 0xff15181d };
inline const juce::Colour pointerOff { 0xff8e96a3 };
} // namespace knob
} // namespace voxtram::palette
