/*
 * Turns each block's named hits into drum notes and remembers the sounding ones until their
 * note-offs fall due. Off times count from the start of the current block, so process must run
 * once per block with its true length to keep them right.
 */
#include "engine/hits/HitMidi.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

int noteForHit (int hitClass) noexcept
{
    for (const auto& n : hitNotes)
        if (n.hitClass == hitClass)
            return n.note;

    return 0;
}

void HitMidiOut::prepare (double sampleRate) noexcept
{
    noteSamples = std::max (1, (int) std::lround (noteSeconds * std::max (1.0, sampleRate)));
    // There is no MIDI buffer to write to here, so notes still held wait for the next process
    // call.
    endAtNextBlock = true;
}

int HitMidiOut::heldNotes() const noexcept
{
    return (int) std::count_if (held.begin(), held.end(),
                                [] (const Held& h)
                                {
        return h.note != 0;
    });
}

void HitMidiOut::endHeldNotes (juce::MidiBuffer& midi) noexcept
{
    for (auto& h : held)
    {
        if (h.note != 0)
            midi.addEvent (juce::MidiMessage::noteOff (channel, h.note), 0);

        h = {};
    }

    endAtNextBlock = false;
}

void HitMidiOut::process (const HitDetector& detector, int numSamples, juce::MidiBuffer& midi) noexcept
{
    // Runs before any hit is handled, so old notes end ahead of new ones at sample 0.
    if (endAtNextBlock)
        endHeldNotes (midi);

    // Notes that end at or before `sample`, in the order they end.
    const auto endDue = [this, &midi] (int sample)
    {
        for (;;)
        {
            Held* first = nullptr;

            for (auto& h : held)
                if (h.note != 0 && h.offAt <= sample && (first == nullptr || h.offAt < first->offAt))
                    first = &h;

            if (first == nullptr)
                return;

            midi.addEvent (juce::MidiMessage::noteOff (channel, first->note), std::max (0, first->offAt));
            *first = {};
        }
    };

    for (int i = 0; i < detector.numBlockHits(); ++i)
    {
        const auto& hit = detector.blockHit (i);
        const int note = noteForHit (hit.hitClass);

        if (note == 0)
            continue;

        // Keeps the event inside the block, even when numSamples is 0.
        const int at = std::clamp (hit.knownAt, 0, std::max (0, numSamples - 1));
        endDue (at);

        // The same note struck again while it sounds ends first.
        for (auto& h : held)
        {
            if (h.note == note)
            {
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), at);
                h = {};
            }
        }

        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocityForPeak (hit.velocityDb)), at);

        // A free entry is always found: there is one per mapped note, and this note's own entry
        // was just released.
        for (auto& h : held)
        {
            if (h.note == 0)
            {
                h = { note, at + noteSamples };
                break;
            }
        }
    }

    // At 44.1 kHz a note lasts 2205 samples. Struck at 100 in a 512-sample block, it is due at
    // 2305, then 1793, 1281, 769 and 257 as blocks pass, and ends in the fifth.
    endDue (numSamples - 1);

    for (auto& h : held)
        if (h.note != 0)
            h.offAt -= numSamples;
}

} // namespace voxtram
