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
    int velocity = 0;        // as the live note plays it
    int settledVelocity = 0; // from the sound's settled peak, as the renderer's files give it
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
    std::vector<double> knownAfterOnsetMs;          // ... from the start the engine found to the class known
    std::vector<double> knownAfterSoundMs;          // ... from where the annotated sound really starts (soundStart)
    double seconds = 0.0;                           // audio scored
    int recordings = 0, ghostRecordings = 0;        // recordings scored, those with a hit before their first sound

    // Per found hit: the annotated sound's peak over its first 50 ms, and
    // the velocities it was given.
    struct Weight
    {
        double peakDb;
        int velocity, settledVelocity;
    };
    std::vector<Weight> weights;

    // Matches reported hits to annotations one to one, nearest first,
    // within the tolerance, and adds the outcome.
    void add (const std::vector<AnnotatedHit>& annotated, const std::vector<ReportedHit>& reported, double sampleRate,
              const std::vector<float>& samples);
    void add (const Tally& other);

    double precision() const;
    double recall() const;
    double f() const;
    // Share of found hits of `hitClass` reported as that class; negative when none was found.
    double classAccuracy (int hitClass) const;
    double accuracy() const; // all classes together
    double meanKnownMs() const;
    double percentileKnownMs (double p) const;
    double meanKnownAfterOnsetMs() const;
    double meanKnownAfterSoundMs() const;
    double percentileKnownAfterSoundMs (double p) const;

    // Spearman's rank correlation of a velocity with the annotated sound's
    // 50 ms peak, and how many sounds peaking above -20 dBFS got a velocity
    // below 40.
    double velocityRankCorrelation (bool settled) const;
    int loudButSoft (bool settled) const;
};

// Rank correlation of two equally long series (ties share their mean rank).
double rankCorrelation (const std::vector<double>& a, const std::vector<double>& b);

} // namespace voxtram::hiteval
