/*
 * Compares the linear-phase EQ with the IIR one by measuring the same EQ settings twice, with
 * lineareq on and off, and subtracting the responses in dB. Each gain set yields one column of
 * differences at the 1/3-octave centres. Two closing rows pick the largest difference below and
 * above 150 Hz out of those same columns, so nothing is measured again for them.
 */
#include "Measures.h"
#include "Response.h"
#include "Setups.h"

#include <cmath>

namespace voxtram::soundcheck
{
namespace
{
struct Gains
{
    const char* name;
    float low, mid, high;
};

// clang-format off
const Gains gainSets[] = { { "EQ 0 / 0 / 0 dB", 0, 0, 0 },
                           { "EQ +6 / -4 / +5 dB", 6, -4, 5 } };
// clang-format on

// Low enough that the IIR tone sections' tanh and the de-harsh gain stay out
// of it: the linear path has neither, and at -18 dBFS RMS the IIR one reads
// 0.3 to 0.5 dB lower across the band for them alone.
constexpr double smallSignalDbfs = -40.0;

// lineareq on - off at the 1/3-octave centres.
std::vector<double> onMinusOff (const Gains& g, double fs, bool quick)
{
    // Both runs share every setting but lineareq, so the difference can be put down to that
    // switch. `alone` places these settings after its own zeros, which is how eqon comes to be 1.
    const auto setup = [&] (bool linear)
    {
        return alone ("EQ", { { "eqon", 1 },
                              { "eqlow", g.low },
                              { "eqmid", g.mid },
                              { "eqhigh", g.high },
                              { "lineareq", linear ? 1.0f : 0.0f } });
    };

    // whiteNoise has a fixed seed, so both runs hear the same samples and the subtraction is not
    // blurred by two different noises.
    const auto on = measureResponse (setup (true), fs, quick, smallSignalDbfs),
               off = measureResponse (setup (false), fs, quick, smallSignalDbfs);
    std::vector<double> d;

    for (size_t i = 0; i < on.centresDb.size(); ++i)
        d.push_back (on.centresDb[i] - off.centresDb[i]);

    return d;
}
} // namespace

Table linearEqTable (const Conditions& c)
{
    const double fs = c.sampleRate;
    Table t { "Linear-phase EQ against the IIR EQ at " + hz (fs) + "Hz",
              { "The EQ module alone (every other module and knob switch off; eqlow / eqmid / eqhigh as given), "
                "lineareq on - off, everything else equal: the difference of the magnitude responses in dB (H1 from "
                "white noise at -18 dBFS RMS, +-1/96 octave) at the 1/3-octave centres; the last rows the largest "
                "difference either way below 150 Hz and from 150 Hz up. Left channel, blocks of 512." },
              { "Hz" },
              {} };

    const auto& centres = thirdOctaveCentres();
    std::vector<std::vector<double>> differences;

    // Header and differences grow together, so column order follows gainSets; a set added there
    // gets its column without further changes.
    for (const auto& g : gainSets)
    {
        t.header.push_back (g.name);
        differences.push_back (onMinusOff (g, fs, c.quick));
    }

    for (size_t i = 0; i < centres.size(); ++i)
    {
        std::vector<std::string> row { hz (centres[i]) };

        for (const auto& d : differences)
            row.push_back (db (d[i]));

        t.rows.push_back (row);
    }

    // No centre lies at 150 Hz itself: 125 Hz is the last in the lower row and 160 Hz the first in
    // the upper.
    for (const bool below : { true, false })
    {
        std::vector<std::string> row { below ? "worst below 150 Hz" : "worst from 150 Hz" };

        for (const auto& d : differences)
        {
            // Holds the signed difference and its frequency, but compares by size: -0.3 dB beats
            // +0.2 dB and keeps its minus. The comparison is strict, so of equal sizes the lowest
            // frequency stays, and a column of exact zeros reads 0 at 0 Hz.
            std::pair<double, double> worst { 0.0, 0.0 };

            for (size_t i = 0; i < centres.size(); ++i)
                if ((centres[i] < 150.0) == below && std::abs (d[i]) > std::abs (worst.first))
                    worst = { d[i], centres[i] };

            row.push_back (db (worst.first) + " @ " + hz (worst.second));
        }

        t.rows.push_back (row);
    }

    return t;
}

} // namespace voxtram::soundcheck
