#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace voxtram
{
class ChannelStrip;
}

namespace voxtram::render
{

// A short beatbox loop for the renderer's --demo: kicks, snares, hi-hats,
// an inward K and some breath noise, as a dynamic microphone would give them
// (hits peaking around -12 dBFS over a room floor near -62 dBFS), stereo.
juce::AudioBuffer<float> makeDemoLoop (double sampleRate);

// Teaches the strip the loop's kick, snare and hi-hat as a performer
// would: three LEARN passes of each, the sound repeated throughout.
void teachDemoSounds (ChannelStrip& strip, double sampleRate, int blockSize);

} // namespace voxtram::render
