#pragma once

#include <array>

namespace voxtram
{

struct PresetValue
{
    const char* id;
    float value; // real value: units for floats, index for choices, 0/1 for switches
};

// "Veduver Uzuvo", applied in this order over a reset to defaults.
// A table in columns, laid out by hand.
// clang-format off
constexpr std::array<PresetValue, 55> factoryPresetValues { {
    { "gate", 0.045f },          { "smack", 0.46f },           { "kickpunch", 0.58f },
    { "transientattack", 0.6f }, { "transientsustain", 0.47f }, { "beast", 0.24f },
    { "sub", 0.43f },            { "detail", 0.62f },          { "loudness", 0.32f },
    { "width", 0.22f },          { "air", 0.23f },             { "smart", 0.74f },
    { "live", 0.035f },          { "flavour", 0.02f },         { "inputgain", -3.0f },
    { "eqpct", 0.88f },          { "dynpct", 0.66f },          { "satpct", 0.26f },
    { "revpct", 0.12f },         { "widpct", 0.55f },          { "limpct", 1.0f },
    { "antipoppct", 0.78f },     { "makeuppct", 0.55f },       { "subharmpct", 0.16f },
    { "eqlow", -1.4f },          { "eqmid", 1.5f },            { "eqhigh", 0.25f },
    { "outputgain", -3.0f },     { "limiterceiling", -1.0f },  { "lookahead", 1.0f },
    { "outputtarget", 1.0f },    { "responseprofile", 1.0f },  { "autogain", 0.0f },
    { "adaptivehit", 1.0f },     { "adaptmix", 0.42f },        { "lineareq", 0.0f },
    { "mixmode", 0.0f },         { "venue", 0.0f },            { "mic", 0.0f },
    { "popfilter", 1.0f },       { "antifeedback", 1.0f },     { "speaker", 0.0f },
    { "output", 1.0f },          { "revlivedecay", 1.05f },    { "revlivepredelay", 0.0f },
    { "revlivedamping", 9000.0f }, { "revlivelowcut", 190.0f }, { "revlivewidth", 0.52f },
    { "revflavourdecay", 1.9f }, { "revflavourpredelay", 0.0f }, { "revflavourdamping", 6200.0f },
    { "revflavourlowcut", 230.0f }, { "revflavourwidth", 0.6f }, { "revducklive", 1.0f },
    { "revduckflavour", 1.0f },
} };
// clang-format on

} // namespace voxtram
