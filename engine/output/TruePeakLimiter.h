#pragma once

#include "engine/filters/TruePeakFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace voxtram
{

// The last guard of the output: a look-ahead gain that keeps the true peak
// (the signal between the samples) within a ceiling, as a long interpolator
// at eight times the rate reads it, and as BS.1770-4's does (which reads up
// to 0.2 dB more at a quarter of the rate, and less near Nyquist). For each
// sample it reads the four points a quarter of a sample apart around it
// with a 24-tap interpolator fitted to the band up to 0.44 of the rate (the
// band the output limiter leaves), and the peak of the parabola through each
// point and its two neighbours; the standard's own four points first tell
// where the signal is too far below the ceiling, or below what the gain
// already holds, for that to matter. The gain reaches what a peak needs
// over the look-ahead (a millisecond less the interpolator's wider reach,
// so that the latency is what it was), holds for 20 ms while later peaks
// need it, then recovers with a 50 ms time constant; each side has its
// own, as each has its own samples in the limiter before it. Everything
// passes delayed by latencySamples(), untouched wherever no peak comes near
// the ceiling.
class TruePeakLimiter
{
public:
    static constexpr int halfSpan = 12; // input samples each side of an inter-sample value

    struct Settings
    {
        float ceiling = 0.0f;    // linear; 0 or less only delays
        bool standardToo = true; // held as the standard's points read it as well (which ripple with a steady tone's phase)
    };

    // Sizes the delay for the rate (allocates).
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept { settings = s; }

    int latencySamples() const noexcept { return lookahead + halfSpan - 1; }

    // The first two channels, in place (a mono block is its own pair).
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    // One side's gain: the lowest wanted gain over the look-ahead (a queue
    // of (time, gain) with gains rising from front to back), recovering, and
    // averaged over the look-ahead.
    struct GainPath
    {
        std::vector<std::pair<juce::int64, float>> lowest;
        int lowestFront = 0, lowestCount = 0;
        float reduction = 0.0f;          // 1 - the lowest, held, then recovering
        int holding = 0, holdLength = 0; // samples the reduction still holds; 20 ms
        std::vector<float> averaged;     // the last `lookahead` held gains
        int averagedPosition = 0, belowOne = 0;
        double averagedSum = 0.0, inverseLength = 1.0;

        void prepare (int length, int hold);
        void reset() noexcept;
        float next (float wanted, juce::int64 time, int length, float recoveryFactor) noexcept;

        bool atRest() const noexcept { return reduction == 0.0f && belowOne == 0; }

        // The gain held for at least `samples` more (whatever comes), or 1.
        float heldThrough (int samples) const noexcept { return holding > samples ? 1.0f - reduction : 1.0f; }
        void restAt (juce::int64 time) noexcept; // as after wanted gains of 1 up to `time`
    };

    // The gain the middle sample of `window` (the last historyLength
    // samples, newest last) needs, with the peaks on both its sides;
    // `lastBetween` carries the one before it from the previous call.
    // `held` is a gain the side will not rise above while this sample
    // counts (1 when none is sure).
    float wantedGain (const float* window, float& lastBetween, float ceiling, float held) const noexcept;

    int lookahead = 0;
    float recovery = 0.0f; // per-sample factor of the distance still to recover

    // The four points around the middle sample window[halfSpan - 1], a
    // quarter of a sample apart (-1/4, 1/4, 1/2, 3/4), by tap, so that the
    // four take one vector step a tap; and the standard's four points
    // between the same two samples, which only decide whether the fine ones
    // are read.
    static constexpr int historyLength = 2 * halfSpan;
    static constexpr int standardOffset = halfSpan - 1 - TruePeakFilter::before; // its 12 taps within the window
    alignas (16) float fineByTap[historyLength][4] {};
    alignas (16) float standardByTap[TruePeakFilter::taps][4] {};
    float interpolatorGain = 1.0f;                     // the most an interpolator can raise a peak
    static constexpr float aimBelowCeiling = 0.98628f; // -0.12 dB (see process())
    static constexpr float fineFromBelow = 0.84f;      // -1.5 dB: the standard's points read at most this low

    // Each side's last samples, every one written twice (historyLength
    // apart), so that the last historyLength always lie in one piece.
    std::array<std::array<float, 2 * historyLength>, 2> history {};
    int historyPosition = 0;
    std::array<float, 2> lastBetween {}; // the peak read around the sample before the middle one

    std::array<std::vector<float>, 2> delayed;
    int delayPosition = 0;

    std::array<GainPath, 2> gains;
    juce::int64 now = 0;
    Settings settings;
};

} // namespace voxtram
