#include "engine/filters/Oversampler4x.h"

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VOXTRAM_HALFBAND_SSE 1
#else
 #define VOXTRAM_HALFBAND_SSE 0
#endif

namespace voxtram
{

//==============================================================================
void HalfBandStage::Cascade::design (float transitionWidth, float stopbandDb)
{
    const auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // As JUCE's stage takes them: every direct section, and the delayed
    // sections after the pure delay that heads that path.
    std::vector<float> direct, delayedPath;

    for (int i = 0; i < structure.directPath.size(); ++i)
        direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        delayedPath.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    jassert (direct.size() == delayedPath.size() || direct.size() == delayedPath.size() + 1);
    jassert ((int) direct.size() <= maxSections);

    pairs = (int) delayedPath.size();
    extraDirect = direct.size() > delayedPath.size();

    for (int k = 0; k < maxSections; ++k)
    {
        const float d = k < (int) direct.size() ? direct[(size_t) k] : 0.0f;
        const float l = k < pairs ? delayedPath[(size_t) k] : 0.0f;
        coefficients[k][0] = coefficients[k][1] = d;
        coefficients[k][2] = coefficients[k][3] = l;
    }

    reset();
}

void HalfBandStage::Cascade::reset() noexcept
{
    for (auto& s : states)
        std::fill (std::begin (s), std::end (s), 0.0f);
}

void HalfBandStage::Cascade::snapToZero() noexcept
{
    // As JUCE does after every block: states within 1e-8 of zero become zero.
    for (auto& s : states)
        for (auto& v : s)
            if (! (v < -1.0e-8f || v > 1.0e-8f))
                v = 0.0f;
}

void HalfBandStage::design (float upWidth, float upStopbandDb, float downWidth, float downStopbandDb)
{
    upCascade.design (upWidth, upStopbandDb);
    downCascade.design (downWidth, downStopbandDb);
    reset();
}

void HalfBandStage::reset() noexcept
{
    upCascade.reset();
    downCascade.reset();
    delayed[0] = delayed[1] = 0.0f;
}

#if VOXTRAM_HALFBAND_SSE
namespace
{
// One pass of the four lanes through a cascade: per section
// y = a x + s; s = x - a y (JUCE's first-order polyphase all-pass). Sections
// indexed by k; `states` is what the runner keeps them in.
template <typename States>
inline __m128 runCascade (const float (*coefficients)[4], States& states, int pairs, bool extraDirect, __m128 v) noexcept
{
    for (int k = 0; k < pairs; ++k)
    {
        const __m128 a = _mm_load_ps (coefficients[k]);
        const __m128 y = _mm_add_ps (_mm_mul_ps (a, v), states.get (k));
        states.set (k, _mm_sub_ps (v, _mm_mul_ps (a, y)));
        v = y;
    }

    if (extraDirect)
    {
        // The direct path's last section; the delayed lanes pass unchanged.
        const __m128 a = _mm_load_ps (coefficients[pairs]);
        const __m128 y = _mm_add_ps (_mm_mul_ps (a, v), states.get (pairs));
        states.set (pairs, _mm_sub_ps (v, _mm_mul_ps (a, y)));
        v = _mm_shuffle_ps (y, v, _MM_SHUFFLE (3, 2, 1, 0));
    }

    return v;
}

// The states where the cascade keeps them, read and written every sample.
struct StatesInPlace
{
    float (*states)[4];

    __m128 get (int k) const noexcept { return _mm_load_ps (states[k]); }
    void set (int k, __m128 s) noexcept { _mm_store_ps (states[k], s); }
};

// A cascade of a size known when compiling: its states held in registers
// over a block (a state written to memory and read back the next sample
// would put the store's forwarding on every section's recursion).
template <int pairs, bool extraDirect>
struct RegisterCascade
{
    static constexpr int sections = pairs + (extraDirect ? 1 : 0);
    __m128 s[sections];

    __m128 get (int k) const noexcept { return s[k]; }
    void set (int k, __m128 v) noexcept { s[k] = v; }

