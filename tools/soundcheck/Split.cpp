/*
 * Measures what switching the dynamics on does to the magnitude response. Each base set-up is
 * measured twice, as copies that differ in one setting, and the pairs are kept in `measured`.
 * Every row walks these pairs in order and adds three cells for each (on, off and their
 * difference) to match the header. The first rows read the third-octave points, the last two
 * search the fine grid for dips.
 */
#include "Measures.h"
#include "Response.h"
#include "Setups.h"

namespace voxtram::soundcheck
{
namespace
{
Setup withDynamics (Setup s, bool on)
{
    // `s` is a copy, so the base stays as it was. runStrip() applies settings in order, so the one
    // appended here overrides an earlier value.
    s.name += on ? ", dynamics on" : ", dynamics off";
    s.settings.push_back ({ "dynamicson", on ? 1.0f : 0.0f });
    return s;
}

// The deepest point of a curve from `lo` to `hi` Hz, and where.
std::pair<double, double> deepest (const std::vector<double>& hz, const std::vector<double>& db, double lo, double hi)
{
    // 1e9 lies far above real levels, so the first point in range replaces it; with no point in
    // range it is returned as it is. Equal depths keep the earlier point.
    std::pair<double, double> worst { 1.0e9, 0.0 };

    for (size_t i = 0; i < db.size(); ++i)
        if (hz[i] >= lo && hz[i] <= hi && db[i] < worst.first)
            worst = { db[i], hz[i] };

    return worst;
}

// Taken point by point, so both responses must lie on the same frequency grid.
std::vector<double> difference (const Response& on, const Response& off)
{
    std::vector<double> d;

    for (size_t i = 0; i < on.fineDb.size(); ++i)
        d.push_back (on.fineDb[i] - off.fineDb[i]);

    return d;
}

std::string at (std::pair<double, double> point)
{
    return db (point.first) + " @ " + hz (point.second);
}
} // namespace

Table splitTable (const Conditions& c)
{
    const double fs = c.sampleRate;
    // hz() ends in "k" at these rates, so 44100 reads "44.1kHz".
    Table t { "The band split: dynamics on against off at " + hz (fs) + "Hz",
              { "Magnitude response, output over input, by the H1 estimate (cross-spectrum over the input's "
                "auto-spectrum, Hann segments, half overlapping) from Gaussian white noise at -18 dBFS RMS (fixed seed), "
                "12 s, the first 0.5 s left out; each figure the mean |H|^2 over +-1/96 octave (at least one 1.5 Hz bin). "
                "Left channel, blocks of 512. Output over input in dB, not normalised.",
                "The last rows give the deepest point of each curve on a 1/48-octave grid, below and above 1 kHz (the "
                "chain's own low cut under 40 Hz left out); on - off is what the split adds, everything else equal." },
              { "Hz" },
              {} };

    std::vector<Setup> bases { defaults(), factory() };

    if (c.quick)
        bases.resize (1);

    std::vector<std::pair<Response, Response>> measured;

    for (const auto& base : bases)
    {
        measured.push_back ({ measureResponse (withDynamics (base, true), fs, c.quick),
                              measureResponse (withDynamics (base, false), fs, c.quick) });
        t.header.push_back (base.name + ": on dB");
        t.header.push_back ("off dB");
        t.header.push_back ("on - off");
    }

    const auto& centres = thirdOctaveCentres();

    for (size_t i = 0; i < centres.size(); ++i)
    {
        std::vector<std::string> row { hz (centres[i]) };

        for (const auto& [on, off] : measured)
        {
            row.push_back (db (on.centresDb[i]));
            row.push_back (db (off.centresDb[i]));
            row.push_back (db (on.centresDb[i] - off.centresDb[i]));
        }

        t.rows.push_back (row);
    }

    // The chain's own low cut and top are left out of the dips.
    struct Span
    {
        const char* name;
        double lo, hi;
    };

    for (const Span span :
         { Span { "deepest 40 Hz .. 1 kHz", 40.0, 1000.0 }, Span { "deepest 1 kHz .. 16 kHz", 1000.0, 16000.0 } })
    {
        std::vector<std::string> row { span.name };

        // The third cell searches the difference curve itself: the dips of on and off may lie at
        // different frequencies, so subtracting the first two cells need not give it. 1 kHz
        // belongs to both spans, as deepest() includes its limits.
        for (const auto& [on, off] : measured)
            row.insert (row.end(), { at (deepest (on.fineHz, on.fineDb, span.lo, span.hi)),
                                     at (deepest (off.fineHz, off.fineDb, span.lo, span.hi)),
                                     at (deepest (on.fineHz, difference (on, off), span.lo, span.hi)) });

        t.rows.push_back (row);
    }

    return t;
}

} // namespace voxtram::soundcheck
