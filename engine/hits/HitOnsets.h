#pragma once

#include "engine/maths/FourLanes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxtram
{

// How readily a sound is taken to start. Levels are energies (mean squares)
// in dB, each band's smoothed over a millisecond or so.
struct HitOnsetTuning
{
    float riseDb = 12.0f;           // the level over the lowest it held lately (valley)
    float valleyRiseDbPerMs = 0.4f; // ... which follows a rising level up this fast: a slower swell is no sound
    float overTailDb = 6.5f;        // the level over what was sounding: its own level lagMs before, held and falling
    float lagMs = 7.0f;
    float tailFallDbPerMs = 0.12f;
    float wholeBandFurtherDb = 10.0f; // the whole band must rise this much further: rumble and voice fluctuate there
    float aboveFloorDb = 18.0f;       // the level over the band's noise floor
    float lowestDb = -58.0f;          // nothing quieter starts a sound
    float startDb = 3.0f;             // a sound starts where its level first rose this far over the lowest before it
    float lookBackMs = 30.0f;         // ... looked for this far back from where its rise was detected
    float holdMs = 10.0f;             // this long after its start a sound is still within
    float holdDb = 13.5f;             // ... this of its peak in the band that heard it (a click is not)
    float maskMs = 35.0f;             // after a sound is detected, the next one may be this much later after a dip
    float riseMaskMs = 50.0f;         // ... or this much later without one
    float dipDb = 18.0f;              // ... in a band whose level has since fallen this far below its peak
    float dipMs = 6.5f;               // ... for this long (the ripple of a voiced sound is shorter)
    float returnDb = 8.0f;            // after such a dip, a level back within this of that peak is a new sound
    float underLoudestDb = 20.0f;     // a rise counts only within this of the loudest band's tail (not a bump in a sound's tail)
    float assumedFloorDb = -56.0f;    // the floor assumed at preparation and after digital silence
    float settleMs = 10.0f;           // ... until the input has shown its own for this long
    float silenceMs = 2.0f;           // digital silence this long means the input stopped
    float floorRiseDbPerSecond = 6.0f;
    float levelMs = 1.15f;    // smoothing of each band's energy
    float slowLevelMs = 8.5f; // ... of the slower level the valley and the floor follow
};

// Finds where sounds start, sample by sample, in three bands: above 600 Hz
// (every beatbox sound has its burst there, and a voice's low rumble or a
// breath into the microphone has little), above 4 kHz (a hi-hat over a
// kick's tail), and the whole band above 40 Hz (a kick that is all thump).
//
// A sound is detected where a band's level rises well over the lowest it
// held lately (a valley that follows a slow swell, so a breath or a hum
// rising slowly is no sound), over what was sounding (the band's own level a
// few milliseconds before, held and falling: a sound's tail), over the
// band's noise floor and over an absolute lowest. It starts where that level first rose a little over the lowest
// it held just before, and counts once it has held a few milliseconds (a
// click of a millisecond or two does not). Every state moves per sample, so
// a sound found in a take is found at the same place, to the sample,
// wherever the take starts and whatever blocks it comes in.
//
// The noise floor follows the input down at once and up slowly; at
// preparation and after digital silence (an input that stopped) it is
// assumed until the input has shown its own, so a room stepping in from
// silence is no sound.
class HitOnsetTracker
{
public:
    using Tuning = HitOnsetTuning;

    // Allocates the level rings.
    void prepare (double sampleRate, const Tuning& tuning);
    void prepare (double sampleRate) { prepare (sampleRate, Tuning {}); }
    void reset() noexcept;

    // How readily a sound counts, without a new preparation: 0 the least,
    // 0.5 as tuned, 1 the most. Turned down, the lowest level a sound must
    // reach rises fastest (to -25 dB), then how far over the noise floor it
    // must stand, then how far it must rise: quiet sounds (a room, the PA's
    // bleed) stop counting before the performer's own.
    void setSensitivity (float amount) noexcept;

    // Runs the samples in turn, stopping just after one at which a sound is
    // confirmed. Returns how many it took.
    int push (const float* x, int numSamples) noexcept;

    // After a push that stopped on a confirmation: the sound, in samples
    // counted from preparation.
    struct Onset
    {
        int64_t start = 0;     // where it starts
        int64_t detection = 0; // where its rise was detected
        int64_t confirmed = 0; // where it held long enough to count
    };
    bool hasOnset() const noexcept { return confirmedReady; }
    Onset takeOnset() noexcept
    {
        confirmedReady = false;
        return confirmedOnset;
    }

    // A sound has been detected and waits to hold.
    bool isPending() const noexcept { return pending; }

    // Samples pushed since preparation.
    int64_t samplesSeen() const noexcept { return sample; }

private:
    static constexpr int numBands = 3;

    // The bands side by side, band b in lane b, so that each step of a sample
    // runs once for all three. The fourth lane repeats the first band: it
    // can never be the first to hear a rise, and a lane fed silence would
    // sink into denormals.
    struct Bands
    {
        // High-pass in transposed direct form II.
        FourLanes b0 = FourLanes::all (0.0f), b1 = b0, b2 = b0, a1 = b0, a2 = b0, s1 = b0, s2 = b0;
        FourLanes rise = FourLanes::all (1.0f), overTail = rise; // how far over the valley and over the tail (energy ratios)
        FourLanes level = b0, slow = b0, valley = b0, tail = b0, floor = b0;
        FourLanes peak = b0;                              // the highest level since the last detection
        FourLanes dip = b0;                               // the lowest level since it dipped
        FourLanes dipRun = b0;                            // samples the level has been that far below the peak (stops at 2^24)
        FourLanes::Mask armed = FourLanes::Mask::every(); // the level has dipped from that peak since
    };

    void resumeAfterSilence() noexcept;
    void detect (int band) noexcept;
    bool held() const noexcept;
    // Each slot of the ring holds the four lanes' levels of one sample.
    float ringAt (int band, int64_t index) const noexcept { return ring[(size_t) (index & ringMask) * 4 + (size_t) band]; }

    Tuning tuning;
    double fs = 44100.0;
    Bands bands;
    std::vector<float> ring; // the bands' levels, the last ringSize samples
    int ringSize = 0;
    int64_t ringMask = 0;

    int riseMaskSamples = 1, dipSamples = 1, lagSamples = 1, lookBackSamples = 1, holdSamples = 1, maskSamples = 1,
        settleSamples = 1, silenceSamples = 1;
    float sensitivity = 0.5f;
    float floorFactor = 1.0f, lowest = 0.0f, assumedFloor = 0.0f, startFactor = 1.0f, dipFactor = 1.0f, returnFactor = 1.0f,
          underLoudest = 0.0f, holdFactor = 1.0f;
    float tailFall = 1.0f, floorRise = 1.0f, valleyRise = 1.0f, levelSmoothing = 1.0f, slowSmoothing = 1.0f;

    int64_t sample = 0;        // samples pushed
    int64_t lastDetection = 0; // where the last sound's rise was detected
    int silentRun = 0;         // samples of digital silence just before
    int settling = 0;          // samples left before the floor follows the input

    bool pending = false;
    Onset candidate;
    int candidateBand = 0;
    bool confirmedReady = false;
    Onset confirmedOnset;
};

} // namespace voxtram
