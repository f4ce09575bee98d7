#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Where the processor's notes go beside its host's MIDI output: the
// standalone app hands it a port of its own (JUCE's JACK device has no
// MIDI). Called on the audio thread with each block's events; it must
// neither allocate nor wait.
class MidiOutlet
{
public:
    virtual ~MidiOutlet() = default;
    virtual void push (const juce::MidiBuffer& midi) noexcept = 0;
};
