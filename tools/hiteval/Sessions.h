#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace voxtram::hiteval
{

// A sound as the annotations name it, numbered as the hit engine numbers
// its classes (1 Kick, 2 Snare, 3 Hi-hat).
struct AnnotatedHit
{
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    int hitClass = 0;
};

struct Recording
{
    juce::File audio;
    std::vector<AnnotatedHit> hits;
};

// One folder of the share: single-sound takes (Kick_, Snare_, HH_) with
// freestyles, or a phrase (..P2) with an improvisation (..I2).
struct Session
{
    std::string name;
    std::string performer;           // their initials: one performer may have several sessions
    std::vector<Recording> takes[3]; // by class - 1: what LEARN hears for each class
    Recording phrase;                // taught from its annotated hits when there are no takes
    std::vector<Recording> scored;   // freestyles, or the improvisation

    bool teachable() const;
    bool hasPhrase() const { return phrase.audio != juce::File(); }
};

// Reads "time,class" lines in pairs (a sound's start, then its end); a
// second line holding something other than a class (a beat number) still
// ends the sound. Class names may carry spaces around them.
std::vector<AnnotatedHit> readAnnotations (const juce::File& csv);

// Who made a session: the initials its participant_data.csv gives (lines of
// "field,value" or "field;value"), or the folder's name up to its first '_'.
std::string performerOf (const juce::File& folder);

// Every session folder under `root`, by name; folders without annotated
// recordings are left out.
std::vector<Session> findSessions (const juce::File& root);

// Mono samples of a whole file (the channels averaged) and its rate.
struct Audio
{
    std::vector<float> samples;
    double sampleRate = 0.0;
};

Audio readAudio (const juce::File& file, juce::AudioFormatManager& formats);

} // namespace voxtram::hiteval
