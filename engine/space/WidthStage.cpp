/*
 * Widens the upper band of a block by mid/side arithmetic while folding the lows to mono. prepare
 * derives the coefficients from the sample rate and must come before process, as they start at
 * zero. process splits both sides at once, scales the side signal by the factor from setSettings,
 * adds the decorrelation term and rebuilds the channels. The filter memories carry over from block
 * to block until reset clears them.
 */
#include "engine/space/WidthStage.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{

// w = 0 gives 1, which leaves the side signal's level alone. With w = 0.5 and mixMode 1 the factor
// is 1 + 0.5 x 2.7 = 2.35; w itself is not limited here.
float WidthStage::sideFactor (bool voiceMode, int mixMode, float w) noexcept
{
    if (voiceMode)
        return 1.0f + 0.75f * w;

    static constexpr float perMode[] = { 2.25f, 2.7f, 3.2f }; // Transparent, Small Beast, Total Beast
    return 1.0f + w * perMode[std::clamp (mixMode, 0, 2)];
}

void WidthStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double fs = std::max (1.0, spec.sampleRate);

    // As juce::dsp::LinkwitzRileyFilter computes them.
    const double crossover = std::max (1.0, designableCornerHz (540.0, fs));
    // The tangent warps the corner to suit the integrators: 540 Hz at 48 kHz gives g of about
    // 0.0354 and h of about 0.951.
    g = (float) std::tan (juce::MathConstants<double>::pi * crossover / fs);
    r2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + r2 * g + g * g));

    // As juce::dsp::FirstOrderTPTFilter computes G. An all-pass whose corner
    // lies above Nyquist is left out: it would pass the band unchanged anyway.
    const auto allPassGain = [fs] (double hz)
    {
        const auto t = (float) std::tan (juce::MathConstants<double>::pi * hz / fs);
        return t / (1 + t);
    };
    const double cornerA = designableCornerHz (2920.0, fs), cornerB = designableCornerHz (6550.0, fs);
    allPassG = StereoPair::of (cornerA > 0.0 ? allPassGain (cornerA) : 0.0f, cornerB > 0.0 ? allPassGain (cornerB) : 0.0f);
    allPassOn = StereoPair::of (cornerA > 0.0 ? 1.0f : 0.0f, cornerB > 0.0 ? 1.0f : 0.0f);

    const double v = 1.0 / fs;
    // The constant is 1 / (2 pi x 235), so at 48 kHz the follower moves about 3 % of the way to
    // its input per sample.
    followerCoefficient = (float) (v / (v + 0.00067725504)); // 235 Hz
    reset();
}

void WidthStage::reset() noexcept
{
    s1 = s2 = s3 = s4 = allPassState = StereoPair::both (0.0f);
    follower = 0.0f;
}

void WidthStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const float widthAmount = settings.widthAmount, f = settings.sideFactor;

    if (buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const float decorrelation = widthAmount * 0.92f;
    const auto gg = StereoPair::both (g), hh = StereoPair::both (h), rr = StereoPair::both (r2),
               damping = StereoPair::both (r2 + g);
    const auto two = StereoPair::both (2.0f), one = StereoPair::both (1.0f);
    auto a1 = s1, a2 = s2, a3 = s3, a4 = s4, ap = allPassState;
    float fol = follower;

    // low/high: the 540 Hz split of each side; side: the highs' side signal;
    // fol: side below 235 Hz, kept as it is while the rest is scaled by f.
    for (int i = 0; i < n; ++i)
    {
        const auto x = StereoPair::of (left[i], stereo ? right[i] : left[i]);

        // h solves the filter's feedback loop directly, so yH needs only this sample and the two
        // integrator memories. The second stage filters yL again for the steeper low band.
        const auto yH = (x - damping * a1 - a2) * hh;
        const auto yB = gg * yH + a1;
        a1 = gg * yH + yB;
        const auto yL = gg * yB + a2;
        a2 = gg * yB + yL;
        const auto yH2 = (yL - damping * a3 - a4) * hh;
        const auto yB2 = gg * yH2 + a3;
        a3 = gg * yH2 + yB2;
        const auto low = gg * yB2 + a4;
        a4 = gg * yB2 + low;
        // The first three terms form an all-pass of the input; taking low from it leaves the
        // matching high band, so low + high keeps a flat magnitude.
        const auto high = yL - rr * yB + yH - low;

        // The two all-passes, one on each side's high band.
        const auto v = allPassG * (high - ap);
        const auto y = v + ap;
        ap = y + v;
        // Twice the low-pass minus the input is the all-pass output; a lane switched off takes
        // high unchanged.
        const auto shifted = (two * y - high) * allPassOn + high * (one - allPassOn);

        const float lowL = low.left(), lowR = low.right(), highL = high.left(), highR = high.right();
        const float lowMid = 0.5f * (lowL + lowR);
        const float highMid = 0.5f * (highL + highR);
        const float side = 0.5f * (highL - highR);
        fol += (side - fol) * followerCoefficient;
        const float base = fol + (side - fol) * f;
        // Full decorrelation at side = 0, 0.74 at 0.01 and none from 1/26 (about 0.038) upwards.
        const float guard = clamp01 (1.0f - 26.0f * std::abs (side));
        const float newSide = base + decorrelation * guard * 0.5f * (shifted.left() - shifted.right());

        // newSide enters the two channels with opposite signs, so it cancels when they are summed
        // to mono.
        left[i] = lowMid + highMid + newSide;

        if (stereo)
            right[i] = lowMid + highMid - newSide;
    }

    s1 = a1;
    s2 = a2;
    s3 = a3;
    s4 = a4;
    allPassState = ap;
    follower = fol;
}

} // namespace voxtram
