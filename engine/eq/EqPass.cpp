#include "engine/eq/EqPass.h"

#include "engine/eq/ThreeBandDesign.h"
#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

float gainFactor (float db) noexcept
{
    return dbToGain (db);
}
} // namespace

EqPass::EqPass() : bank (std::make_unique<ToneFilterBank>())
{
    for (auto* band : { &lowShelf, &midPeak, &highShelf, &wildHighPass, &wildPresence, &wildAir })
    {
        band->coefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        band->filter.setCoefficients (band->coefficients->getRawCoefficients());
    }
}

void EqPass::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (1.0, spec.sampleRate);
    harshSmoothing = onePoleCoefficient (sampleRate, 0.002);
    targetsValid = false;
    work.setSize (numWorkChannels, std::max (1, (int) spec.maximumBlockSize), false, false, false);

    if (bank != nullptr)
        bank->prepare ({ sampleRate, spec.maximumBlockSize, spec.numChannels });

    reset();
}

void EqPass::reset() noexcept
{
    for (auto* band : { &lowShelf, &midPeak, &highShelf, &wildHighPass, &wildPresence, &wildAir })
        band->filter.reset();

    cupped = 0.0f;
    harshEnv = 0.0f;
    harshSmoothed.fill (StereoPair::of (1.0f, 0.0f)); // the gain at 1, no harshness
}

bool EqPass::Targets::operator== (const Targets& o) const noexcept
{
    return hpfHz == o.hpfHz && mudDb == o.mudDb && presenceHz == o.presenceHz && presenceQ == o.presenceQ
           && presenceDb == o.presenceDb && airHz == o.airHz && airDb == o.airDb && airAmount == o.airAmount
           && eqLowDb == o.eqLowDb && eqMidDb == o.eqMidDb && eqHighDb == o.eqHighDb && notchHz == o.notchHz && notchQ == o.notchQ
           && notchDepthDb == o.notchDepthDb;
}

void EqPass::setSettings (const Settings& settings) noexcept
{
    // The same targets give the same filters, and designing them again
    // every block would only cost time.
    const bool moved = ! (targetsValid && settings.targets == block.targets);
    block = settings;

    if (! moved)
        return;

    targetsValid = true;
    const double fs = sampleRate;
    const auto& tone = block.targets;

    if (bank != nullptr)
    {
        bank->setTone (tone.hpfHz, tone.mudDb, tone.presenceHz, tone.presenceQ, tone.presenceDb, tone.airHz, tone.airDb);
        bank->setNotches (tone.notchHz[0], tone.notchHz[1], tone.notchHz[2], tone.notchQ, tone.notchDepthDb, true);
    }

    *wildHighPass.coefficients =
        ArrayCoefficients::makeHighPass (fs, std::clamp (0.84f * tone.hpfHz - 6.0f, 40.0f, 125.0f), 0.70710677f);
    const float presenceGain = gainFactor (std::clamp (0.6f * tone.presenceDb, -6.0f, 6.0f));
    *wildPresence.coefficients = designedAt (fs, tone.presenceHz,
                                             [&] (float hz)
                                             {
        return ArrayCoefficients::makePeakFilter (fs, hz, 0.9f, presenceGain);
    });
    const float airGain = gainFactor (std::clamp (0.56f * tone.airDb, -4.0f, 6.2f));
    *wildAir.coefficients = designedAt (fs, std::clamp (7350.0f + 3000.0f * tone.airAmount, 7200.0f, 11200.0f),
                                        [&] (float hz)
                                        {
        return ArrayCoefficients::makeHighShelf (fs, hz, 0.76f, airGain);
    });

    const auto threeBand = ThreeBandDesign::at (fs, tone.eqLowDb, tone.eqMidDb, tone.eqHighDb);
    *lowShelf.coefficients = threeBand.low;
    *midPeak.coefficients = threeBand.mid;
    *highShelf.coefficients = threeBand.high;

    for (auto* band : { &lowShelf, &midPeak, &highShelf, &wildHighPass, &wildPresence, &wildAir })
        band->filter.setCoefficients (band->coefficients->getRawCoefficients());
}

void EqPass::updateCuppedLevel (bool on, int numSamples) noexcept
{
    // A glide with a time constant of 5.12 s (1/480 of the way every 512
    // samples at 48 kHz).
    cupped += ((on ? 1.0f : 0.0f) - cupped) * shareOver (numSamples, 5.12, sampleRate);
}

double EqPass::blockEnergy (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0)
        return 0.0;

    const float* l = buffer.getReadPointer (0);
    const float* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    double energy = 0.0;

    for (int i = 0; i < n; ++i)
        energy += ((double) l[i] * l[i] + (double) r[i] * r[i]) * 0.5;

    return energy;
}

