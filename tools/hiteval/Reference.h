#pragma once

#include "HitScore.h"
#include "Sessions.h"

#include <array>
#include <cstddef>
#include <vector>

namespace voxtram::hiteval
{

// A plain reference for naming hits, beside the engine's own figures: the
// three nearest taught sounds by 16 level-free log band energies (60 Hz to
// 16 kHz, geometric bands), spectral centroid and zero-crossing rate over
// 10 ms, standardised over the taught sounds. It reads each annotated sound
// from its steepest rise near the annotated start, so it measures naming
// alone: every sound is found.
namespace reference
{
constexpr int numBands = 16;
constexpr int size = numBands + 2;
constexpr double windowSeconds = 0.01, longestWindowSeconds = 0.08;
constexpr int neighbours = 3;
using Print = std::array<float, size>;

// Where the 1 ms energy rises most, in dB over the millisecond before, from
// 20 ms before the annotated start to 30 ms after it.
size_t steepestRise (const std::vector<float>& samples, double sampleRate, double annotatedSeconds);

// The print of the 10 ms (or `seconds`, up to the longest) from `start`
// (zeros past the end).
Print printAt (const std::vector<float>& samples, double sampleRate, size_t start, double seconds = windowSeconds);

struct Example
{
    Print print {};
    int hitClass = 0;
};

// The prints of the annotated sounds whose start lies in [fromSeconds, toSeconds).
std::vector<Example> examplesOf (const std::vector<float>& samples, double sampleRate, const std::vector<AnnotatedHit>& hits,
                                 double fromSeconds = 0.0, double toSeconds = 1.0e30, double seconds = windowSeconds);

// Names sounds by their nearest taught examples.
class Naming
{
public:
    explicit Naming (std::vector<Example> taught);

    // The class most of the three nearest hold (the nearest's on a tie); 0 untaught.
    int name (const Print& print) const;
    bool taught() const { return ! examples.empty(); }

private:
    std::vector<Example> examples; // standardised
    Print mean {}, scale {};
    Print standardised (const Print& p) const;
};

// What `naming` calls each of `sounds`, counted into `tally` as found hits.
void score (const Naming& naming, const std::vector<Example>& sounds, Tally& tally);

// A session's scored recordings named from the same material LEARN hears
// (its single-sound takes, or its phrase's annotated sounds when it has no
// takes), and each scored recording named from its own first half's
// annotated sounds and scored on its second half.
struct SessionFigures
{
    Tally fromTakes, fromPlaying;
};

SessionFigures evaluateSession (const Session& session, juce::AudioFormatManager& formats, double seconds = windowSeconds);
} // namespace reference

} // namespace voxtram::hiteval
