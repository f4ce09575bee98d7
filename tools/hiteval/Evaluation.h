#pragma once

#include "HitScore.h"
#include "Sessions.h"

#include "engine/hits/HitOnsets.h"

#include <ostream>

namespace voxtram::hiteval
{

// The quietest `seconds` of a recording (looked for every `stepSeconds`):
// its room and microphone noise.
std::vector<float> quietestStretch (const std::vector<float>& x, double fs, double seconds, double stepSeconds);

struct SessionResult
{
    std::string session;
    Tally tally;
    int learnedMask = 0; // classes LEARN took, when taught
};

// Plays a session's scored recordings through a fresh processor in blocks of
// `blockSize` at the files' own rates and scores what it reports. When
// `teach` is set, the performer first teaches every class there is material
// for, three LEARN passes each, through the processor's own startLearning:
// from the class's single-sound take, or from the phrase's annotated hits of
// that class played one after another.
//
// With `dump` set, every hit heard (teaching and scored) is written to it as
// a CSV line: session, what was played (taught class, or "play"), onset in
// seconds, reported class, then the untaught rule's features and the timbre.
SessionResult evaluateSession (const Session& session, int blockSize, bool teach, juce::AudioFormatManager& formats,
                               const HitOnsetTuning& tuning, std::ostream* dump = nullptr);

// Every hit heard in every annotated recording of the session (its
// single-sound takes, its phrase and its scored recordings), played untaught
// in blocks of 32, one CSV line each: session, recording, kind (take,
// phrase, scored), onset in seconds, reported class, peak at the naming and
// settled (dBFS), the annotated class of the sound it matches (0: none),
// the untaught rule's five features, the timbre and the shape. Material to learn
// from.
void dumpAnnotated (const Session& session, juce::AudioFormatManager& formats, const HitOnsetTuning& tuning, std::ostream& out);

// The same for one recording played untaught, its hits labelled by the
// annotated sounds given.
void dumpPlayed (const Audio& audio, const std::vector<AnnotatedHit>& annotated, const std::string& session,
                 const std::string& recording, const std::string& kind, const HitOnsetTuning& tuning, std::ostream& out);

// Each scored recording of the session taught from the first half of its
// annotations, as a performer teaches from a corrected label track (every
// hit heard within 50 ms of an annotated start corrected to its class), and
// scored on its second half.
SessionResult evaluateSecondHalves (const Session& session, int blockSize, juce::AudioFormatManager& formats,
                                    const HitOnsetTuning& tuning);

// What a recording's sounds were reported as: every hit with its velocities.
std::vector<ReportedHit> playRecording (const Audio& audio, int blockSize, const HitOnsetTuning& tuning);

} // namespace voxtram::hiteval
