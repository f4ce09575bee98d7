/*
 * Carries MIDI from the audio thread to a JACK output port through a lock-free queue. push stamps
 * each event with an absolute frame time and queues it; JACK's process callback later takes out
 * the events of cycles gone by and writes them into the current one. Both sides reach JACK through
 * the client that open sets up and close takes down.
 */
#include "JackMidiPort.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>

JackMidiPort::JackMidiPort() = default;

JackMidiPort::~JackMidiPort()
{
    close();
}

bool JackMidiPort::open()
{
    if (client != nullptr)
        return true;

    jack_status_t status {};
    auto* c = jack_client_open ("VOXTRAM MIDI", JackNoStartServer, &status);

    if (c == nullptr)
        return false;

    auto* p = jack_port_register (c, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);

    if (p == nullptr || jack_set_process_callback (c, &JackMidiPort::processCallback, this) != 0 || jack_activate (c) != 0)
    {
        // Closing the client releases its port too, so this one call undoes whichever step failed;
        // the members stay null and open can be tried again.
        jack_client_close (c);
        return false;
    }

    port = p;
    client = c;
    return true;
}

void JackMidiPort::close()
{
    if (client == nullptr)
        return;

    auto* c = static_cast<jack_client_t*> (client);
    jack_deactivate (c);
    jack_client_close (c);
    client = nullptr;
    port = nullptr;
    fifo.reset();
}

void JackMidiPort::push (const juce::MidiBuffer& midi) noexcept
{
    auto* c = static_cast<jack_client_t*> (client);

    if (c == nullptr || midi.isEmpty())
        return;

    // The JACK cycle this block runs in began here (under JACK audio, the
    // very cycle; otherwise the latest one).
    const auto blockStart = jack_last_frame_time (c);

    for (const auto m : midi)
    {
        // Event holds three bytes, so longer messages such as SysEx are skipped.
        if (m.numBytes > 3 || fifo.getFreeSpace() < 1)
            continue;

        const auto scope = fifo.write (1);
        auto& e = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        e.frame = blockStart + (juce::uint32) m.samplePosition;
        e.size = (juce::uint8) m.numBytes;
        std::copy (m.data, m.data + m.numBytes, e.bytes);
    }
}

int JackMidiPort::processCallback (juce::uint32 numFrames, void* self)
{
    static_cast<JackMidiPort*> (self)->process (numFrames);
    return 0;
}

void JackMidiPort::process (juce::uint32 numFrames) noexcept
{
    auto* c = static_cast<jack_client_t*> (client);
    auto* buffer = jack_port_get_buffer (static_cast<jack_port_t*> (port), numFrames);
    jack_midi_clear_buffer (buffer);

    // Events of blocks that ran in earlier cycles, one period on.
    const auto cycleStart = jack_last_frame_time (c);

    while (fifo.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        const auto& e = events[(size_t) (size1 > 0 ? start1 : start2)];
        // Subtracting unsigned and reading the result as signed keeps the age right when the
        // 32-bit frame counter wraps.
        const auto age = (juce::int32) (cycleStart - e.frame); // > 0: from an earlier cycle

        if (age <= 0)
            break;

        // With 256 frames, an event 40 frames into the previous cycle has age 216 and lands at 256
        // - 216 = 40. One more than a period old would come out negative and goes to 0.
        const auto offset =
            (juce::uint32) std::clamp<juce::int64> ((juce::int64) numFrames - age, 0, (juce::int64) numFrames - 1);
        jack_midi_event_write (buffer, offset, e.bytes, e.size);
        fifo.finishedRead (1);
    }
}
