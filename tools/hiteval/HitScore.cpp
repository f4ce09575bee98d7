#include "HitScore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace voxtram::hiteval
{

void Tally::add (const std::vector<AnnotatedHit>& annotated, const std::vector<ReportedHit>& reported, double sampleRate,
                 double lengthSeconds)
{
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
        const int reportedClass = std::clamp (reported[p.r].hitClass, 0, 4);
        ++confusion[(size_t) hit.hitClass][(size_t) reportedClass];
        knownAfterMs.push_back (1000.0 * ((double) reported[p.r].knownSample / sampleRate - hit.startSeconds));
        ++found;
    }

    missed += (int) std::count (annotatedUsed.begin(), annotatedUsed.end(), false);
    extra += (int) std::count (reportedUsed.begin(), reportedUsed.end(), false);
    seconds += lengthSeconds;
}

void Tally::add (const Tally& o)
{
    found += o.found;
    missed += o.missed;
    extra += o.extra;

    for (size_t a = 0; a < confusion.size(); ++a)
        for (size_t r = 0; r < confusion[a].size(); ++r)
            confusion[a][r] += o.confusion[a][r];

    knownAfterMs.insert (knownAfterMs.end(), o.knownAfterMs.begin(), o.knownAfterMs.end());
    seconds += o.seconds;
}

double Tally::precision() const
{
    return found + extra > 0 ? (double) found / (found + extra) : 0.0;
}

double Tally::recall() const
{
    return found + missed > 0 ? (double) found / (found + missed) : 0.0;
}

double Tally::f() const
{
    const double p = precision(), r = recall();
    return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
}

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
    const auto index = (size_t) std::clamp (std::ceil (p * (double) sorted.size()) - 1.0, 0.0, (double) sorted.size() - 1.0);
    return sorted[index];
}

} // namespace voxtram::hiteval
