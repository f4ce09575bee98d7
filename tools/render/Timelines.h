#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace voxtram::render
{

// A hit heard in a render: where its sound starts in the input (samples),
// its class and the velocity of its note (from the sound's settled peak:
// the renderer has no deadline to keep), and its number in the detector's
// count.
struct TimelineHit
{
    int64_t onsetSample = 0;
    int hitClass = 0;
    int velocity = 0;
    uint32_t number = 0;
};

// "time_s,class,velocity", then a line per hit (time in seconds, class by
// its name: Kick, Snare, Hi-hat, Inward K).
std::string hitsCsv (const std::vector<TimelineHit>& hits, double sampleRate);

// An Audacity label track: "start<TAB>end<TAB>class", end = start.
std::string labelTrack (const std::vector<TimelineHit>& hits, double sampleRate);

// A standard MIDI file, type 0, 480 ticks per quarter note at 120 bpm in
// 4/4: each hit its drum note on channel 10 at its onset, ending 50 ms later.
juce::MemoryBlock standardMidiFile (const std::vector<TimelineHit>& hits, double sampleRate);

// Ticks per second in that file: 480 per quarter note, two quarter notes a second.
constexpr double midiTicksPerSecond = 960.0;

} // namespace voxtram::render
