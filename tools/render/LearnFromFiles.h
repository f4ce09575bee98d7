#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace voxtram
{
class ChannelStrip;
}

namespace voxtram::render
{

// Teaches the strip from recordings as a performer teaches it: for
// each class, three LEARN passes through the strip's own learning over
// the start of its files laid end to end (looped when shorter), in blocks
// of `blockSize`. A file that cannot be read, a class whose files run at
// different rates, and a file in which no hit is heard stop the run (bad
// input), before anything is written.
void learnFromFiles (ChannelStrip& strip, const std::vector<LearnRequest>& requests, int blockSize,
                     juce::AudioFormatManager& formats);

// Three LEARN passes of one class over a take (looped, the same on both
// sides) in blocks of `blockSize`, heard by the strip's hit engine alone: the
// sound the strip would make of it is of no use here. The strip is prepared
// by the caller, at the take's rate.
void teachFromTake (ChannelStrip& strip, const std::vector<float>& take, int hitClass, int blockSize);

// A recording to learn from: its channels' mean, and its rate. One that
// cannot be read, or runs at a rate or for a time learning does not take,
// stops the run (bad input).
struct LearnRecording
{
    std::vector<float> samples;
    double sampleRate = 0.0;
};
LearnRecording readLearnRecording (const std::string& path, juce::AudioFormatManager& formats);

} // namespace voxtram::render
