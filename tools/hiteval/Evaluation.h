#pragma once

#include "HitScore.h"
#include "Sessions.h"

#include <ostream>

namespace voxtram::hiteval
{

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
                               std::ostream* dump = nullptr);

} // namespace voxtram::hiteval
