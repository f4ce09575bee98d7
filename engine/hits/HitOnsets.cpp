#include "HitOnsets.h"

#include "../RbjDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voxtram
{
namespace
{
float energyOf (float db) noexcept
{
    return std::pow (10.0f, 0.1f * db);
}

int samplesOf (double ms, double fs) noexcept
{
    return std::max (1, (int) std::lround (ms * 0.001 * fs));
}

// Below this a sample is digital silence.
constexpr float silentSample = 1.0e-8f;
} // namespace

void HitOnsetTracker::prepare (double sampleRate, const Tuning& t)
{
    fs = std::max (1000.0, sampleRate);
    tuning = t;

    const double corners[numBands] = { 600.0, 4000.0, 40.0 };

    for (int b = 0; b < numBands; ++b)
    {
        const auto c = rbj::highPass (fs, std::min (corners[b], 0.4 * fs), 0.7071);
        auto& band = bands[(size_t) b];
        band.b0 = (float) c.b0;
        band.b1 = (float) c.b1;
        band.b2 = (float) c.b2;
        band.a1 = (float) c.a1;
        band.a2 = (float) c.a2;
    }

    levelSmoothing = (float) (1.0 - std::exp (-1.0 / (std::max (0.05, (double) t.levelMs) * 0.001 * fs)));
    slowSmoothing = (float) (1.0 - std::exp (-1.0 / (std::max (0.05, (double) t.slowLevelMs) * 0.001 * fs)));

    lagSamples = samplesOf (t.lagMs, fs);
    dipSamples = samplesOf (t.dipMs, fs);
    lookBackSamples = samplesOf (t.lookBackMs, fs);
    holdSamples = samplesOf (t.holdMs, fs);
    maskSamples = std::max (holdSamples + 1, samplesOf (t.maskMs, fs));
    riseMaskSamples = std::max (maskSamples, samplesOf (t.riseMaskMs, fs));
    settleSamples = samplesOf (t.settleMs, fs);
    silenceSamples = samplesOf (t.silenceMs, fs);

    startFactor = energyOf (t.startDb);
    dipFactor = energyOf (-t.dipDb);
    returnFactor = energyOf (-t.returnDb);
    underLoudest = energyOf (-t.underLoudestDb);
    holdFactor = energyOf (-t.holdDb);
    tailFall = (float) std::pow (10.0, -0.1 * t.tailFallDbPerMs * 1000.0 / fs);
    floorRise = (float) std::pow (10.0, 0.1 * t.floorRiseDbPerSecond / fs);
    valleyRise = (float) std::pow (10.0, 0.1 * t.valleyRiseDbPerMs * 1000.0 / fs);
    assumedFloor = energyOf (t.assumedFloorDb);
    setSensitivity (sensitivity);

    // The rings reach back past a sound's look-back and hold.
    ringSize = 1;

    while (ringSize < 2 * (std::max (lagSamples, lookBackSamples) + holdSamples) + 2)
        ringSize *= 2;

    ringMask = ringSize - 1;
    ring.assign ((size_t) (numBands * ringSize), 0.0f);
    reset();
}

void HitOnsetTracker::setSensitivity (float amount) noexcept
{
    sensitivity = std::clamp (amount, 0.0f, 1.0f);

    // u: 1 turned fully down, 0 as tuned, -1 fully up.
    const float u = 1.0f - 2.0f * sensitivity;
    const float riseDb = std::max (3.0f, tuning.riseDb + 4.0f * u);
    const float overTailDb = std::max (1.0f, tuning.overTailDb + 3.0f * u);
    floorFactor = energyOf (std::max (3.0f, tuning.aboveFloorDb + 12.0f * u));
    lowest = energyOf (tuning.lowestDb + (u > 0.0f ? 33.0f : 30.0f) * u);

    for (int b = 0; b < numBands; ++b)
    {
        const float further = b == numBands - 1 ? tuning.wholeBandFurtherDb : 0.0f;
        bands[(size_t) b].rise = energyOf (riseDb + further);
        bands[(size_t) b].overTail = energyOf (overTailDb + further);
    }
}

void HitOnsetTracker::reset() noexcept
{
    for (auto& b : bands)
    {
        b.s1 = b.s2 = b.level = b.valley = b.peak = 0.0f;
        b.armed = true;
        b.dip = std::numeric_limits<float>::max();
    }

    std::fill (ring.begin(), ring.end(), 0.0f);
    sample = 0;
    lastDetection = -(int64_t) riseMaskSamples; // a sound may start with the first sample
    silentRun = silenceSamples;                 // as if the input had just stopped
    resumeAfterSilence();
    pending = false;
    confirmedReady = false;
}

void HitOnsetTracker::resumeAfterSilence() noexcept
{
    // Nothing was sounding; how loud the room is, is not known yet.
    for (auto& b : bands)
    {
        b.tail = 0.0f;
        b.floor = b.slow = b.valley = assumedFloor;
    }

    settling = settleSamples;
}

int HitOnsetTracker::push (const float* x, int numSamples) noexcept
{
    static_assert (numBands == 3, "the bands run side by side below");
    auto &a = bands[0], &h = bands[1], &w = bands[2];
    float* const ringA = ring.data();
    float* const ringH = ringA + ringSize;
    float* const ringW = ringH + ringSize;

    for (int k = 0; k < numSamples; ++k)
    {
        const float v = x[k];

        if (std::abs (v) < silentSample)
        {
            silentRun = std::min (silentRun + 1, silenceSamples);
        }
        else
        {
            if (silentRun >= silenceSamples)
                resumeAfterSilence();

            silentRun = 0;
        }

        // Per band: the high-passed sample; its smoothed energy (`level`),
        // kept in the ring; a slower level, which the valley follows down at
        // once and up at a limited pace, and the floor down at once and up
        // slowly; the tail (the level lagSamples ago, held at its peak and
        // falling); the threshold the level must pass.
        const auto now = (size_t) (sample & ringMask), lagged = (size_t) ((sample - lagSamples) & ringMask);
        const bool floorFollows = settling == 0;
        const float loudestTail = std::max ({ a.tail, h.tail, w.tail }) * underLoudest;
        const bool riseMasked = sample - lastDetection < riseMaskSamples;
        int risen = -1;

        const auto run = [&] (Band& b, float* r, int index)
        {
            const float y = b.b0 * v + b.s1;
            b.s1 = b.b1 * v - b.a1 * y + b.s2;
            b.s2 = b.b2 * v - b.a2 * y;
            b.level += (y * y - b.level) * levelSmoothing;
            r[now] = b.level;
            b.slow += (y * y - b.slow) * slowSmoothing;
            b.valley = std::min (b.slow, b.valley * valleyRise);
            b.tail = std::max (r[lagged], b.tail * tailFall);

            if (floorFollows)
                b.floor = std::min (b.slow, b.floor * floorRise);

            b.peak = std::max (b.peak, b.level);
            const bool low = b.level < b.peak * dipFactor;
            b.dipRun = low ? b.dipRun + 1 : 0;
            b.armed = b.armed || b.dipRun >= dipSamples;

            if (b.armed && low)
                b.dip = std::min (b.dip, b.level);

            // A rise well over the lowest lately and over the tail; or,
            // after a real dip, back near the last sound's peak and well
            // over the dip: a roll's next sound.
            float rise = riseMasked ? std::numeric_limits<float>::max() : std::max (b.valley * b.rise, b.tail * b.overTail);

            if (b.dip < b.peak * dipFactor)
                rise = std::min (rise, std::max (b.dip * b.rise, b.peak * returnFactor));

            const float threshold = std::max (std::max (rise, loudestTail), std::max (b.floor * floorFactor, lowest));

            if (b.level > threshold && risen < 0)
                risen = index;
        };

        run (a, ringA, 0);
        run (h, ringH, 1);
        run (w, ringW, 2);

        if (settling > 0)
            --settling;

        if (risen >= 0 && ! pending && sample - lastDetection >= maskSamples)
            detect (risen);

        const int64_t current = sample++;

        if (pending && current >= candidate.start + holdSamples)
        {
            pending = false;

            if (held())
            {
                candidate.confirmed = current;
                confirmedOnset = candidate;
                confirmedReady = true;
                return k + 1;
            }

            // A click: the next sound may start once it has passed.
            lastDetection = current - maskSamples + holdSamples;

            for (auto& b : bands)
                b.armed = true;
        }
    }

    return numSamples;
}

void HitOnsetTracker::detect (int band) noexcept
{
    // The sound starts where the band's level first rose startDb over the
    // lowest it held in the look-back before the detection.
    const int64_t d = sample;
    const int64_t from = std::max (d - lookBackSamples, d - ringSize + 2 * holdSamples + 1);
    float valley = ringAt (band, d);

    for (int64_t i = from; i < d; ++i)
        valley = std::min (valley, ringAt (band, i));

    const float startLevel = std::max (valley * startFactor, lowest);
    int64_t start = d;

    while (start > from && ringAt (band, start - 1) > startLevel)
        --start;

    for (auto& b : bands)
    {
        b.peak = b.level;
        b.armed = false;
        b.dip = std::numeric_limits<float>::max();
        b.dipRun = 0;
    }

    lastDetection = d;
    pending = true;
    candidate = { start, d, d };
    candidateBand = band;
}

bool HitOnsetTracker::held() const noexcept
{
    // holdSamples after the start, the level of the band that heard the rise
    // is still within holdDb of its peak since the start (a click's low
    // thump in the whole band does not make it a sound).
    const int64_t end = candidate.start + holdSamples;
    float peak = 0.0f;

    for (int64_t i = candidate.start; i <= end; ++i)
        peak = std::max (peak, ringAt (candidateBand, i));

    return peak > lowest && ringAt (candidateBand, end) >= peak * holdFactor;
}

} // namespace voxtram