void EqPass::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const int n = buffer.getNumSamples();
    harshTraceLength = 0;

    if (n > work.getNumSamples())
        work.setSize (numWorkChannels, n, false, false, true); // a block larger than announced

    const bool stereo = buffer.getNumChannels() > 1;
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : work.getWritePointer (monoRight);

    if (! stereo)
        work.copyFrom (monoRight, 0, buffer, 0, 0, n);

    work.copyFrom (dryLeft, 0, left, n);
    work.copyFrom (dryRight, 0, right, n);

    if (block.wildcardPure)
        processWildcard (left, right, n);
    else
        processStandard (left, right, n);

    const float w = block.linearPhaseActive ? 1.0f : clamp01 (block.eqAmount);
    const float* dl = work.getReadPointer (dryLeft);
    const float* dr = work.getReadPointer (dryRight);

    for (int i = 0; i < n; ++i)
    {
        left[i] = dl[i] + (left[i] - dl[i]) * w;
        right[i] = dr[i] + (right[i] - dr[i]) * w;
    }
}

// Stage after stage over the whole block; no stage feeds back into an earlier
// one, so this gives exactly what running the chain sample by sample gives.
void EqPass::processStandard (float* left, float* right, int n) noexcept
{
    const auto& s = block;
    using Group = ToneFilterBank::Group;

    if (bank != nullptr)
    {
        if (cupped > 0.001f)
        {
            float* cl = work.getWritePointer (scratchLeft);
            float* cr = work.getWritePointer (scratchRight);
            std::copy (left, left + n, cl);
            std::copy (right, right + n, cr);
            bank->processBlock (Group::cupped, cl, cr, n);

            for (int i = 0; i < n; ++i)
            {
                left[i] = (1.0f - cupped) * left[i] + cupped * cl[i];
                right[i] = (1.0f - cupped) * right[i] + cupped * cr[i];
            }
        }

        if (s.linearPhaseActive)
            bank->processBlock (Group::notches, left, right, n);
        else
            bank->processBlock ({ Group::tone, Group::notches }, left, right, n);

        if (! s.voiceMode)
            deHarsh (left, right, n, s.smartAmount);
    }

    if (! s.linearPhaseActive)
        filterThrough ({ &lowShelf, &midPeak, &highShelf }, left, right, n);
}

void EqPass::filterThrough (const BandChain& bands, float* left, float* right, int n) noexcept
{
    auto& [first, second, third] = bands;

    for (int i = 0; i < n; ++i)
    {
        const auto y =
            third->filter.process (second->filter.process (first->filter.process (StereoPair::of (left[i], right[i]))));
        left[i] = y.left();
        right[i] = y.right();
    }
}

// A band-passed level above the threshold pulls the gain down, to -4.2 dB at most.
// The detector follows the rectified band with an attack of 0.16 a sample, so
// its level ripples at twice the band's frequencies; a gain taken straight
// from it would ride the signal at audio rate and spread sidebands (aliases
// among them) around every harsh tone. The applied gain, and the level the
// exciter's guard follows, pass two one-pole smoothers of 2 ms first:
// together steep enough that what is left of the ripple lies far below the
// signal (-80 dB a decade above 80 Hz), quick enough (about 4 ms all told)
// that the gain still catches a hi-hat's attack.
void EqPass::deHarsh (float* left, float* right, int n, float smart) noexcept
{
    float* hl = work.getWritePointer (scratchLeft);
    float* hr = work.getWritePointer (scratchRight);
    std::copy (left, left + n, hl);
    std::copy (right, right + n, hr);
    bank->processBlock (ToneFilterBank::Group::harshBand, hl, hr, n);

    float* trace = work.getWritePointer (harshTraceChannel);
    harshTraceLength = n;
    const float threshold = 0.08f - 0.02f * smart;
    const float slope = 2.8f + 1.4f * smart;
    const auto k = StereoPair::both (harshSmoothing);
    float env = harshEnv;
    auto smoothed = harshSmoothed;

    for (int i = 0; i < n; ++i)
    {
        const float level = (std::abs (hl[i]) + std::abs (hr[i])) * 0.5f;
        env += (level - env) * (level > env ? 0.16f : 0.012f);

        // The gain the detector asks for and its level, side by side.
        const float wanted = env > threshold ? std::clamp (1.0f - (env - threshold) * slope, 0.62f, 1.0f) : 1.0f;
        auto v = StereoPair::of (wanted, env);

        for (auto& stage : smoothed)
            v = stage += (v - stage) * k;

        const float g = v.left();
        trace[i] = v.right();
        left[i] *= g;
        right[i] *= g;
    }

    harshEnv = env;
    harshSmoothed = smoothed;
}

void EqPass::processWildcard (float* left, float* right, int n) noexcept
{
    filterThrough ({ &wildHighPass, &wildPresence, &wildAir }, left, right, n);
}

} // namespace voxtram
