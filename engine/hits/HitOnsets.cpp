#include "HitOnsets.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
constexpr float wholeBandFurtherDb = 10.0f;

float toDb (float meanSquare) noexcept
{
    return meanSquare > 1.0e-14f ? 10.0f * std::log10 (meanSquare) : -140.0f;
}
} // namespace

int HitOnsetTracker::hopSizeFor (double sampleRate) noexcept
{
    return std::clamp ((int) std::lround (std::max (1000.0, sampleRate) * 0.001), 1, maxHopSize);
}

void HitOnsetTracker::prepare (double sampleRate, int decisionHops, const Tuning& t)
{
    const double fs = std::max (1000.0, sampleRate);
    tuning = t;
    tuning.levelHops = std::clamp (tuning.levelHops, 1, historySize / 2);
    tuning.slowHops = std::clamp (tuning.slowHops, 1, historySize / 2);
    tuning.lookBackHops = std::clamp (tuning.lookBackHops, 1, historySize / 2);
    tuning.tailLagHops = std::clamp (tuning.tailLagHops, 1, historySize / 2);
    hop = hopSizeFor (fs);
    decision = std::clamp (decisionHops, 1, historySize / 4);
    const double hopSeconds = hop / fs;
    restHops = std::max (decision + 1, (int) std::lround (t.restSeconds / hopSeconds));
    floorRisePerHop = (float) (t.floorRiseDbPerSecond * hopSeconds);

    const double corners[numBands] = { 600.0, 4000.0, 40.0 };

    for (int b = 0; b < numBands; ++b)
    {
        const auto c = rbj::highPass (fs, std::min (corners[b], 0.4 * fs), 0.7071);
        filters[(size_t) b] = { (float) c.b0, (float) c.b1, (float) c.b2, (float) c.a1, (float) c.a2, 0.0f, 0.0f };
    }

    reset();
}

void HitOnsetTracker::reset() noexcept
{
    for (auto& f : filters)
        f.s1 = f.s2 = 0.0f;

    energy = {};

    for (auto& b : bands)
    {
        b.hopEnergy.fill (0.0f);
        b.level.fill (silenceDb);
        b.slowLevel.fill (silenceDb);
        b.tail = silenceDb;
        b.floor = tuning.startFloorDb;
    }

    hopIndex = -1;
    lastDetection = -1000000; // a sound may start with the first sample
    pending = false;
}

void HitOnsetTracker::push (const float* x, int numSamples) noexcept
{
    static_assert (numBands == 3, "the bands run side by side below");

    // Three high-passes in transposed direct form II, side by side so that
    // their recurrences overlap: a, b, c the 600 Hz, 4 kHz and 40 Hz
    // filters; s1, s2 their states; e their hop's energies.
    const auto &a = filters[0], &b = filters[1], &c = filters[2];
    float a1 = a.s1, a2 = a.s2, b1 = b.s1, b2 = b.s2, c1 = c.s1, c2 = c.s2;
    float ea = energy[0], eb = energy[1], ec = energy[2];

    for (int k = 0; k < numSamples; ++k)
    {
        const float v = x[k];
        const float ya = a.b0 * v + a1;
        const float yb = b.b0 * v + b1;
        const float yc = c.b0 * v + c1;
        a1 = a.b1 * v - a.a1 * ya + a2;
        b1 = b.b1 * v - b.a1 * yb + b2;
        c1 = c.b1 * v - c.a1 * yc + c2;
        a2 = a.b2 * v - a.a2 * ya;
        b2 = b.b2 * v - b.a2 * yb;
        c2 = c.b2 * v - c.a2 * yc;
        ea += ya * ya;
        eb += yb * yb;
        ec += yc * yc;
    }

    filters[0].s1 = a1;
    filters[0].s2 = a2;
    filters[1].s1 = b1;
    filters[1].s2 = b2;
    filters[2].s1 = c1;
    filters[2].s2 = c2;
    energy = { ea, eb, ec };
}

HitOnsetTracker::Onset HitOnsetTracker::endHop() noexcept
{
    const int64_t t = ++hopIndex;
    const auto now = (size_t) (t & historyMask);

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        auto& band = bands[b];
        band.hopEnergy[now] = energy[b] / (float) hop;
        energy[b] = 0.0f;

        float shortSum = 0.0f, slowSum = 0.0f;

        for (int k = 0; k < tuning.slowHops; ++k)
        {
            const float e = t - k >= 0 ? at (band.hopEnergy, t - k) : 0.0f;
            slowSum += e;
            shortSum += k < tuning.levelHops ? e : 0.0f;
        }

        band.level[now] = toDb (shortSum / (float) tuning.levelHops);
        band.slowLevel[now] = toDb (slowSum / (float) tuning.slowHops);

        // The noise floor follows the slow level down at once and up slowly;
        // the tail is the level a few hops ago, held at its peak and falling.
        band.floor = band.slowLevel[now] < band.floor ? band.slowLevel[now] : band.floor + floorRisePerHop;
        const float lagged = t >= tuning.tailLagHops ? at (band.level, t - tuning.tailLagHops) : silenceDb;
        band.tail = std::max (lagged, band.tail - tuning.tailFallDbPerHop);
    }

    Onset onset;

    if (pending)
    {
        if (t < pendingDetection + decision)
            return onset;

        // The sound must hold over its first hops: the band's mean since its start.
        const auto& band = bands[(size_t) pendingBand];
        float sum = 0.0f;

        for (int64_t k = pendingStart; k <= t; ++k)
            sum += at (band.hopEnergy, k);

        pending = false;
        onset.found = toDb (sum / (float) (t - pendingStart + 1)) >= pendingReference + tuning.confirmDb;
        onset.startHop = pendingStart;
        onset.detectionHop = pendingDetection;
        return onset;
    }

    if (t - lastDetection < restHops)
        return onset;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];
        const float level = band.level[now];
        const float further = b == numBands - 1 ? wholeBandFurtherDb : 0.0f;

        if (level < band.tail + tuning.overTailDb + further || level < band.floor + tuning.aboveFloorDb
            || level < tuning.lowestDb)
            continue;

        const int64_t from = std::max ({ (int64_t) 0, t - tuning.lookBackHops, lastDetection });
        float lowest = silenceDb;

        if (from < t)
        {
            lowest = at (band.slowLevel, from);

            for (int64_t k = from + 1; k < t; ++k)
                lowest = std::min (lowest, at (band.slowLevel, k));
        }

        if (level < lowest + tuning.riseDb + further)
            continue;

        // It started where the level first rose a little over that lowest.
        int64_t start = t;

        while (start - 1 >= from && at (band.level, start - 1) >= lowest + tuning.startDb)
            --start;

        lastDetection = t;
        pending = true;
        pendingStart = start;
        pendingDetection = t;
        pendingBand = b;
        pendingReference = lowest;
        break;
    }

    return onset;
}

} // namespace voxtram
