#include "engine/hits/HitOnsets.h"

#include "engine/filters/RbjDesign.h"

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
    float c[5][4] = {}; // b0, b1, b2, a1, a2 for each lane

    for (int b = 0; b < numBands; ++b)
    {
        const auto design = rbj::highPass (fs, std::min (corners[b], 0.4 * fs), 0.7071);
        const double values[5] = { design.b0, design.b1, design.b2, design.a1, design.a2 };

        for (int i = 0; i < 5; ++i)
            c[i][b] = (float) values[i];
    }

    for (auto& lanes : c)
        lanes[3] = lanes[0];

    bands.b0 = FourLanes::load (c[0]);
    bands.b1 = FourLanes::load (c[1]);
    bands.b2 = FourLanes::load (c[2]);
    bands.a1 = FourLanes::load (c[3]);
    bands.a2 = FourLanes::load (c[4]);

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
    ring.assign ((size_t) ringSize * 4, 0.0f);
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

    // The whole band must rise further: rumble and voice fluctuate there.
    const float further = tuning.wholeBandFurtherDb;
    const float rise = energyOf (riseDb), overTail = energyOf (overTailDb);
    bands.rise = FourLanes::of (rise, rise, energyOf (riseDb + further), rise);
    bands.overTail = FourLanes::of (overTail, overTail, energyOf (overTailDb + further), overTail);
}

void HitOnsetTracker::reset() noexcept
{
    const auto zero = FourLanes::all (0.0f);
    bands.s1 = bands.s2 = bands.level = bands.valley = bands.peak = bands.dipRun = zero;
    bands.armed = FourLanes::Mask::every();
    bands.dip = FourLanes::all (std::numeric_limits<float>::max());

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
    bands.tail = FourLanes::all (0.0f);
    bands.floor = bands.slow = bands.valley = FourLanes::all (assumedFloor);
    settling = settleSamples;
}

int HitOnsetTracker::push (const float* x, int numSamples) noexcept
{
    using Lanes = FourLanes;
    // The settings in every lane (N for "in all lanes").
    const Lanes levelSmoothingN = Lanes::all (levelSmoothing), slowSmoothingN = Lanes::all (slowSmoothing),
                valleyRiseN = Lanes::all (valleyRise), tailFallN = Lanes::all (tailFall), floorRiseN = Lanes::all (floorRise),
                dipFactorN = Lanes::all (dipFactor), returnFactorN = Lanes::all (returnFactor),
                floorFactorN = Lanes::all (floorFactor), lowestN = Lanes::all (lowest), underLoudestN = Lanes::all (underLoudest),
                dipSamplesN = Lanes::all ((float) dipSamples), one = Lanes::all (1.0f), zero = Lanes::all (0.0f),
                never = Lanes::all (std::numeric_limits<float>::max());

    // The bands' state lives in registers through the loop and goes back to
    // the member where a detection or a resumption works on it.
    Bands s = bands;
    int k = 0;

    for (; k < numSamples; ++k)
    {
        const float v = x[k];

        if (std::abs (v) < silentSample)
        {
            silentRun = std::min (silentRun + 1, silenceSamples);
        }
        else
        {
            if (silentRun >= silenceSamples)
            {
                bands = s;
                resumeAfterSilence();
                s = bands;
            }

            silentRun = 0;
        }

        // Per band: the high-passed sample; its smoothed energy (`level`),
        // kept in the ring; a slower level, which the valley follows down at
        // once and up at a limited pace, and the floor down at once and up
        // slowly; the tail (the level lagSamples ago, held at its peak and
        // falling); the threshold the level must pass.
        float* const now = ring.data() + (size_t) (sample & ringMask) * 4;
        const float* const lagged = ring.data() + (size_t) ((sample - lagSamples) & ringMask) * 4;
        const Lanes loudestTail = s.tail.greatest() * underLoudestN;
        const bool riseMasked = sample - lastDetection < riseMaskSamples;

        const Lanes in = Lanes::all (v);
        const Lanes y = s.b0 * in + s.s1;
        s.s1 = s.b1 * in - s.a1 * y + s.s2;
        s.s2 = s.b2 * in - s.a2 * y;
        const Lanes energy = y * y;
        s.level = s.level + (energy - s.level) * levelSmoothingN;
        s.level.store (now);
        s.slow = s.slow + (energy - s.slow) * slowSmoothingN;
        s.valley = minOf (s.slow, s.valley * valleyRiseN);
        s.tail = maxOf (Lanes::load (lagged), s.tail * tailFallN);

        if (settling == 0)
            s.floor = minOf (s.slow, s.floor * floorRiseN);

        s.peak = maxOf (s.peak, s.level);
        const Lanes dipped = s.peak * dipFactorN;
        const auto low = s.level < dipped;
        s.dipRun = select (low, s.dipRun + one, zero);
        s.armed = s.armed || s.dipRun >= dipSamplesN;
        s.dip = select (s.armed && low, minOf (s.dip, s.level), s.dip);

        // A rise well over the lowest lately and over the tail; or, after a
        // real dip, back near the last sound's peak and well over the dip: a
        // roll's next sound.
        Lanes rise = riseMasked ? never : maxOf (s.valley * s.rise, s.tail * s.overTail);
        rise = select (s.dip < dipped, minOf (rise, maxOf (s.dip * s.rise, s.peak * returnFactorN)), rise);

        const Lanes threshold = maxOf (maxOf (rise, loudestTail), maxOf (s.floor * floorFactorN, lowestN));
        const int risen = (s.level > threshold).firstSet();

        if (settling > 0)
            --settling;

        if (risen >= 0 && ! pending && sample - lastDetection >= maskSamples)
        {
            bands = s;
            detect (risen);
            s = bands;
        }

        const int64_t current = sample++;

        if (pending && current >= candidate.start + holdSamples)
        {
            pending = false;

            if (held())
            {
                candidate.confirmed = current;
                confirmedOnset = candidate;
                confirmedReady = true;
                ++k;
                break;
            }

            // A click: the next sound may start once it has passed.
            lastDetection = current - maskSamples + holdSamples;
            s.armed = FourLanes::Mask::every();
        }
    }

    bands = s;
    return k;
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

    bands.peak = bands.level;
    bands.armed = FourLanes::Mask::none();
    bands.dip = FourLanes::all (std::numeric_limits<float>::max());
    bands.dipRun = FourLanes::all (0.0f);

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
