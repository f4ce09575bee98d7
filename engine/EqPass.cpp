/*
 * Applies the EQ stage to a stereo or mono block, sample by sample, through one of two chains, and
 * blends the result with the dry input. setTargets() designs the filters from the parameters,
 * macros and tone targets, and process() then runs either the standard chain (cupped correction,
 * tone, notches, de-harsh, three-band EQ) or the shorter wildcard chain. prepare() comes first,
 * since the designs depend on the sample rate. The cupped level is shared state that
 * updateCuppedLevel() moves and the standard chain only reads.
 */
#include "EqPass.h"

#include "DspMath.h"
#include "FeedbackNotches.h"

namespace voxtram
{
namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

float gainFactor (float db) noexcept { return dbToGain (db); }
} // namespace

EqPass::EqPass() : bank (std::make_unique<ToneFilterBank>())
{
    for (auto* band : { &lowShelf, &midPeak, &highShelf, &wildHighPass, &wildPresence, &wildAir })
    {
        // Left and right share one coefficient object per band. setTargets() overwrites its
        // contents and not the pointer, so both channels change together and keep their filter
        // memory.
        band->coefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        band->left.coefficients = band->coefficients;
        band->right.coefficients = band->coefficients;
    }
}

void EqPass::prepare (double newSampleRate)
{
    sampleRate = std::max (1.0, newSampleRate);
    // A 10 ms time constant counted in samples: at 48 kHz, 480 calls of updateCuppedLevel() cover
    // about 63 % of the way to the new level.
    cuppedCoefficient = (float) (1.0 - std::exp (-1.0 / (0.01 * sampleRate)));

    if (bank != nullptr)
        bank->prepare (sampleRate);

    reset();
}

void EqPass::reset() noexcept
{
    for (auto* band : { &lowShelf, &midPeak, &highShelf, &wildHighPass, &wildPresence, &wildAir })
    {
        band->left.reset();
        band->right.reset();
    }

    cupped = 0.0f;
    harshEnv = 0.0f;
}

// The wildcard bands are limited, mostly milder versions of the tone targets. A 100 Hz high pass
// becomes 0.84 * 100 - 6 = 78 Hz, and a 5 dB presence boost becomes 3 dB.
void EqPass::setTargets (const EngineParameters& p, const MacroSet& m, const ToneTargets& tone) noexcept
{
    const double fs = sampleRate;

    if (bank != nullptr)
    {
        bank->setTone (tone.hpfHz, tone.mudDb, tone.presenceHz, tone.presenceQ, tone.presenceDb, tone.airHz, tone.airDb);
        const auto shape = notchShape (p.stage());
        bank->setNotches (notchFrequency (p.feedbackNotch[0]), notchFrequency (p.feedbackNotch[1]),
                          notchFrequency (p.feedbackNotch[2]), shape.q, shape.depthDb, true);
    }

    *wildHighPass.coefficients = ArrayCoefficients::makeHighPass (fs, std::clamp (0.84f * tone.hpfHz - 6.0f, 40.0f, 125.0f),
                                                                  0.70710677f);
    *wildPresence.coefficients = ArrayCoefficients::makePeakFilter (fs, tone.presenceHz, 0.9f,
                                                                    gainFactor (std::clamp (0.6f * tone.presenceDb, -6.0f, 6.0f)));
    *wildAir.coefficients = ArrayCoefficients::makeHighShelf (fs, std::clamp (7350.0f + 3000.0f * m.airAmount, 7200.0f, 11200.0f),
                                                              0.76f, gainFactor (std::clamp (0.56f * tone.airDb, -4.0f, 6.2f)));

    *lowShelf.coefficients = ArrayCoefficients::makeLowShelf (fs, 120.0f, 0.75f, gainFactor (p.eqLowDb));
    *midPeak.coefficients = ArrayCoefficients::makePeakFilter (fs, 1250.0f, 0.9f, gainFactor (p.eqMidDb));
    *highShelf.coefficients = ArrayCoefficients::makeHighShelf (fs, 6200.0f, 0.72f, gainFactor (p.eqHighDb));
}

