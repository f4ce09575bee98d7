#pragma once

#include "engine/filters/BiquadSection.h"
#include "engine/filters/CubeBandLimit.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <initializer_list>

namespace voxtram
{

// The eleven saturating sections of the tone path, both channels:
//   0-3  tone chain: high-pass, mud cut, presence, air shelf (set every block)
//   4-6  cupped-mic correction (fixed)
//   7    harshness detector band-pass (fixed)
//   8-10 anti-feedback notches (set every block)
// The audio's sections (all but the detector's, which keeps tanh) saturate
// by the cube of a band-limited companion, so they add no alias: a run of
// groups takes its companion from the band limit of its first group, and
// hands it on from section to section.
class ToneFilterBank
{
public:
    enum class Group
    {
        tone,
        cupped,
        harshBand,
        notches
    };

    // Resets, at the sample rate it is prepared for.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    // Every section silent and passing audio through, the fixed ones aimed
    // at their filters again (they glide there); the tone chain and the
    // notches wait for their next setting.
    void reset() noexcept;

    void setTone (double hpfHz, double mudDb, double presenceHz, double presenceQ, double presenceDb, double airHz,
                  double airDb) noexcept;

    // The tone chain's four designs (high-pass Q 0.707, mud peak at 320 Hz
    // Q 1, presence peak, air shelf of slope 0.72), which setTone aims at
    // and the linear-phase kernel takes the magnitude of.
    static std::array<BiquadCoefficients, 4> toneDesign (double sampleRate, double hpfHz, double mudDb, double presenceHz,
                                                         double presenceQ, double presenceDb, double airHz,
                                                         double airDb) noexcept;

    // A notch at frequency 0, or with enabled false, fades out through its mix.
    void setNotches (double f1, double f2, double f3, double q, double depthDb, bool enabled) noexcept;

    // One sample of each channel through groups of sections in turn, in place.
    void process (std::initializer_list<Group> groups, double& left, double& right) noexcept;
    void process (Group group, double& left, double& right) noexcept { process ({ group }, left, right); }

    // A block of both channels through groups in turn, each section after
    // section: the same results as running process() sample by sample.
    void processBlock (std::initializer_list<Group> groups, float* left, float* right, int numSamples) noexcept;
    void processBlock (Group group, float* left, float* right, int numSamples) noexcept
    {
        processBlock ({ group }, left, right, numSamples);
    }

    void processTone (double& left, double& right) noexcept { process (Group::tone, left, right); }
    void processCupped (double& left, double& right) noexcept { process (Group::cupped, left, right); }
    void processHarshBand (double& left, double& right) noexcept { process (Group::harshBand, left, right); }
    void processNotches (double& left, double& right) noexcept { process (Group::notches, left, right); }

    const BiquadSection& section (int index) const noexcept { return sections[(size_t) index]; }

private:
    static std::pair<int, int> range (Group group) noexcept
    {
        switch (group)
        {
            case Group::tone:
                return { 0, 4 };
            case Group::cupped:
                return { 4, 7 };
            case Group::harshBand:
                return { 7, 8 };
            case Group::notches:
                return { 8, 11 };
        }

        return { 0, 0 };
    }

    // The band limit a run starting with the group takes its companion from
    // (none for the detector's band).
    CubeBandLimit* bandLimitOf (Group group) noexcept
    {
        return group == Group::harshBand ? nullptr : &bandLimits[(size_t) group];
    }

    double sampleRate = 44100.0;
    static constexpr int numSections = 11;
    std::array<BiquadSection, numSections> sections;
    std::array<CubeBandLimit, 4> bandLimits; // by group
};

} // namespace voxtram
