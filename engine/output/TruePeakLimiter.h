#pragma once

#include "engine/filters/TruePeakFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace voxtram
{

// The last guard of the output: a look-ahead gain that keeps the true peak
// (the signal between the samples) within a ceiling, as BS.1770-4's
// interpolator reads it at four times the rate and, within a tenth of a dB,
// as eight times oversampling does: it watches the standard's four points
// between two samples and three more between those. The gain reaches what a peak needs over the look-ahead (a
// millisecond), holds while later peaks need it, and recovers with a 50 ms
// time constant; each side has its own, as each has its own samples in the
// limiter before it. Everything passes delayed by latencySamples(),
// untouched wherever no peak comes near the ceiling.
class TruePeakLimiter
{
public:
    static constexpr int halfSpan = TruePeakFilter::before + 1; // input samples each side of an inter-sample value

    struct Settings
    {
        float ceiling = 0.0f; // linear; 0 or less only delays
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
        float reduction = 0.0f;      // 1 - the lowest, recovering
        std::vector<float> averaged; // the last `lookahead` held gains
        int averagedPosition = 0, belowOne = 0;
        double averagedSum = 0.0;

        void prepare (int length);
        void reset() noexcept;
        float next (float wanted, juce::int64 time, int length, float recoveryFactor) noexcept;

        bool atRest() const noexcept { return reduction == 0.0f && belowOne == 0; }
        void restAt (juce::int64 time) noexcept; // as after wanted gains of 1 up to `time`
    };

    // The gain the middle sample of `window` (the last historyLength
    // samples, newest last) needs, with the inter-sample values on both its
    // sides; `lastBetween` carries the one before it from the previous call.
    float wantedGain (const float* window, float& lastBetween, float ceiling) const noexcept;

    int lookahead = 0;
    float recovery = 0.0f; // per-sample factor of the distance still to recover

    // Inter-sample values between the samples halfSpan and halfSpan - 1 from
    // the newest: the standard's four phases, then the three between them
    // (Kaiser-windowed sincs over the same window), stored by tap so that
    // four phases take one vector step a tap.
    static constexpr int historyLength = 2 * halfSpan;
    static_assert (historyLength == TruePeakFilter::taps, "the window is the interpolator's span");
    alignas (16) float byTap[historyLength][8] {};
    float interpolatorGain = 1.0f;                     // the most the interpolator can raise a peak
    static constexpr float aimBelowCeiling = 0.98628f; // -0.12 dB (see process())

    // Each side's last samples, every one written twice (historyLength
    // apart), so that the last historyLength always lie in one piece.
    std::array<std::array<float, 2 * historyLength>, 2> history {};
    int historyPosition = 0;
    std::array<float, 2> lastBetween {}; // the inter-sample peak before the middle sample

    std::array<std::vector<float>, 2> delayed;
    int delayPosition = 0;

    std::array<GainPath, 2> gains;
    juce::int64 now = 0;
    Settings settings;
};

} // namespace voxtram
