/*
 * Builds the named lists of parameter settings that the tables run the strip with. Most isolate
 * one stage: `alone` first switches the listed modules and knobs off, then appends what the caller
 * wants on. The others start from the strip's own defaults or from the factory preset.
 */
#include "Setups.h"

namespace voxtram::soundcheck
{
namespace
{
// clang-format off
const char* const moduleSwitches[] = { "eqon", "dynamicson", "saturationon", "reverbon", "widthon", "limiteron" };

// A switch missing from these two lists stays at its default in every `alone` set-up, so a new
// stage with its own switch needs an entry here to be kept out.
const char* const knobSwitches[] = { "gateknobon",  "smackknobon", "punchknobon",   "loudknobon",
                                     "widthknobon", "airknobon",   "smartknobon",   "liveknobon",
                                     "flavourknobon", "beastknobon", "subknobon",   "detailknobon" };
// clang-format on
} // namespace

Setup defaults()
{
    return { "chain at defaults", false, {} };
}

Setup bypassed()
{
    return { "bypassed", false, { { "bypass", 1.0f } } };
}

Setup factory()
{
    return { "factory preset", true, {} };
}

Setup heaviest()
{
    // clang-format off
    return { "heaviest", false,
             { { "mixmode", 2 }, { "cupped", 1 }, { "fbfreq1", 6 }, { "fbfreq2", 10 }, { "fbfreq3", 15 },
               { "live", 1 }, { "flavour", 1 }, { "speaker", 1 }, { "gate", 0.5f }, { "autogain", 1 },
               { "adaptivehit", 1 }, { "transientattack", 0.9f }, { "beast", 1 }, { "sub", 1 }, { "air", 1 },
               { "width", 1 }, { "dynpct", 0.3f } } };
    // clang-format on
}

// The order matters: the caller's settings come last so that they override the zeros, which relies
// on settings being applied in sequence. With { "eqon", 1 } the list has 19 entries, eqon being in
// it twice, first 0 and then 1.
Setup alone (const std::string& name, std::vector<Setting> settings)
{
    Setup s { name, false, {} };

    for (const auto* id : moduleSwitches)
        s.settings.push_back ({ id, 0.0f });

    for (const auto* id : knobSwitches)
        s.settings.push_back ({ id, 0.0f });

    s.settings.insert (s.settings.end(), settings.begin(), settings.end());
    return s;
}

// A stage must have its switch turned on again here, since `alone` has cleared it: the Beast row
// needs both saturationon and beastknobon. The first +12 dB row leaves outputtarget at its
// default, and the four after it set it explicitly.
std::vector<Setup> aliasingSetups()
{
    return { bypassed(),
             defaults(),
             factory(),
             heaviest(),
             alone ("air exciter alone, air 0.05", { { "airknobon", 1 }, { "air", 0.05f } }),
             alone ("air exciter alone, air 1", { { "airknobon", 1 }, { "air", 1 } }),
             alone ("EQ module alone", { { "eqon", 1 } }),
             alone ("output stage +12 dB alone", { { "outputgain", 12 } }),
             alone ("output stage +12 dB alone, Custom", { { "outputgain", 12 }, { "outputtarget", 0 } }),
             alone ("output stage +12 dB alone, Live PA", { { "outputgain", 12 }, { "outputtarget", 1 } }),
             alone ("output stage +12 dB alone, Streaming Safe", { { "outputgain", 12 }, { "outputtarget", 3 } }),
             alone ("output stage +12 dB alone, Broadcast", { { "outputgain", 12 }, { "outputtarget", 4 } }),
             alone ("Total Beast maximum alone",
                    { { "saturationon", 1 }, { "beastknobon", 1 }, { "mixmode", 2 }, { "beast", 1 }, { "satpct", 1 } }) };
}

} // namespace voxtram::soundcheck
