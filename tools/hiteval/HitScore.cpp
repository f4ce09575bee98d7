/*
 * Scores the hits reported for a recording against its annotated sounds and keeps the outcome as
 * running totals. One add matches a recording's two lists and stores counts, a confusion table,
 * delays and levels; the other merges a finished Tally, so recordings can be pooled. Ratios,
 * percentiles and correlations are worked out from those raw totals when asked for, so pooled
 * figures weigh each sound alike, however the recordings were grouped. With nothing to measure,
 * the class accuracies answer -1 and the other figures 0.
 */
#include "HitScore.h"

#include "SoundStart.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace voxtram::hiteval
{

void Tally::add (const std::vector<AnnotatedHit>& annotated, const std::vector<ReportedHit>& reported, double sampleRate,
                 const std::vector<float>& samples)
{
    const double lengthSeconds = (double) samples.size() / sampleRate;

    // Every pair within the tolerance, closest first; each side used once.
    struct Pair
    {
        double distance;
        size_t a, r;
    };
    std::vector<Pair> pairs;

    for (size_t a = 0; a < annotated.size(); ++a)
        for (size_t r = 0; r < reported.size(); ++r)
        {
            const double d = std::abs ((double) reported[r].onsetSample / sampleRate - annotated[a].startSeconds);

            if (d <= toleranceSeconds)
                pairs.push_back ({ d, a, r });
        }

    // With sounds at 1.00 and 1.06 s and one hit at 1.04 s, both pairs qualify, at 0.04 and 0.02
    // s. The hit goes to the sound at 1.06 s and the one at 1.00 s is left as missed.
    std::sort (pairs.begin(), pairs.end(),
               [] (const Pair& x, const Pair& y)
               {
        return x.distance < y.distance;
    });
    std::vector<bool> annotatedUsed (annotated.size()), reportedUsed (reported.size());

    for (const auto& p : pairs)
    {
        if (annotatedUsed[p.a] || reportedUsed[p.r])
            continue;

        annotatedUsed[p.a] = reportedUsed[p.r] = true;
        const auto& hit = annotated[p.a];
        // A reported class outside 0 to 4 counts in the nearest end column. The annotated class is
        // used as it stands, so it must lie in 0 to 3, the table's rows.
        const int reportedClass = std::clamp (reported[p.r].hitClass, 0, 4);
        ++confusion[(size_t) hit.hitClass][(size_t) reportedClass];
        // Negative when the class was known before the annotated start, which is possible because
        // a matched onset may lie up to 50 ms ahead of it.
        knownAfterMs.push_back (1000.0 * ((double) reported[p.r].knownSample / sampleRate - hit.startSeconds));
        knownAfterOnsetMs.push_back (1000.0 * (double) (reported[p.r].knownSample - reported[p.r].onsetSample) / sampleRate);
        knownAfterSoundMs.push_back (
            1000.0 * (double) (reported[p.r].knownSample - (int64_t) soundStart (samples, sampleRate, hit.startSeconds))
            / sampleRate);
        ++found;

        // A start before the recording is held at sample 0, because a negative double must not be
        // cast to size_t. A start past the end leaves the loop below nothing to read.
        const auto from = (size_t) std::max (0.0, hit.startSeconds * sampleRate);
        const auto to = std::min (samples.size(), from + (size_t) (0.05 * sampleRate));
        float peak = 0.0f;

        for (size_t i = from; i < to; ++i)
            peak = std::max (peak, std::abs (samples[i]));

        // The floor keeps log10 away from zero: a silent stretch is entered as -100 dB.
        weights.push_back (
            { 20.0 * std::log10 (std::max (1.0e-5f, peak)), reported[p.r].velocity, reported[p.r].settledVelocity });
    }

    // A hit well before the first annotated sound is a ghost.
    ++recordings;

    // Relies on the annotations being in time order. With the first sound at 1.00 s, a hit at 0.94
    // s makes a ghost recording and one at 0.96 s does not. Several such hits still count the
    // recording once.
    if (! annotated.empty())
        for (const auto& r : reported)
            if ((double) r.onsetSample / sampleRate < annotated.front().startSeconds - toleranceSeconds)
            {
                ++ghostRecordings;
                break;
            }

    // Sides still unused after the matching are the misses and the extras, so ghost hits are among
    // the extras too.
    missed += (int) std::count (annotatedUsed.begin(), annotatedUsed.end(), false);
    extra += (int) std::count (reportedUsed.begin(), reportedUsed.end(), false);
    seconds += lengthSeconds;
}

void Tally::add (const Tally& o)
{
    // The argument must be another Tally, since a vector may not insert a range of its own
    // elements.
    found += o.found;
    missed += o.missed;
    extra += o.extra;

    for (size_t a = 0; a < confusion.size(); ++a)
        for (size_t r = 0; r < confusion[a].size(); ++r)
            confusion[a][r] += o.confusion[a][r];

    knownAfterMs.insert (knownAfterMs.end(), o.knownAfterMs.begin(), o.knownAfterMs.end());
    knownAfterOnsetMs.insert (knownAfterOnsetMs.end(), o.knownAfterOnsetMs.begin(), o.knownAfterOnsetMs.end());
    knownAfterSoundMs.insert (knownAfterSoundMs.end(), o.knownAfterSoundMs.begin(), o.knownAfterSoundMs.end());
    weights.insert (weights.end(), o.weights.begin(), o.weights.end());
    seconds += o.seconds;
    recordings += o.recordings;
    ghostRecordings += o.ghostRecordings;
}

double Tally::precision() const
{
    return found + extra > 0 ? (double) found / (found + extra) : 0.0;
}

double Tally::recall() const
{
    return found + missed > 0 ? (double) found / (found + missed) : 0.0;
}

// The harmonic mean leans towards the lower of the two: 0.9 and 0.1 give 0.18, not 0.5.
double Tally::f() const
{
    const double p = precision(), r = recall();
    return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
}

// The row holds found hits only, so missed sounds do not lower this figure; reports in columns 0
// and 4 do, as they count in the total.
double Tally::classAccuracy (int hitClass) const
{
    const auto& row = confusion[(size_t) hitClass];
    const int total = std::accumulate (row.begin(), row.end(), 0);
    return total > 0 ? (double) row[(size_t) hitClass] / total : -1.0;
}

double Tally::accuracy() const
{
    int right = 0, total = 0;

    for (int c = 1; c <= 3; ++c)
    {
        right += confusion[(size_t) c][(size_t) c];
        total += std::accumulate (confusion[(size_t) c].begin(), confusion[(size_t) c].end(), 0);
    }

    return total > 0 ? (double) right / total : -1.0;
}

double Tally::meanKnownMs() const
{
    if (knownAfterMs.empty())
        return 0.0;

    return std::accumulate (knownAfterMs.begin(), knownAfterMs.end(), 0.0) / (double) knownAfterMs.size();
}

double Tally::percentileKnownMs (double p) const
{
    if (knownAfterMs.empty())
        return 0.0;

    auto sorted = knownAfterMs;
    std::sort (sorted.begin(), sorted.end());
    // Nearest rank, without interpolation: p = 0.5 over 5 values gives ceil (2.5) - 1 = 2, the
    // third smallest. The clamp turns the -1 that p = 0 gives into index 0.
    const auto index = (size_t) std::clamp (std::ceil (p * (double) sorted.size()) - 1.0, 0.0, (double) sorted.size() - 1.0);
    return sorted[index];
}

double Tally::meanKnownAfterOnsetMs() const
{
    if (knownAfterOnsetMs.empty())
        return 0.0;

    return std::accumulate (knownAfterOnsetMs.begin(), knownAfterOnsetMs.end(), 0.0) / (double) knownAfterOnsetMs.size();
}

double Tally::meanKnownAfterSoundMs() const
{
    if (knownAfterSoundMs.empty())
        return 0.0;

    return std::accumulate (knownAfterSoundMs.begin(), knownAfterSoundMs.end(), 0.0) / (double) knownAfterSoundMs.size();
}

double Tally::percentileKnownAfterSoundMs (double p) const
{
    if (knownAfterSoundMs.empty())
        return 0.0;

    auto sorted = knownAfterSoundMs;
    std::sort (sorted.begin(), sorted.end());
    return sorted[(size_t) std::clamp (std::ceil (p * (double) sorted.size()) - 1.0, 0.0, (double) sorted.size() - 1.0)];
}

double Tally::velocityRankCorrelation (bool settled) const
{
    std::vector<double> peaks, velocities;

    for (const auto& w : weights)
    {
        peaks.push_back (w.peakDb);
        velocities.push_back (settled ? w.settledVelocity : w.velocity);
    }

    return rankCorrelation (peaks, velocities);
}

int Tally::loudButSoft (bool settled) const
{
    return (int) std::count_if (weights.begin(), weights.end(),
                                [settled] (const Weight& w)
                                {
        return w.peakDb > -20.0 && (settled ? w.settledVelocity : w.velocity) < 40;
    });
}

namespace
{
// Zero-based ranks in the order of the input: { 3, 1, 3 } gives { 1.5, 0, 1.5 }.
std::vector<double> ranks (const std::vector<double>& x)
{
    std::vector<size_t> order (x.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::sort (order.begin(), order.end(),
               [&x] (size_t a, size_t b)
               {
        return x[a] < x[b];
    });
    std::vector<double> r (x.size());

    for (size_t i = 0; i < order.size();)
    {
        size_t j = i;

        // Extends j to the end of a run of equal values, so that i to j share one rank, and the
        // outer loop then resumes after the run.
        while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]])
            ++j;

        for (size_t k = i; k <= j; ++k)
            r[order[k]] = 0.5 * (double) (i + j);

        i = j + 1;
    }

    return r;
}
} // namespace

double rankCorrelation (const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() < 2 || a.size() != b.size())
        return 0.0;

    // This is the ordinary linear correlation taken on ranks, so only the order of the values
    // matters, not their spacing.
    const auto ra = ranks (a), rb = ranks (b);
    const double n = (double) a.size();
    const double ma = std::accumulate (ra.begin(), ra.end(), 0.0) / n, mb = std::accumulate (rb.begin(), rb.end(), 0.0) / n;
    double sab = 0.0, saa = 0.0, sbb = 0.0;

    for (size_t i = 0; i < ra.size(); ++i)
    {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }

    // A series whose values are all equal has no spread in its ranks; 0 is returned instead of
    // dividing by zero.
    return saa > 0.0 && sbb > 0.0 ? sab / std::sqrt (saa * sbb) : 0.0;
}

} // namespace voxtram::hiteval
