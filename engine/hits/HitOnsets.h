#pragma once

#include "../RbjDesign.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace voxtram
{

// How readily a sound is taken to start. Levels are in dB of mean square
// over a short span of hops ("level", 3 hops) or a longer one ("slow
// level", 10 hops).
struct HitOnsetTuning
{
    float riseDb = 15.0f;    // the level over the lowest slow level since the last onset (30 hops at most)
    float overTailDb = 6.0f; // ... over the level a few hops before, held at its peak and falling
    float tailFallDbPerHop = 0.2f;
    float aboveFloorDb = 14.0f; // ... over the band's noise floor
    float lowestDb = -72.0f;    // nothing quieter starts a sound
    float startDb = 3.0f;       // the sound starts where the level first rose this far over that lowest level
    float confirmDb = 6.0f;     // the band's mean over the sound's first hops, over that lowest level
    float floorRiseDbPerSecond = 6.0f;
    float startFloorDb = -50.0f; // the floor assumed until the input shows its own
    int levelHops = 3, slowHops = 10, lookBackHops = 30, tailLagHops = 4;
    double restSeconds = 0.07; // after a sound starts, the next one may start this much later
};

// Finds where sounds start, a hop (about a millisecond) at a time, in three
// bands: above 600 Hz (every beatbox sound has its burst there, and a
// voice's low rumble or a breath into the microphone has little), above
// 4 kHz (a hi-hat over a kick's tail), and the whole band above 40 Hz (a
// kick that is all thump), which must rise 10 dB further, as rumble
// fluctuates there. A sound starts when a band's level
// rises well over the lowest it was since the last sound, over the last
// sound's tail, and over the band's noise floor; it counts once the
// following hops hold it (a click of a millisecond does not), and then the
// tracker rests a moment, so that one sound gives one onset.
class HitOnsetTracker
{
public:
    using Tuning = HitOnsetTuning;

    void prepare (double sampleRate, int decisionHops, const Tuning& tuning);
    void prepare (double sampleRate, int decisionHops) { prepare (sampleRate, decisionHops, Tuning {}); }
    void reset() noexcept;

    int hopSize() const noexcept { return hop; }

    // A hop is the millisecond's worth of samples nearest the rate's.
    static int hopSizeFor (double sampleRate) noexcept;

    // The longest hop, at 192 kHz and a little beyond.
    static constexpr int maxHopSize = 256;

    // Samples of the mono signal, no more than the current hop holds.
    void push (const float* x, int numSamples) noexcept;

    // Called after the last sample of each hop. A sound whose start is now
    // confirmed: `found`, the hop it started in and the hop in which its
    // rise was detected (hops counted from 0 at preparation). It is
    // confirmed decisionHops after the detection.
    struct Onset
    {
        bool found = false;
        int64_t startHop = 0, detectionHop = 0;
    };
    Onset endHop() noexcept;

    // A sound has started and waits for its confirmation.
    bool isPending() const noexcept { return pending; }

private:
    static constexpr int numBands = 3;
    static constexpr int historySize = 64, historyMask = historySize - 1;
    static constexpr float silenceDb = -140.0f;

    struct Filter
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, s1 = 0.0f, s2 = 0.0f;
    };

    struct Band
    {
        std::array<float, historySize> hopEnergy {}; // mean square of each hop
        std::array<float, historySize> level {};     // dB over the last levelHops hops
        std::array<float, historySize> slowLevel {}; // dB over the last slowHops hops
        float tail = silenceDb, floor = 0.0f;
    };

    static float at (const std::array<float, historySize>& h, int64_t index) noexcept
    {
        return h[(size_t) (index & historyMask)];
    }

    Tuning tuning;
    int hop = 48, decision = 8, restHops = 70;
    float floorRisePerHop = 0.006f;

    std::array<Filter, numBands> filters {};
    std::array<float, numBands> energy {};
    std::array<Band, numBands> bands {};

    int64_t hopIndex = -1;         // the hop just ended
    int64_t lastDetection = -1000; // hop of the last sound's detection

    bool pending = false;
    int64_t pendingStart = 0, pendingDetection = 0;
    int pendingBand = 0;
    float pendingReference = 0.0f;
};

} // namespace voxtram
