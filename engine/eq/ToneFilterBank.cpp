#include "engine/eq/ToneFilterBank.h"

#include <algorithm>

namespace voxtram
{

void ToneFilterBank::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = std::max (1.0, spec.sampleRate);
    reset();
}

void ToneFilterBank::reset() noexcept
{
    for (auto& s : sections)
        s.reset();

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

    for (size_t i = 0; i < tone.size(); ++i)
        sections[i].setTarget (tone[i], drives[i], 1.0);
}

void ToneFilterBank::setNotches (double f1, double f2, double f3, double q, double depthDb, bool enabled) noexcept
{
    const double frequencies[] = { f1, f2, f3 };

    for (size_t i = 0; i < 3; ++i)
    {
        const double f = frequencies[i];
        sections[8 + i].setTarget (rbj::peak (sampleRate, std::max (30.0, f), q, depthDb), 1.02, enabled && f > 0.0 ? 1.0 : 0.0);
    }
}

void ToneFilterBank::processBlock (std::initializer_list<Group> groups, float* left, float* right, int numSamples) noexcept
{
    BiquadSection* chain[numSections];
    int count = 0;

    for (const auto group : groups)
        for (auto [i, end] = range (group); i < end; ++i)
            chain[count++] = &sections[(size_t) i];

    for (int k = 0; k < count;)
    {
        // A run of sections that pass the block through all hear the same
        // input: their recursions go through the block side by side
        // instead of one after another.
        int end = k;

        while (end < count && chain[end]->passesThrough())
            ++end;

        if (end > k)
            BiquadSection::passSideBySide (chain + k, end - k, left, right, numSamples);
        else
            chain[end++]->processBlock (left, right, numSamples);

        k = end;
    }
}

} // namespace voxtram
