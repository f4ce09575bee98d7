/*
 * Holds the built-in preset as a constant list of parameter IDs and real values. Parameters it
 * leaves out, such as revdecay, stay at the defaults the reset gave them. The order matters for
 * loudness, which stands before venue: ChannelStrip answers a venue change by setting loudness
 * itself, to 0.09 for index 0, unless venueCouplingHolds is above 0. That hold has to be in place
 * while the list is applied if loudness is to stay at 0.32.
 */
#pragma once

#include "core/parameters/ParameterIds.h"

#include <array>

namespace voxtram
{

// One setting of the preset. The value must pass through the parameter's range before it goes to
// the host: outputtarget 1 is the second of five choices, 0.25 when normalised.
struct PresetValue
{
    const char* id;
    float value; // real value: units for floats, index for choices, 0/1 for switches
};

// "Veduver Uzuvo", applied in this order over a reset to defaults.
// A table in columns, laid out by hand.
// clang-format off
constexpr std::array<PresetValue, 55> factoryPresetValues { {
    { ids::gate, 0.045f },          { ids::smack, 0.46f },           { ids::kickpunch, 0.58f },
    { ids::transientattack, 0.6f }, { ids::transientsustain, 0.47f }, { ids::beast, 0.24f },
    { ids::sub, 0.43f },            { ids::detail, 0.62f },          { ids::loudness, 0.32f },
    { ids::width, 0.22f },          { ids::air, 0.23f },             { ids::smart, 0.74f },
    { ids::live, 0.035f },          { ids::flavour, 0.02f },         { ids::inputgain, -3.0f },
    { ids::eqpct, 0.88f },          { ids::dynpct, 0.66f },          { ids::satpct, 0.26f },
    { ids::revpct, 0.12f },         { ids::widpct, 0.55f },          { ids::limpct, 1.0f },
    { ids::antipoppct, 0.78f },     { ids::makeuppct, 0.55f },       { ids::subharmpct, 0.16f },
    { ids::eqlow, -1.4f },          { ids::eqmid, 1.5f },            { ids::eqhigh, 0.25f },
    { ids::outputgain, -3.0f },     { ids::limiterceiling, -1.0f },  { ids::lookahead, 1.0f },
    { ids::outputtarget, 1.0f },    { ids::responseprofile, 1.0f },  { ids::autogain, 0.0f },
    { ids::adaptivehit, 1.0f },     { ids::adaptmix, 0.42f },        { ids::lineareq, 0.0f },
    { ids::mixmode, 0.0f },         { ids::venue, 0.0f },            { ids::mic, 0.0f },
    { ids::popfilter, 1.0f },       { ids::antifeedback, 1.0f },     { ids::speaker, 0.0f },
    { ids::output, 1.0f },          { ids::revlivedecay, 1.05f },    { ids::revlivepredelay, 0.0f },
    { ids::revlivedamping, 9000.0f }, { ids::revlivelowcut, 190.0f }, { ids::revlivewidth, 0.52f },
    { ids::revflavourdecay, 1.9f }, { ids::revflavourpredelay, 0.0f }, { ids::revflavourdamping, 6200.0f },
    { ids::revflavourlowcut, 230.0f }, { ids::revflavourwidth, 0.6f }, { ids::revducklive, 1.0f },
    { ids::revduckflavour, 1.0f },
} };
// clang-format on

} // namespace voxtram
