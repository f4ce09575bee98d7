#include "engine/dynamics/TransientShaper.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/StereoPair.h"

namespace voxtram
{
namespace
{
// The arithmetic of one sample, written once for one side (float) and for
// both (StereoPair): the lane operations are the float ones, bit for bit.
float pick (bool m, float a, float b) noexcept
{
    return m ? a : b;
}
float maxOf (float a, float b) noexcept
{
    return std::max (a, b);
}
float minOf (float a, float b) noexcept
{
    return std::min (a, b);
}
float root (float x) noexcept
{
    return std::sqrt (x);
}
StereoPair pick (StereoPair::Mask m, StereoPair a, StereoPair b) noexcept
{
    return select (m, a, b);
}
StereoPair root (StereoPair x) noexcept
{
    return sqrt (x);
}

template <typename T>
T splat (float x) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return x;
    else
        return T::all (x);
}

template <typename T>
T clampTo (T x, float lo, float hi) noexcept
{
    return minOf (maxOf (x, splat<T> (lo)), splat<T> (hi)); // std::clamp's picks
}

struct Step
{
    const float* lowPass;
    float smoothing;
    float attack, release, slowCoefficient, gainCoefficient;
    bool active;
    float attackTerm, sustainTerm; // 5.8 attack; 6.4 (1 - sustain) (0.22 + 0.48 attack)

    static Step of (const float* lowPass, float smoothing, float attack, float release, float slow, float gain, bool active,
                    float attackShape, float sustainShape) noexcept
    {
        return { lowPass,
                 smoothing,
                 attack,
                 release,
                 slow,
                 gain,
                 active,
                 5.8f * attackShape,
                 6.4f * (1.0f - sustainShape) * (0.22f + 0.48f * attackShape) };
    }

    // Moves the low-pass and the envelopes on by sample x; returns the gain in dB.
    template <typename T>
    T operator() (T x, T& s1, T& s2, T (&power)[4], T& fast, T& slow, T& gainDb) const noexcept
    {
        const auto low = splat<T> (lowPass[0]) * x + s1;
        s1 = splat<T> (lowPass[1]) * x - splat<T> (lowPass[3]) * low + s2;
        s2 = splat<T> (lowPass[2]) * x - splat<T> (lowPass[4]) * low;

        // The level is the root of the low band's square through four
        // one-pole low-passes at 2 kHz, not |low|: what the 160 Hz low-pass
        // leaves of a high tone (-73 dB at 11 kHz) would fold |low|'s
        // harmonics about the rate, and the gain, a ratio of envelopes,
        // would swing with them as with a loud tone. Below 160 Hz the
        // square's 2f passes, and this reads |low|, 0.3 ms later.
        T m = low * low;

        for (auto& p : power)
            m = p = p + splat<T> (smoothing) * (m - p);

        const T d = root (m);
        T targetDb = splat<T> (0.0f);

        if (active)
        {
            fast = fast + (d - fast) * pick (d > fast, splat<T> (attack), splat<T> (release));
            slow = slow + (d - slow) * splat<T> (slowCoefficient);

            const T q =
                clampTo (maxOf (fast - slow, splat<T> (0.0f)) / (slow + splat<T> (2.5e-5f)) * splat<T> (0.58f), 0.0f, 1.0f);
            const T l = clampTo (splat<T> (2.25f) * q, 0.0f, 1.0f);
            const T w = clampTo (slow / (fast + splat<T> (1.0e-6f)), 0.0f, 1.0f);
            const T v = splat<T> (attackTerm) * q - splat<T> (sustainTerm) * (splat<T> (1.0f) - splat<T> (0.85f) * l) * w;
            const auto heard = slow > splat<T> (4.0e-6f) || fast > splat<T> (4.0e-6f);
            targetDb = pick (heard, clampTo (v, TransientShaper::maxCutDb, TransientShaper::maxBoostDb), splat<T> (0.0f));
        }
        else
        {
            fast = fast - fast * splat<T> (release);
            slow = slow - slow * splat<T> (slowCoefficient);
        }

        gainDb = gainDb + (targetDb - gainDb) * splat<T> (gainCoefficient);
        return gainDb;
    }
};

// 10^(dB/20) as e^(dB ln10/20); the gain never leaves -4.8..+5.8 dB.
float gainFor (float db) noexcept
{
    return std::exp (db * 0.11512925464970229f);
}
} // namespace

void TransientShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (1.0, spec.sampleRate);
    attackCoefficient = onePoleCoefficient (sampleRate, 0.0008);
    releaseCoefficient = onePoleCoefficient (sampleRate, 0.02);
    gainCoefficient = onePoleCoefficient (sampleRate, 0.014);
    smoothing = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 2000.0 / sampleRate));

    const auto design = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 160.0f, 0.707f);
    std::copy (design->coefficients.begin(), design->coefficients.begin() + 5, lowPass);

    reset();
}

void TransientShaper::reset() noexcept
{
    for (auto& s : side)
        s = {};
}

void TransientShaper::setSettings (const Settings& settings) noexcept
{
    active = settings.active;
    attackShape = settings.attack;
    sustainShape = settings.sustain;

    const double releaseMs = 5.0 + 195.0 * sustainShape;
    slowCoefficient = (float) (1.0 - std::exp (-1.0 / (releaseMs * sampleRate * 0.001)));
}

float TransientShaper::processSample (int channel, float x) noexcept
{
    const auto step = Step::of (lowPass, smoothing, attackCoefficient, releaseCoefficient, slowCoefficient, gainCoefficient,
                                active, attackShape, sustainShape);
    auto& s = side[(size_t) channel];
    const float db = step (x, s.s1, s.s2, s.power, s.fast, s.slow, s.gainDb);

    for (auto& p : s.power)
        juce::dsp::util::snapToZero (p);

    return x * gainFor (db);
}

void TransientShaper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const auto step = Step::of (lowPass, smoothing, attackCoefficient, releaseCoefficient, slowCoefficient, gainCoefficient,
                                active, attackShape, sustainShape);

    // Both sides in two lanes (a mono block's right lane follows the left
    // and is put back as it was).
    const auto pairOf = [this] (float SideState::*field)
    {
        return StereoPair::of (side[0].*field, side[1].*field);
    };
    auto s1 = pairOf (&SideState::s1), s2 = pairOf (&SideState::s2), fast = pairOf (&SideState::fast),
         slow = pairOf (&SideState::slow), gainDb = pairOf (&SideState::gainDb);
    StereoPair power[4];

    for (int k = 0; k < 4; ++k)
        power[k] = StereoPair::of (side[0].power[k], side[1].power[k]);

    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = stereo ? right[i] : l;
        float db[2];
        step (StereoPair::of (l, r), s1, s2, power, fast, slow, gainDb).store (db);
        left[i] = l * gainFor (db[0]);

        if (stereo)
            right[i] = r * gainFor (db[1]);
    }

    // As JUCE's filter leaves its states after a block.
    const auto keep = [this, stereo] (float SideState::*field, StereoPair v, bool snapped)
    {
        float lanes[2];
        v.store (lanes);

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            if (snapped)
                juce::dsp::util::snapToZero (lanes[c]);

            side[(size_t) c].*field = lanes[c];
        }
    };
    keep (&SideState::s1, s1, true);
    keep (&SideState::s2, s2, true);
    keep (&SideState::fast, fast, false);
    keep (&SideState::slow, slow, false);
    keep (&SideState::gainDb, gainDb, false);

    for (int k = 0; k < 4; ++k)
    {
        float lanes[2];
        power[k].store (lanes);

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            juce::dsp::util::snapToZero (lanes[c]);
            side[(size_t) c].power[k] = lanes[c];
        }
    }
}

} // namespace voxtram
