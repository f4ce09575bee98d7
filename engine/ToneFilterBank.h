#pragma once

#include "BiquadSection.h"

#include <array>

namespace voxtram
{

// The eleven saturating sections of the tone path, both channels:
//   0-3  tone chain: high-pass, mud cut, presence, air shelf (set every block)
//   4-6  cupped-mic correction (fixed)
//   7    harshness detector band-pass (fixed)
//   8-10 anti-feedback notches (set every block)
class ToneFilterBank
{
public:
    void prepare (double sampleRate) noexcept;

    void setTone (double hpfHz, double mudDb, double presenceHz, double presenceQ, double presenceDb,
                  double airHz, double airDb) noexcept;

    // A notch at frequency 0, or with enabled false, fades out through its mix.
    void setNotches (double f1, double f2, double f3, double q, double depthDb, bool enabled) noexcept;

    void processTone (double& left, double& right) noexcept      { run (0, 4, left, right); }
    void processCupped (double& left, double& right) noexcept    { run (4, 7, left, right); }
    void processHarshBand (double& left, double& right) noexcept { run (7, 8, left, right); }
    void processNotches (double& left, double& right) noexcept   { run (8, 11, left, right); }

    const BiquadSection& section (int index) const noexcept { return sections[(size_t) index]; }

private:
    void run (int first, int end, double& left, double& right) noexcept
    {
        for (int i = first; i < end; ++i)
            sections[(size_t) i].process (left, right);
    }

    double sampleRate = 44100.0;
    std::array<BiquadSection, 11> sections;
};

} // namespace voxtram
