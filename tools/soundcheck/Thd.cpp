/*
 * Builds the table of distortion and noise at two levels for each set-up. Each figure comes from
 * its own toneThrough() call, which runs a new strip, and is written twice, in dB and as a
 * percentage.
 */
#include "Measures.h"
#include "Setups.h"
#include "ToneRun.h"

#include <cmath>
#include <cstdio>

namespace voxtram::soundcheck
{
Table thdTable (const Conditions& c)
{
    const double fs = c.sampleRate;
    // db() serves here just to print the seconds to one decimal.
    Table t { "THD+N at 1 kHz at " + hz (fs) + "Hz",
              { "Sine at 1 kHz (on a bin centre), host blocks of 512, the first " + db (settleSeconds) + " s skipped, then "
                + std::to_string (analysisLength (fs))
                + " samples. The fundamental fitted by least squares and taken away; what is left from 20 Hz to 20 kHz "
                  "(Blackman-Harris windowed, so DC is out) against the fitted fundamental. Left channel." },
              { "set-up", "-6 dBFS: THD+N dB", "%", "-20 dBFS: THD+N dB", "%" },
              {} };

    std::vector<Setup> setups { bypassed(), defaults(), factory(), heaviest() };

    if (c.quick)
        setups.resize (2);

    for (const auto& setup : setups)
    {
        std::vector<std::string> row { setup.name };

        // The levels follow the order of the header's column pairs.
        for (double level : { -6.0, -20.0 })
        {
            const auto f = toneThrough (setup, 1000.0, level, fs);
            char percent[32];
            // Divided by 20 for an amplitude ratio: -60 dB gives 0.1000 %.
            std::snprintf (percent, sizeof percent, "%.4f", 100.0 * std::pow (10.0, f.thdPlusNDb / 20.0));
            row.push_back (db (f.thdPlusNDb));
            row.push_back (percent);
        }

        t.rows.push_back (row);
    }

    return t;
}

} // namespace voxtram::soundcheck