    template <typename Loop>
    static void run (const float (*coefficients)[4], float (*states)[4], Loop&& loop) noexcept
    {
        RegisterCascade r;

        for (int k = 0; k < sections; ++k)
            r.s[k] = _mm_load_ps (states[k]);

        loop (
            [&] (__m128 v)
            {
            return runCascade (coefficients, r, pairs, extraDirect, v);
        });

        for (int k = 0; k < sections; ++k)
            _mm_store_ps (states[k], r.s[k]);
    }
};

// Runs `loop (cascade)`, cascade (v) being one pass of four lanes, with the
// states in registers for the sizes JUCE's designs at maximum quality give
// (two or three pairs, with or without the direct path's extra section).
template <typename Loop>
void withCascade (const float (*coefficients)[4], float (*states)[4], int pairs, bool extraDirect, Loop&& loop) noexcept
{
    if (pairs == 3 && extraDirect)
        RegisterCascade<3, true>::run (coefficients, states, loop);
    else if (pairs == 3)
        RegisterCascade<3, false>::run (coefficients, states, loop);
    else if (pairs == 2 && extraDirect)
        RegisterCascade<2, true>::run (coefficients, states, loop);
    else if (pairs == 2)
        RegisterCascade<2, false>::run (coefficients, states, loop);
    else
    {
        StatesInPlace inPlace { states };
        loop (
            [&] (__m128 v)
            {
            return runCascade (coefficients, inPlace, pairs, extraDirect, v);
        });
    }
}
} // namespace

void HalfBandStage::up (const float* in, float* out, int numFrames) noexcept
{
    auto& c = upCascade;

    withCascade (c.coefficients, c.states, c.pairs, c.extraDirect,
                 [&] (auto&& cascade)
                 {
        for (int i = 0; i < numFrames; ++i)
        {
            // (L, R, L, R): both paths hear the same input frame.
            const __m128 frame = _mm_castpd_ps (_mm_load1_pd (reinterpret_cast<const double*> (in + 2 * i)));
            // Direct path gives the even output frame, delayed path the odd one.
            _mm_storeu_ps (out + 4 * i, cascade (frame));
        }
    });

    c.snapToZero();
}

void HalfBandStage::down (const float* in, float* out, int numFrames) noexcept
{
    auto& c = downCascade;
    const __m128 half = _mm_set1_ps (0.5f);
    __m128 last = _mm_setr_ps (delayed[0], delayed[1], 0.0f, 0.0f);

    withCascade (c.coefficients, c.states, c.pairs, c.extraDirect,
                 [&] (auto&& cascade)
                 {
        for (int i = 0; i < numFrames; ++i)
        {
            // (even L, even R, odd L, odd R) through the direct and delayed paths.
            const __m128 v = cascade (_mm_loadu_ps (in + 4 * i));
            _mm_storel_pi (reinterpret_cast<__m64*> (out + 2 * i), _mm_mul_ps (_mm_add_ps (last, v), half));
            last = _mm_movehl_ps (v, v);
        }
    });

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, last);
    delayed[0] = lanes[0];
    delayed[1] = lanes[1];
    c.snapToZero();
}
#else
namespace
{
inline void runCascade (const float (*coefficients)[4], float (*states)[4], int pairs, bool extraDirect, float (&v)[4]) noexcept
{
    const int sections = pairs + (extraDirect ? 1 : 0);

    for (int k = 0; k < sections; ++k)
        for (int lane = 0; lane < (k < pairs ? 4 : 2); ++lane)
        {
            const float a = coefficients[k][lane];
            const float y = a * v[lane] + states[k][lane];
            states[k][lane] = v[lane] - a * y;
            v[lane] = y;
        }
}
} // namespace

void HalfBandStage::up (const float* in, float* out, int numFrames) noexcept
{
    auto& c = upCascade;

    for (int i = 0; i < numFrames; ++i)
    {
        float v[4] = { in[2 * i], in[2 * i + 1], in[2 * i], in[2 * i + 1] };
        runCascade (c.coefficients, c.states, c.pairs, c.extraDirect, v);
        std::copy (v, v + 4, out + 4 * i);
    }

    c.snapToZero();
}

void HalfBandStage::down (const float* in, float* out, int numFrames) noexcept
{
    auto& c = downCascade;

    for (int i = 0; i < numFrames; ++i)
    {
        float v[4] = { in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3] };
        runCascade (c.coefficients, c.states, c.pairs, c.extraDirect, v);
        out[2 * i] = (delayed[0] + v[0]) * 0.5f;
        out[2 * i + 1] = (delayed[1] + v[1]) * 0.5f;
        delayed[0] = v[2];
        delayed[1] = v[3];
    }

    c.snapToZero();
}
#endif

//==============================================================================
void Oversampler4x::prepare (const juce::dsp::ProcessSpec& spec)
{
    chunkSize = std::max (1, (int) spec.maximumBlockSize);

    // JUCE's choices for a 4x polyphase IIR oversampler at maximum quality:
    // stage n has transition widths 0.10 and 0.12 (halved for the first
    // stage) and stopbands -90 + 10 n and -75 + 10 n dB.
    first.design (0.05f, -90.0f, 0.06f, -75.0f);
    second.design (0.10f, -80.0f, 0.12f, -65.0f);

    base.assign ((size_t) (2 * chunkSize), 0.0f);
    middle.assign ((size_t) (4 * chunkSize), 0.0f);
    high.assign ((size_t) (8 * chunkSize), 0.0f);
}

double Oversampler4x::delaySamples()
{
    static const double delay =
        (double) juce::dsp::Oversampling<float> (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
            .getLatencyInSamples();
    return delay;
}

void Oversampler4x::reset() noexcept
{
    first.reset();
    second.reset();
}

void Oversampler4x::upsample (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const float* left = buffer.getReadPointer (0, start);
    const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0, start);

    for (int i = 0; i < n; ++i)
    {
        base[(size_t) (2 * i)] = left[i];
        base[(size_t) (2 * i + 1)] = right[i];
    }

    first.up (base.data(), middle.data(), n);
    second.up (middle.data(), high.data(), 2 * n);
}

void Oversampler4x::downsample (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    second.down (high.data(), middle.data(), 2 * n);
    first.down (middle.data(), base.data(), n);

    float* left = buffer.getWritePointer (0, start);

    for (int i = 0; i < n; ++i)
        left[i] = base[(size_t) (2 * i)];

    if (buffer.getNumChannels() > 1)
    {
        float* right = buffer.getWritePointer (1, start);

        for (int i = 0; i < n; ++i)
            right[i] = base[(size_t) (2 * i + 1)];
    }
}

} // namespace voxtram
