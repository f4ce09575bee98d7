#pragma once

#include "core/host/MidiOutlet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

// The standalone app's MIDI port under JACK. JUCE's JACK audio device has
// no MIDI, so the app opens a JACK client of its own, "VOXTRAM MIDI", with
// one MIDI output port "out", and sends there what the processor's blocks
// send: each event one JACK period later than its block, at its offset in
// that block (every event equally late, none reordered).
class JackMidiPort : public MidiOutlet
{
public:
    JackMidiPort();
    ~JackMidiPort();

    // Message thread: opens the client and its port; false when no JACK
    // server runs (the app's MIDI output device in its settings serves then).
    bool open();
    void close();
    bool isOpen() const noexcept { return client != nullptr; }

    // Audio thread: queues the block's events, timed from the JACK cycle the
    // block runs in. Allocates nothing; events beyond the queue's room are
    // dropped.
    void push (const juce::MidiBuffer& midi) noexcept override;

private:
    struct Event
    {
        juce::uint32 frame = 0;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
    };

    static int processCallback (juce::uint32 numFrames, void* self);
    void process (juce::uint32 numFrames) noexcept;

    void* client = nullptr; // jack_client_t
    void* port = nullptr;   // jack_port_t
    static constexpr int capacity = 1024;
    juce::AbstractFifo fifo { capacity };
    std::array<Event, capacity> events {};
};
