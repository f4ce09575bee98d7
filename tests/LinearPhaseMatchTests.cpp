// The linear-phase kernel against the IIR EQ it stands in for: the magnitude
// of the kernel beside that of the IIR path (the tone chain and the 3-band
// EQ) measured from a small impulse, where the tone sections' saturation
// stays out of the way.

#include "engine/eq/EqPass.h"
#include "engine/eq/LinearPhaseEq.h"

#include <gtest/gtest.h>

#include <complex>

using namespace voxtram;

namespace
{
// The tone chain as the chain aims it with every knob at rest and a flat
// microphone at home (high-pass at 40 Hz, mud -1 dB, presence +0.8 dB).
LinearPhaseInputs atRest (float low, float mid, float high)
{
    LinearPhaseInputs in;
    in.eqLowDb = low;
    in.eqMidDb = mid;
    in.eqHighDb = high;
    in.hpfHz = 40.0f;
    in.mudDb = -1.0f;
    in.presenceHz = 2600.0f;
    in.presenceQ = 0.78f;
    in.presenceDb = 0.8f;
    in.airHz = 7950.0f;
    in.airDb = 0.0f;
    return in;
}

LinearPhaseInputs shaped (float low, float mid, float high, float hpf, float mud, float presenceHz, float presenceDb, float airHz,
                          float airDb)
{
    auto in = atRest (low, mid, high);
    in.hpfHz = hpf;
    in.mudDb = mud;
    in.presenceHz = presenceHz;
    in.presenceDb = presenceDb;
    in.airHz = airHz;
    in.airDb = airDb;
    return in;
}

struct Case
{
    const char* name;
    LinearPhaseInputs inputs;
};

// clang-format off
const Case cases[] = {
    { "flat EQ at rest",                 atRest (0, 0, 0) },
    { "+6 / -4 / +5 at rest",            atRest (6, -4, 5) },
    { "every band +12, air at its top",  shaped (12, 12, 12, 40, -3, 2600, 6, 12200, 7) },
    { "every band -12, air at its top",  shaped (-12, -12, -12, 40, -3, 2600, 6, 12200, 7) },
    { "+12 / -12 / +12 on stage",        shaped (12, -12, 12, 66, -3.5f, 2600, 6, 7950, 5) },
    { "-12 / +12 / -12, a 90 Hz cut",    shaped (-12, 12, -12, 90, -1, 2200, 2, 7400, 0) },
    { "voice at home, +4 low",           shaped (4, 0, 2, 138, -1.2f, 2200, 1.5f, 8500, 1.5f) },
    { "low shelf alone +12, lowest cut", shaped (12, 0, 0, 18, 0, 2600, 0, 8000, 0) },
    { "low shelf alone -12, lowest cut", shaped (-12, 0, 0, 18, 0, 2600, 0, 8000, 0) },
};
// clang-format on

EqPass::Settings eqPassSettings (const LinearPhaseInputs& in, float eqAmount, bool linear)
{
    EqPass::Settings s;
    auto& t = s.targets;
    t.hpfHz = in.hpfHz;
    t.mudDb = in.mudDb;
    t.presenceHz = in.presenceHz;
    t.presenceQ = in.presenceQ;
    t.presenceDb = in.presenceDb;
    t.airHz = in.airHz;
    t.airDb = in.airDb;
    t.eqLowDb = in.eqLowDb;
    t.eqMidDb = in.eqMidDb;
    t.eqHighDb = in.eqHighDb;
    s.eqAmount = eqAmount;
    s.linearPhaseActive = linear;
    return s;
}

// A path's impulse response: an impulse of 1e-3 (the tone sections' tanh is
// linear to well under 0.001 dB there, and the de-harsh gain does not move)
// after the sections' glide has settled, scaled back to unit input. The IIR
// path is the EQ pass alone; the linear one, the EQ pass (the sections it
// keeps) and then the linear-phase EQ.
std::vector<double> impulseResponse (double fs, const LinearPhaseInputs& in, float eqAmount, bool linear, int length)
{
    constexpr int block = 512;
    const juce::dsp::ProcessSpec spec { fs, (juce::uint32) block, 2 };
    EqPass eq;
    eq.prepare (spec);
    LinearPhaseEq fir;
    const LinearPhaseEq::Settings firSettings { in, eqAmount };
    fir.setSettings (firSettings);
    fir.prepare (spec);
    juce::AudioBuffer<float> buffer (2, block);
    constexpr float amplitude = 1.0e-3f;
    std::vector<double> h;

    for (int n = -16; (int) h.size() < length; ++n)
    {
        buffer.clear();

        if (n == 0)
            buffer.setSample (0, 0, amplitude);

        eq.setSettings (eqPassSettings (in, eqAmount, linear));
        eq.process (buffer);

        if (linear)
        {
            fir.setSettings (firSettings);
            fir.process (buffer);
        }

        for (int i = 0; n >= 0 && i < block; ++i)
            h.push_back (buffer.getSample (0, i) / amplitude);
    }

    h.resize ((size_t) length);
    return h;
}

double gainDb (const std::vector<double>& h, double fs, double hz)
{
    const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / fs);
    std::complex<double> z (1.0, 0.0), sum;

