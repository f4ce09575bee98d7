#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

namespace voxtram::render
{

// A reader for an audio file: the format its name says first, then any
// format that knows its contents (a FLAC file named .wav is read as FLAC).
std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::File& file);

// Why a file the readers refused cannot be read, as one phrase: "a WAV file in
// mu-law", "not a WAV, AIFF, FLAC or Ogg Vorbis file", ...
std::string whyUnreadable (const juce::File& file);

// A WAV header's fault that leaves it no audio to read (no channels, no
// sample rate, the audio before its format), or "" for none found.
std::string wavHeaderFault (const juce::File& file);

// How much audio a file really holds. Headers can promise more than is there
// (a file cut short, a streamed WAV that says 4 GB); the frames are counted
// from the file itself: its size for WAV and AIFF, a decoding pass for FLAC
// and Ogg Vorbis.
struct HeldAudio
{
    juce::int64 frames = 0;    // what can be rendered
    juce::int64 promised = 0;  // what the header says
    bool damaged = false;      // a decoding error in the middle of the file
    juce::int64 damagedAt = 0; // the frame where decoding first failed
    std::string mixedLayout;   // a chained Ogg stream whose parts differ in rate or channels: how
};

HeldAudio measureHeldAudio (const juce::File& file, juce::AudioFormatReader& reader);

} // namespace voxtram::render
