/*
 * Keeps eleven biquad sections in one array and runs chosen groups of them over stereo audio, by
 * the sample or by the block. The setters hand the sections new targets, and the sections glide
 * there while they process. The first group's band limit derives a companion signal from the
 * input; sections that shape the audio read it and rewrite it for the next one, and a final bend
 * closes such a run. prepare comes before the setters, since the designs depend on its sample
 * rate.
 */
#include "engine/eq/ToneFilterBank.h"

#include <algorithm>

namespace voxtram
{

void ToneFilterBank::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = std::max (1.0, spec.sampleRate);

    // Section 7 keeps its plain form, so both process paths reach it through the overload that
    // takes no companion.
    for (int i = 0; i < numSections; ++i)
        if (i != 7)
            sections[(size_t) i].useBandLimitedCube (sampleRate);

    for (auto& b : bandLimits)
        b.prepare (sampleRate);

    reset();
}

void ToneFilterBank::reset() noexcept
{
    for (auto& s : sections)
        s.reset();

    for (auto& b : bandLimits)
        b.reset();

    // The targets follow the sections' reset, which would wipe them; the mixes then glide up from
    // 0, so the filters fade in.
    sections[4].setTarget (rbj::peak (sampleRate, 350.0, 1.1, -6.0), 1.07, 1.0);
    sections[5].setTarget (rbj::peak (sampleRate, 2800.0, 0.9, 3.0), 1.08, 1.0);
    sections[6].setTarget (rbj::highShelf (sampleRate, 5000.0, 0.72, 5.0), 1.1, 1.0);
    sections[7].setTarget (rbj::harshBandPass (sampleRate), 1.0, 1.0);
}

std::array<BiquadCoefficients, 4> ToneFilterBank::toneDesign (double fs, double hpfHz, double mudDb, double presenceHz,
                                                              double presenceQ, double presenceDb, double airHz,
                                                              double airDb) noexcept
{
    return { rbj::highPass (fs, hpfHz, 0.707), rbj::peak (fs, 320.0, 1.0, mudDb),
             rbj::peak (fs, presenceHz, presenceQ, presenceDb), rbj::highShelf (fs, airHz, 0.72, airDb) };
}

void ToneFilterBank::setTone (double hpfHz, double mudDb, double presenceHz, double presenceQ, double presenceDb, double airHz,
                              double airDb) noexcept
{
    const auto tone = toneDesign (sampleRate, hpfHz, mudDb, presenceHz, presenceQ, presenceDb, airHz, airDb);
    const double drives[] = { 1.1, 1.05, 1.09, 1.06 };

    // Repeating the same tone each block leaves a settled section settled, because setTarget
    // returns early on an equal target.
    for (size_t i = 0; i < tone.size(); ++i)
        sections[i].setTarget (tone[i], drives[i], 1.0);
}

void ToneFilterBank::setNotches (double f1, double f2, double f3, double q, double depthDb, bool enabled) noexcept
{
    const double frequencies[] = { f1, f2, f3 };

    for (size_t i = 0; i < 3; ++i)
    {
        const double f = frequencies[i];
        // A notch with f = 0 still gets a valid design, at 30 Hz, while its mix glides to 0; with
        // f = 1000 and enabled set, the mix glides to 1.
        sections[8 + i].setTarget (rbj::peak (sampleRate, std::max (30.0, f), q, depthDb), 1.02, enabled && f > 0.0 ? 1.0 : 0.0);
    }
}

void ToneFilterBank::process (std::initializer_list<Group> groups, double& left, double& right) noexcept
{
    if (groups.size() == 0)
        return;

    double bandLeft = 0.0, bandRight = 0.0;
    auto* bandLimit = bandLimitOf (*groups.begin());

    if (bandLimit != nullptr)
        bandLimit->process (left, right, bandLeft, bandRight);

    for (const auto group : groups)
        for (auto [i, end] = range (group); i < end; ++i)
        {
            auto& s = sections[(size_t) i];

            if (s.bandLimited())
                s.process (left, right, bandLeft, bandRight);
            else
                s.process (left, right);
        }

    if (bandLimit != nullptr)
    {
        // Rounded to float as bendBlock stores its result, to keep the sample and block forms in
        // step.
        left = (double) (float) BiquadSection::bend (left);
        right = (double) (float) BiquadSection::bend (right);
    }
}

void ToneFilterBank::processBlock (std::initializer_list<Group> groups, float* left, float* right, int numSamples) noexcept
{
    if (groups.size() == 0)
        return;

    // The groups of one call may add up to at most eleven sections, the size of this array; tone,
    // cupped and notches together take ten.
    BiquadSection* chain[numSections];
    int count = 0;

    for (const auto group : groups)
        for (auto [i, end] = range (group); i < end; ++i)
            chain[count++] = &sections[(size_t) i];

    // A run that starts with the detector's band has no companion: any
    // band-limited section in it hears silence there, and adds nothing.
    auto* bandLimit = bandLimitOf (*groups.begin());
    const bool companion = std::any_of (chain, chain + count,
                                        [] (const BiquadSection* s)
                                        {
        return s->bandLimited();
    });

    // A slice at a time, every section through it in turn: the chain feeds
    // nothing back, so this gives what section after section over the whole
    // block gives, with the companion in a buffer of the slice's size.
    constexpr int slice = 64;
    // Left and right interleaved: sample i of the slice lies at 2i and 2i + 1.
    alignas (16) double band[2 * slice];

    for (int start = 0; start < numSamples; start += slice)
    {
        const int n = std::min (slice, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        if (bandLimit != nullptr)
            bandLimit->processBlock (l, r, band, n);
        else if (companion)
            std::fill (band, band + 2 * n, 0.0);

        for (int k = 0; k < count;)
        {
            // A run of sections that pass the block through all hear the
            // same input: their recursions go through the block side by
            // side instead of one after another.
            int end = k;

            while (end < count && chain[end]->passesThrough())
                ++end;

            // If sections 0 and 1 shape the audio while 2 and 3 pass it, the loop makes two single
            // calls and then one joint call for the pair. The joint call changes neither the audio
            // nor the companion, so the next section still gets the right input.
            if (end > k)
                BiquadSection::passSideBySide (chain + k, end - k, l, r, n);
            else if (chain[end]->bandLimited())
                chain[end++]->processBlock (l, r, band, n);
            else
                chain[end++]->processBlock (l, r, n);

            k = end;
        }

        if (bandLimit != nullptr)
            BiquadSection::bendBlock (l, r, n);
    }
}

} // namespace voxtram