    for (const auto v : h)
    {
        sum += v * z;
        z *= step;
    }

    return 20.0 * std::log10 (std::abs (sum));
}

// How far the linear path strays from the IIR path from 150 Hz to 20 kHz
// (every 1/24 octave), and how far above the IIR path's largest gain from 20
// to 150 Hz it rises there.
struct Strays
{
    double band = 0.0, bandHz = 0.0, lowRise = -100.0;
};

Strays straysOf (double fs, const LinearPhaseInputs& in, float amount)
{
    const int length = fs > 50000.0 ? 1 << 15 : 1 << 14; // a third of a second: the slowest section has died away
    const auto iir = impulseResponse (fs, in, amount, false, length);
    const auto lin = impulseResponse (fs, in, amount, true, length);
    Strays s;

    for (double hz = 150.0; hz <= 20000.0; hz *= std::pow (2.0, 1.0 / 24.0))
    {
        const double d = gainDb (lin, fs, hz) - gainDb (iir, fs, hz);

        if (std::abs (d) > std::abs (s.band))
            s = { d, hz, s.lowRise };
    }

    double iirLargest = -200.0, linLargest = -200.0;

    for (double hz = 20.0; hz <= 150.0; hz *= std::pow (2.0, 1.0 / 24.0))
    {
        iirLargest = std::max (iirLargest, gainDb (iir, fs, hz));
        linLargest = std::max (linLargest, gainDb (lin, fs, hz));
    }

    s.lowRise = linLargest - iirLargest;
    return s;
}
} // namespace

// From 150 Hz up the two paths agree within 0.5 dB at 44.1 and 48 kHz for
// every case, at the EQ amount's ends and default. At 96 kHz 257 taps span
// half the time, and no symmetric kernel of that length follows the low
// shelf and the high-pass near 150 Hz as closely: the settings at rest stay
// within 0.75 dB, the extremes within 2.5 (a -12 dB mid band, where a fit
// weighed in amplitude leaves its largest share in dB). Below 150 Hz the
// kernel does not follow the IIR high-pass, but it never booms: it rises
// at most 1.5 dB above the IIR path's own largest gain there.
TEST (LinearPhaseMatch, TheLinearPathFollowsTheIirPathFrom150HzUp)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const float amount : { 1.0f, 0.82f, 0.5f })
            for (const auto& c : cases)
            {
                const bool atRestCase = c.inputs.hpfHz == 40.0f && std::abs (c.inputs.eqLowDb) < 7.0f;
                const double allowed = fs < 50000.0 ? 0.5 : (atRestCase ? 0.75 : 2.5);
                const auto s = straysOf (fs, c.inputs, amount);
                EXPECT_LT (std::abs (s.band), allowed)
                    << fs << " Hz, amount " << amount << ", " << c.name << ": " << s.band << " dB at " << s.bandHz << " Hz";
                EXPECT_LT (s.lowRise, 1.5) << fs << " Hz, amount " << amount << ", " << c.name;
            }
}
