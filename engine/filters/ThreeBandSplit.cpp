/*
 * Designs the two crossovers of the band split and runs it over whole blocks. Settings become
 * coefficients shared by the filter sections, while the signal's memory lives in the states s1 to
 * s8. A block goes frame by frame through the single-frame process, and its states are tidied once
 * at the end. Frames must arrive in order, since each one starts from the states the last one
 * left.
 */
#include "engine/filters/ThreeBandSplit.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{

void ThreeBandSplit::Crossover::design (double hz, double fs) noexcept
{
    // A corner at or above Nyquist is designed just below it instead: the
    // bands still add up to the input, the one above it only left nearly empty.
    const double designable = designableCornerHz (hz, fs);
    // A designable corner of zero or less falls back to 0.45 fs, 21600 Hz at 48 kHz; the floor of
    // 1 Hz keeps g above zero.
    const double corner = std::max (1.0, designable > 0.0 ? designable : 0.45 * fs);
    const double g = std::tan (juce::MathConstants<double>::pi * corner / fs), k = std::sqrt (2.0);
    // For 160 Hz at 48 kHz, g is about 0.01047, giving a1 = 0.9853, a2 = 0.01032 and a3 =
    // 0.000108. Worked in double and rounded to float only when stored.
    const double first = 1.0 / (1.0 + g * (g + k));
    a1 = (float) first;
    a2 = (float) (g * first);
    a3 = (float) (g * g * first);
    twoK = (float) (2.0 * k);
}

void ThreeBandSplit::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = std::max (1.0, spec.sampleRate);
    // Coefficients depend on the rate, so settings given earlier are designed again once
    // sampleRate is updated.
    setSettings (applied);
    reset();
}

void ThreeBandSplit::reset() noexcept
{
    for (auto* state : { &s1, &s2, &s3, &s4, &s7, &s8 })
        *state = StereoPair::both (0.0f);

    s5 = s6 = FourLanes::all (0.0f);
}

void ThreeBandSplit::setSettings (const Settings& settings) noexcept
{
    // The states are left alone, so the corners can move between blocks without silencing the
    // filters.
    applied = settings;
    lower.design (settings.lowHz, sampleRate);
    upper.design (settings.highHz, sampleRate);
}

void ThreeBandSplit::snapToZero() noexcept
{
    // Takes its value by copy because JUCE's function changes its argument in place, and the lanes
    // are read out one at a time.
    const auto snapped = [] (float x)
    {
        juce::dsp::util::snapToZero (x);
        return x;
    };

    for (auto* state : { &s1, &s2, &s3, &s4, &s7, &s8 })
        *state = StereoPair::of (snapped (state->left()), snapped (state->right()));

    for (auto* state : { &s5, &s6 })
        *state = FourLanes::of (snapped (state->lane<0>()), snapped (state->lane<1>()), snapped (state->lane<2>()),
                                snapped (state->lane<3>()));
}

void ThreeBandSplit::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low, juce::AudioBuffer<float>& mid,
                              juce::AudioBuffer<float>& high) noexcept
{
    const int n = input.getNumSamples();

    if (n == 0 || input.getNumChannels() == 0)
        return;

    const bool stereo = input.getNumChannels() > 1;
    const float* left = input.getReadPointer (0);
    // A mono input feeds both lanes, so the right side's states keep running; its output is not
    // written, and its pointers stay null.
    const float* right = stereo ? input.getReadPointer (1) : left;
    float* out[3][2] {};

    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        out[0][c] = low.getWritePointer (c);
        out[1][c] = mid.getWritePointer (c);
        out[2][c] = high.getWritePointer (c);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto bands = process (StereoPair::of (left[i], right[i]));
        const StereoPair frame[3] = { bands.low, bands.mid, bands.high };

        for (int b = 0; b < 3; ++b)
        {
            out[b][0][i] = frame[b].left();

            if (stereo)
                out[b][1][i] = frame[b].right();
        }
    }

    snapToZero();
}

} // namespace voxtram
