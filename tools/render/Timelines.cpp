/*
 * Writes the hits of a render as CSV, as a label track and as a MIDI file. All three walk the same
 * hit list and turn onset samples into time with the given sample rate, which must be that of the
 * source and above zero.
 */
#include "Timelines.h"

#include "engine/hits/HitMidi.h"

#include <cmath>
#include <cstdio>

namespace voxtram::render
{
namespace
{
std::string seconds (int64_t sample, double sampleRate)
{
    char text[32];
    // Six decimals keep neighbouring samples apart at common rates: one sample at 48 kHz is
    // 0.000021 s, and sample 24000 reads "0.500000".
    std::snprintf (text, sizeof (text), "%.6f", (double) sample / sampleRate);
    return text;
}
} // namespace

std::string hitsCsv (const std::vector<TimelineHit>& hits, double sampleRate)
{
    std::string text = "time_s,class,velocity\n";

    for (const auto& h : hits)
        text += seconds (h.onsetSample, sampleRate) + "," + hitClassName (h.hitClass) + "," + std::to_string (h.velocity) + "\n";

    return text;
}

std::string labelTrack (const std::vector<TimelineHit>& hits, double sampleRate)
{
    std::string text;

    for (const auto& h : hits)
    {
        const auto t = seconds (h.onsetSample, sampleRate);
        text += t + "\t" + t + "\t" + hitClassName (h.hitClass) + "\n";
    }

    return text;
}

juce::MemoryBlock standardMidiFile (const std::vector<TimelineHit>& hits, double sampleRate)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0); // 120 bpm
    // 4/4, a metronome click every 24 MIDI clocks, 8 32nd notes a quarter.
    const juce::uint8 timeSignature[] = { 0xff, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 };
    track.addEvent (juce::MidiMessage (timeSignature, (int) sizeof (timeSignature)), 0.0);
    // A note's length in ticks: 50 ms * 960 = 48.
    const auto length = std::round (HitMidiOut::noteSeconds * midiTicksPerSecond);

    for (const auto& h : hits)
    {
        const int note = noteForHit (h.hitClass);

        // Zero stands for a class without a drum note; such a hit stays out of the MIDI file.
        if (note == 0)
            continue;

        const auto tick = std::round ((double) h.onsetSample / sampleRate * midiTicksPerSecond);
        // The cast picks the noteOn overload that takes a velocity of 0 to 127; the float one
        // expects 0 to 1.
        track.addEvent (juce::MidiMessage::noteOn (HitMidiOut::channel, note, (juce::uint8) h.velocity), tick);
        track.addEvent (juce::MidiMessage::noteOff (HitMidiOut::channel, note), tick + length);
    }

    // Pairing looks forward from each note-on for its note-off, so the events must be in time
    // order first.
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    // Must agree with the tempo event and midiTicksPerSecond: 480 ticks * 2 quarters a second =
    // 960.
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

} // namespace voxtram::render
