#pragma once

#include "Sessions.h"

#include <array>
#include <cstdint>
#include <vector>

namespace voxtram::hiteval
{

// A hit as the strip reported it: where its sound starts, when its class was
// known (both in samples of the recording) and the class.
struct ReportedHit
{
    int64_t onsetSample = 0;
    int64_t knownSample = 0;
    int hitClass = 0;
};

// Tallies over one or more recordings.
struct Tally
{
    static constexpr double toleranceSeconds = 0.05;

    int found = 0;                                  // annotated hits matched by a reported one
    int missed = 0;                                 // annotated hits nothing matched
    int extra = 0;                                  // reported hits matching no annotation
    std::array<std::array<int, 5>, 4> confusion {}; // [annotated class][reported class], classes 1..3 annotated
    std::vector<double> knownAfterMs;               // per found hit: from the annotated start to the class known
    double seconds = 0.0;                           // audio scored

    // Matches reported hits to annotations one to one, nearest first,
    // within the tolerance, and adds the outcome.
    void add (const std::vector<AnnotatedHit>& annotated, const std::vector<ReportedHit>& reported, double sampleRate,
              double lengthSeconds);
    void add (const Tally& other);

    double precision() const;
    double recall() const;
    double f() const;
    // Share of found hits of `hitClass` reported as that class; negative when none was found.
    double classAccuracy (int hitClass) const;
    double accuracy() const; // all classes together
    double meanKnownMs() const;
    double percentileKnownMs (double p) const;
};

} // namespace voxtram::hiteval
