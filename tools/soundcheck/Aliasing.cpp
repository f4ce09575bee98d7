/*
 * Measures what each set-up adds to a pure sine and lays the results out as two tables, one for
 * aliasing and one for harmonics. Every figure comes from toneThrough, run once per set-up and
 * tone, and each set-up gives one row in both tables. Headers are built before the rows, from the
 * same tones and harmonic numbers, so cells and columns must keep the same order.
 */
#include "Measures.h"
#include "Setups.h"
#include "Signals.h"
#include "ToneRun.h"

#include <cmath>

namespace voxtram::soundcheck
{
// Doubles up to the first power of two not below the rate, so the stretch lasts at least a second
// and bins lie at most 1 Hz apart: 48000 gives 65536, or 0.73 Hz.
int analysisLength (double sampleRate)
{
    int n = 1;

    while (n < sampleRate)
        n <<= 1;

    return n;
}

namespace
{
std::string spur (const ToneFigures& f)
{
    auto text = db (f.worstSpurDbc) + " @ " + hz (f.worstSpurHz);

    // An order above 0 names the harmonic that folded: at 48 kHz, H2 of 15 kHz is 30 kHz and lands
    // on 18 kHz.
    if (f.worstSpurOrder > 0)
        text += " (H" + std::to_string (f.worstSpurOrder) + ")";

    return text;
}
} // namespace

std::vector<Table> aliasingTables (const Conditions& c)
{
    const double fs = c.sampleRate;
    const int n = analysisLength (fs);
    const std::vector<double> tones =
        c.quick ? std::vector<double> { 3000, 15000 } : std::vector<double> { 3000, 7000, 11000, 15000 };
    auto setups = c.setups.empty() ? aliasingSetups() : c.setups;

    // Set-ups the caller chose are all kept; a quick run shortens only the default list.
    if (c.quick && c.setups.empty())
        setups.resize (2);

    const auto rate = hz (fs) + "Hz";
    const auto conditions = "Sine at -6 dBFS, host blocks of 512; the first " + db (settleSeconds) + " s skipped, then "
                            + std::to_string (n)
                            + " samples, 4-term Blackman-Harris (side lobes -92 dB), double precision, each tone on the nearest "
                              "bin centre. Left channel "
                              "(the reverbs and the width decorrelate the two).";

    Table aliasing { "Aliasing at " + rate,
                     { conditions,
                       "The largest component that is neither DC nor the fundamental nor a harmonic below Nyquist, in dBc "
                       "(its main lobe against the fundamental's), and where; (Hk) when it lies on k*f0 folded about "
                       "Nyquist, an alias. Bins within 10 Hz of DC, the fundamental and its true harmonics are left out." },
                     { "set-up" },
                     {} };

    for (double t : tones)
        aliasing.header.push_back (hz (t) + "Hz: dBc @ Hz");

    Table harmonics { "Harmonics of 1 kHz at " + rate,
                      { conditions, "Each harmonic's main lobe against the fundamental's, dBc." },
                      { "set-up" },
                      {} };

    for (int k = 2; k <= 7; ++k)
        harmonics.header.push_back ("H" + std::to_string (k));

    for (const auto& setup : setups)
    {
        std::vector<std::string> row { setup.name };

        for (double t : tones)
            row.push_back (spur (toneThrough (setup, t, -6.0, fs)));

        aliasing.rows.push_back (row);

        // 1 kHz is not among the aliasing tones, so it needs a run of its own.
        const auto f = toneThrough (setup, 1000.0, -6.0, fs);
        std::vector<std::string> h { setup.name };

        // harmonicDbc is indexed by harmonic number, hence the same 2 to 7 as in the header.
        for (int k = 2; k <= 7; ++k)
            h.push_back (db (f.harmonicDbc[(size_t) k]));

        harmonics.rows.push_back (h);
    }

    return { aliasing, harmonics };
}

} // namespace voxtram::soundcheck
