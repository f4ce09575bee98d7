#include "Timelines.h"

#include "engine/hits/HitMidi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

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
    const auto length = std::round (HitMidiOut::noteSeconds * midiTicksPerSecond);

    // Each drum's note-off falls 50 ms after its note-on, unless the same
    // drum is struck again sooner: then it ends one tick before the new
    // note-on (at the same tick, ordered first, when the two are closer), as
    // the live output ends it, so that every note-on has one note-off after it.
    struct Sounding
    {
        int note = 0;
        double onTick = 0.0;
    };
    std::vector<Sounding> sounding;
    auto inOrder = hits;
    std::stable_sort (inOrder.begin(), inOrder.end(),
                      [] (const TimelineHit& a, const TimelineHit& b)
                      {
        return a.onsetSample < b.onsetSample;
    });

    const auto end = [&track, length] (const Sounding& s, double before)
    {
        const auto tick = std::min (s.onTick + length, std::max (s.onTick, before - 1.0));
        track.addEvent (juce::MidiMessage::noteOff (HitMidiOut::channel, s.note), tick);
    };

    for (const auto& h : inOrder)
    {
        const int note = noteForHit (h.hitClass);

        if (note == 0)
            continue;

        const auto tick = std::round ((double) h.onsetSample / sampleRate * midiTicksPerSecond);
        const auto same = std::find_if (sounding.begin(), sounding.end(),
                                        [note] (const Sounding& s)
                                        {
            return s.note == note;
        });

        if (same != sounding.end())
        {
            end (*same, tick);
            sounding.erase (same);
        }

        track.addEvent (juce::MidiMessage::noteOn (HitMidiOut::channel, note, (juce::uint8) h.velocity), tick);
        sounding.push_back ({ note, tick });
    }

    for (const auto& s : sounding)
        end (s, std::numeric_limits<double>::infinity());

    // Stable: at one tick, a note-off added before a note-on stays before it.
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

} // namespace voxtram::render