void EqPass::updateCuppedLevel (bool on) noexcept
{
    cupped += ((on ? 1.0f : 0.0f) - cupped) * cuppedCoefficient;
}

double EqPass::blockEnergy (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0)
        return 0.0;

    const float* l = buffer.getReadPointer (0);
    // Mono reads channel 0 twice, so it yields the same energy as a stereo block with identical
    // channels. The result is a sum over the block, not a mean.
    const float* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    double energy = 0.0;

    for (int i = 0; i < n; ++i)
        energy += ((double) l[i] * l[i] + (double) r[i] * r[i]) * 0.5;

    return energy;
}

void EqPass::process (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const int n = buffer.getNumSamples();
    const bool stereo = buffer.getNumChannels() > 1;
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    // In linear-phase mode the standard chain skips the tone and three-band filters, and what
    // remains runs at full strength whatever the EQ amount.
    const float w = settings.linearPhaseActive ? 1.0f : clamp01 (settings.eqAmount);

    for (int i = 0; i < n; ++i)
    {
        const float dryL = left[i];
        // Mono feeds the left sample to both sides so that the stereo chains can run unchanged,
        // and the right result is then dropped.
        const float dryR = stereo ? right[i] : dryL;
        float l = dryL, r = dryR;

        if (settings.wildcardPure)
            processWildcard (l, r);
        else
            processStandard (l, r, settings);

        left[i] = dryL + (l - dryL) * w;

        if (stereo)
            right[i] = dryR + (r - dryR) * w;
    }
}

void EqPass::processStandard (float& l, float& r, const BlockSettings& s) noexcept
{
    if (bank != nullptr)
    {
        double dl = l, dr = r;

        // At or below 0.001 the cupped filters are not run at all. Above it, their output is
        // crossfaded in by the smoothed level, so switching does not click.
        if (cupped > 0.001f)
        {
            double cl = dl, cr = dr;
            bank->processCupped (cl, cr);
            dl = (float) ((1.0f - cupped) * (float) dl + cupped * (float) cl);
            dr = (float) ((1.0f - cupped) * (float) dr + cupped * (float) cr);
        }

        if (! s.linearPhaseActive)
            bank->processTone (dl, dr);

        // The notches run in linear-phase mode too, unlike the tone filters above.
        bank->processNotches (dl, dr);
        l = (float) dl;
        r = (float) dr;

        if (! s.voiceMode)
        {
            // De-harsh: a band-passed level above the threshold pulls the gain down to at most -4.2 dB.
            double hl = dl, hr = dr;
            // Works on copies, because the band-passed signal only drives the detector and must
            // not reach the output.
            bank->processHarshBand (hl, hr);
            const float level = (std::abs ((float) hl) + std::abs ((float) hr)) * 0.5f;
            // Rises quickly and falls slowly, so the gain reacts to a harsh onset at once but
            // recovers without fluttering.
            harshEnv += (level - harshEnv) * (level > harshEnv ? 0.16f : 0.012f);
            const float threshold = 0.08f - 0.02f * s.smartAmount;

            if (harshEnv > threshold)
            {
                // With smartAmount at 0.5 the threshold is 0.07 and the slope 3.5, so an envelope
                // of 0.12 gives 1 - 0.05 * 3.5 = 0.825. Both channels take the same gain, which
                // keeps the stereo image still.
                const float g = std::clamp (1.0f - (harshEnv - threshold) * (2.8f + 1.4f * s.smartAmount), 0.62f, 1.0f);
                l *= g;
                r *= g;
            }
        }
    }

    if (! s.linearPhaseActive)
    {
        l = highShelf.left.processSample (midPeak.left.processSample (lowShelf.left.processSample (l)));
        r = highShelf.right.processSample (midPeak.right.processSample (lowShelf.right.processSample (r)));
    }
}

// Only high pass, presence and air, in that order: this path has no notches, de-harsh or cupped
// correction.
void EqPass::processWildcard (float& l, float& r) noexcept
{
    l = wildAir.left.processSample (wildPresence.left.processSample (wildHighPass.left.processSample (l)));
    r = wildAir.right.processSample (wildPresence.right.processSample (wildHighPass.right.processSample (r)));
}

} // namespace voxtram
