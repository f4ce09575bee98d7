#pragma once

#include "engine/hits/HitDetector.h"
#include "engine/hits/HitVelocity.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace voxtram
{

// The General MIDI drum note each hit plays, on channel 10.
struct HitNote
{
    int hitClass;
    int note;
};

constexpr HitNote hitNotes[] = {
    { (int) HitClass::Kick, 36 },    // Bass Drum 1
    { (int) HitClass::Snare, 38 },   // Acoustic Snare
    { (int) HitClass::HiHat, 42 },   // Closed Hi-Hat
    { (int) HitClass::InwardK, 37 }, // Side Stick
};

// The note of a hit class, 0 for none.
int noteForHit (int hitClass) noexcept;

// Turns the hits the detector names into MIDI: a note-on at the sample
// where each hit is known, its note-off 50 ms later, across blocks. A note
// struck again while it sounds ends first, at the same sample.
class HitMidiOut
{
public:
    static constexpr int channel = 10;
    static constexpr double noteSeconds = 0.05;

    // Held notes end at the first sample of the next block.
    void prepare (double sampleRate) noexcept;

    // The block's note-ons for the hits the detector named in it, and the
    // note-offs that fall due in it.
    void process (const HitDetector& detector, int numSamples, juce::MidiBuffer& midi) noexcept;

    // Ends every held note at the block's first sample and plays nothing new
    // (bypass).
    void endHeldNotes (juce::MidiBuffer& midi) noexcept;

    int heldNotes() const noexcept;

private:
    struct Held
    {
        int note = 0;  // 0: none
        int offAt = 0; // its note-off, in samples from the current block's start
    };

    std::array<Held, std::size (hitNotes)> held {};
    int noteSamples = 2205;
    bool endAtNextBlock = false;
};

} // namespace voxtram
