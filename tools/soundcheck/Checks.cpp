/*
 * Runs the measures on signals whose answers are known and reports each reading against a band of
 * expected values. The click cases need no strip: a generated tone is given a gain ramp or step
 * and goes straight to measureClick. The spur, harmonic and response cases send their signal
 * through the strip set to bypass, so a reading outside its band points at the measure or at the
 * bypass path. Each case becomes a table row and can turn the shared pass flag false.
 */
#include "ClickMeasure.h"
#include "Measures.h"
#include "Response.h"
#include "Setups.h"
#include "Signals.h"
#include "ToneRun.h"

#include <algorithm>
#include <cmath>

namespace voxtram::soundcheck
{
// Can only lower `passed`, so the caller must set it true first and may share it between calls. Of
// the conditions it reads the sample rate alone.
Table checksTable (const Conditions& c, bool& passed)
{
    const double fs = c.sampleRate;
    Table t { "Checks of the measures at " + hz (fs) + "Hz",
              { "Known cases each measure must read as expected before its tables are trusted." },
              { "case", "reads", "expected", "" },
              {} };

    // Both bounds are inclusive. A NaN fails the comparison and so reads as a MISS.
    const auto add = [&] (const std::string& name, double value, double low, double high)
    {
        const bool ok = value >= low && value <= high;
        passed = passed && ok;
        t.rows.push_back ({ name, db (value), db (low) + " .. " + db (high), ok ? "ok" : "MISS" });
    };

    // The click measure on the tone alone, no strip.
    const auto jumpAt = (size_t) (clickBeforeSeconds * fs);
    // The tone peaks on the very sample where the gain moves, so the sudden halving drops it there
    // from 0.251 to 0.126, the largest step that gain change can give.
    const auto tone = sine (clickToneHz, clickToneDbfs, fs, jumpAt + (size_t) (clickAfterSeconds * fs), jumpAt);
    const auto ramp = measureClick (withGainRamp (tone, jumpAt, (size_t) (0.02 * fs), 1.0, 0.0), fs, jumpAt);
    const auto ramp50 = measureClick (withGainRamp (tone, jumpAt, (size_t) (0.05 * fs), 1.0, 0.5), fs, jumpAt);
    const auto step = measureClick (withGainRamp (tone, jumpAt, 0, 1.0, 0.5), fs, jumpAt);
    add ("click: tone alone, steady residual, dBFS", ramp.beforeDbfs, -130.0, -110.0);
    add ("click: tone alone, gain 1 -> 0 over 20 ms, dBFS", ramp.aroundDbfs, -80.0, -70.0);
    add ("click: tone alone, gain 1 -> 0.5 over 50 ms, dBFS", ramp50.aroundDbfs, -100.0, -75.0);
    add ("click: tone alone, gain 1 -> 0.5 at once, dBFS", step.aroundDbfs, -40.0, -12.0);

    // The same on a tone with strong steady harmonics, as a saturating stage
    // leaves them: tanh (3.5 x) / 3.5 of a sine at -12 dBFS puts H3 at -25 dBc.
    auto shaped = tone;

    for (auto& v : shaped)
        v = (float) (std::tanh (3.5 * v) / 3.5);

    const auto shapedRamp = measureClick (withGainRamp (shaped, jumpAt, (size_t) (0.02 * fs), 1.0, 0.0), fs, jumpAt);
    const auto shapedStill = measureClick (shaped, fs, jumpAt);
    // At 44.1 kHz the shaping's own aliases (not harmonics there) read -106.
    add ("click: tanh-shaped tone (H3 -25 dBc), no move, dBFS", shapedStill.aroundDbfs, -130.0, -100.0);
    add ("click: tanh-shaped tone, gain 1 -> 0 over 20 ms, dBFS", shapedRamp.aroundDbfs, -80.0, -70.0);

    // A sine through the strip bypassed: no spurs, no harmonics, unity.
    for (double f0 : { 3000.0, 15000.0 })
    {
        const auto f = toneThrough (bypassed(), f0, -6.0, fs);
        add ("bypassed, " + hz (f0) + "Hz at -6 dBFS: worst spur, dBc", f.worstSpurDbc, -300.0, -120.0);
    }

    const auto h = toneThrough (bypassed(), 1000.0, -6.0, fs);
    add ("bypassed, 1 kHz at -6 dBFS: H3, dBc", h.harmonicDbc[3], -300.0, -120.0);
    add ("bypassed, 1 kHz at -6 dBFS: THD+N, dB", h.thdPlusNDb, -300.0, -110.0);

    // Takes the quick noise length whatever c.quick says. The extremes are sought on the
    // 1/48-octave grid, so a narrow dip between the 1/3-octave centres counts too.
    const auto flat = measureResponse (bypassed(), fs, true);
    const auto [lo, hi] = std::minmax_element (flat.fineDb.begin(), flat.fineDb.end());
    add ("bypassed response 20 Hz .. 20 kHz: lowest, dB", *lo, -0.05, 0.05);
    add ("bypassed response 20 Hz .. 20 kHz: highest, dB", *hi, -0.05, 0.05);
    return t;
}

} // namespace voxtram::soundcheck
