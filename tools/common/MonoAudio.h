#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace voxtram
{

// Every frame a reader holds as one channel: the channels averaged (a mono
// file's samples as they are).
std::vector<float> monoSamples (juce::AudioFormatReader& reader);

// The quietest `length` samples of `x`, looked for every `step` samples from
// the start (the first of equally quiet windows); silence when `x` is
// shorter than `length`.
std::vector<float> quietestStretch (const std::vector<float>& x, size_t length, size_t step);

} // namespace voxtram
