#include "engine/saturation/AirExciter.h"

#include "engine/filters/EllipticLowPass.h"
#include "engine/maths/DspMath.h"
#include "engine/saturation/TanhSineHarmonics.h"

namespace voxtram
{
namespace
{
// The shaping's lower band, whose cube gives the third harmonic: up to its
// edge that harmonic lies below 18 kHz; above 7.35 kHz it would fold back
// at 44.1 kHz, and there the band is 19 dB down at 8 kHz and 50 dB from
// 10.6 kHz (its cube three times as far). Below 44.1 kHz the edge moves down
// with the rate so that the fold stays as far away.
double lowerBandEdgeHz (double sampleRate) noexcept
{
    return 6000.0 * std::min (1.0, sampleRate / 44100.0);
}
} // namespace

void AirExciter::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double fs = std::max (1.0, spec.sampleRate);
    cornerHz = designableCornerHz (9800.0, fs);

    if (hasAirBand())
    {
        juce::dsp::IIR::Coefficients<float> normalised;
        normalised = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, (float) cornerHz, 0.707f);
        highPass.setCoefficients (normalised.getRawCoefficients());

        const auto sections = ellipticLowPass4 (fs, lowerBandEdgeHz (fs));
        const auto array = [] (const BiquadCoefficients& c)
        {
            return std::array<double, 5> { c.b0, c.b1, c.b2, c.a1, c.a2 };
        };
        lowPass.setCoefficients (array (sections[0]), array (sections[1]));
    }

    TanhSineHarmonics::build();
    const float slow = onePoleCoefficient (fs, 0.026);
    fastCoefficient = onePoleCoefficient (fs, 0.002);
    meanCoefficients = FourLanes::of (slow, slow, fastCoefficient, fastCoefficient);
    reset();
}

void AirExciter::reset() noexcept
{
    highPass.reset();
    lowPass.reset();
    lower = means = smoothed = FourLanes::all (0.0f);
    lowEnergy = StereoPair::both (0.0f);
    weights = target = weightSteps = {};
    sliceLeft = 0;
}

// With h = A sin p at the envelope's mean square e (A^2 = 2 e) and a = drive
// A: tanh (drive h) = b1 sin p + b3 sin 3p + ... = (b1 / A) h - (b3 / A^3)
// (4 h^3 - 3 A^2 h) + ..., so the band gains drive (b1 / a) and the cube of
// the lower band, less its own fundamental, drive^3 (b3 / a^3); both scaled
// by the band's level (340 x its RMS, from 0.16 to 1).
AirExciter::Weights AirExciter::weightsAt (StereoPair meanSquare, StereoPair levelSquare, float drive) noexcept
{
    const auto side = [drive] (float e, float levelE)
    {
        const auto shape = TanhSineHarmonics::at (drive * std::sqrt (2.0f * e));
        const float level = std::clamp (340.0f * std::sqrt (levelE), 0.16f, 1.0f);
        return std::pair { level * (drive * shape.fundamental - 0.94f), level * 4.0f * drive * drive * drive * shape.third };
    };
    const auto [leftLinear, leftCubic] = side (meanSquare.left(), levelSquare.left());
    const auto [rightLinear, rightCubic] = side (meanSquare.right(), levelSquare.right());
    return { StereoPair::of (leftLinear, rightLinear), StereoPair::of (leftCubic, rightCubic) };
}

void AirExciter::process (juce::AudioBuffer<float>& buffer, const float* harshTrace) noexcept
{
    const auto& s = block;
    if (! hasAirBand() || buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const auto k = meanCoefficients, kFast4 = FourLanes::all (fastCoefficient);
    const auto kFast = StereoPair::both (fastCoefficient);
    const auto amount = StereoPair::both (s.amount), half = StereoPair::both (1.5f);
    auto ms = means, sm = smoothed, held = lower;
    auto low = lowEnergy;
    auto w = weights, dw = weightSteps;

    // Both sides at once (a mono block's left twice). h: the air band; l:
    // its part below 6 kHz, a sample late (the low-pass's second section
    // runs beside its first, on what the first gave a sample before); ms:
    // h's mean square over 26 ms and 2 ms; sm: each over 2 ms more (the
    // level, whose ripple at twice a tone's frequency would otherwise ride
    // the tone, and the envelope); low: l's over 2 ms; w: the weights, a step
    // dw a sample over each slice, the slices running on across blocks.
    for (int i = 0; i < n;)
    {
        if (sliceLeft == 0)
        {
            target = weightsAt (upperPair (sm), lowerPair (sm), s.drive);
            const auto share = StereoPair::both (1.0f / (float) slice);
            dw = { (target.linear - w.linear) * share, (target.cubic - w.cubic) * share };
            sliceLeft = slice;
        }

        const int run = std::min (sliceLeft, n - i);

        for (const int end = i + run; i < end; ++i)
        {
            const auto x = StereoPair::of (left[i], stereo ? right[i] : left[i]);
            const auto h = highPass.process (x);
            held = lowPass.process (joined (h, lowerPair (held)));
            const auto l = upperPair (held);
            const auto hh = h * h, ll = l * l;
            ms += (joined (hh, hh) - ms) * k;
            sm += (ms - sm) * kFast4;
            low += (ll - low) * kFast;
            w.linear += dw.linear;
            w.cubic += dw.cubic;
            const auto a = harshTrace != nullptr ? StereoPair::both (guardedAmount (s.unguarded, harshTrace[i])) : amount;
            const auto y = x + (w.linear * h - w.cubic * (ll - half * low) * l) * a;
            left[i] = y.left();

            if (stereo)
                right[i] = y.right();
        }

        if ((sliceLeft -= run) == 0)
            w = target; // where the steps were headed, without their rounding
    }

    means = ms;
    smoothed = sm;
    lower = held;
    lowEnergy = low;
    weights = w;
    weightSteps = dw;
}

} // namespace voxtram
