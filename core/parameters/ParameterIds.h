#pragma once

// The host parameters' IDs, one named constant each, in the table's order
// (a test holds them to ParameterTable's rows). Each constant is its ID
// spelled as a name, written once below so the two cannot drift apart; IDs
// are frozen, as the table says.

namespace voxtram::ids
{

// clang-format off
#define VOXTRAM_PARAMETER_IDS(X) \
    X (gate) X (smack) X (kickpunch) X (transientattack) X (transientsustain) X (beast) X (sub) X (detail) \
    X (loudness) X (width) X (air) X (smart) X (live) X (flavour) X (revdecay) X (revpredelay) X (revdamping) \
    X (revlivedecay) X (revlivepredelay) X (revlivedamping) X (revlivelowcut) X (revlivewidth) X (revflavourdecay) \
    X (revflavourpredelay) X (revflavourdamping) X (revflavourlowcut) X (revflavourwidth) X (revducklive) \
    X (revduckflavour) X (inputgain) X (autogain) X (wildcardmode) X (wildcardhybridfx) X (loudnessmeter) \
    X (adaptivehit) X (adaptmix) X (eqon) X (dynamicson) X (saturationon) X (reverbon) X (widthon) X (limiteron) \
    X (eqpct) X (dynpct) X (satpct) X (revpct) X (widpct) X (limpct) X (antipoppct) X (makeuppct) X (subharmpct) \
    X (outputgain) X (revlowcut) X (eqlow) X (eqmid) X (eqhigh) X (lineareq) X (responseprofile) X (outputtarget) \
    X (limiterceiling) X (lookahead) X (bypass) X (voicemode) X (mixmode) X (venue) X (mic) X (cupped) X (popfilter) \
    X (antifeedback) X (gateknobon) X (smackknobon) X (punchknobon) X (loudknobon) X (widthknobon) X (airknobon) \
    X (smartknobon) X (liveknobon) X (flavourknobon) X (beastknobon) X (subknobon) X (detailknobon) X (fbfreq1) \
    X (fbfreq2) X (fbfreq3) X (speaker) X (output) X (hitsensitivity)
// clang-format on

#define VOXTRAM_PARAMETER_ID_CONSTANT(id) inline constexpr const char* id = #id;
VOXTRAM_PARAMETER_IDS (VOXTRAM_PARAMETER_ID_CONSTANT)
#undef VOXTRAM_PARAMETER_ID_CONSTANT

// Every ID in the table's order.
#define VOXTRAM_PARAMETER_ID_ENTRY(id) id,
inline constexpr const char* all[] = { VOXTRAM_PARAMETER_IDS (VOXTRAM_PARAMETER_ID_ENTRY) };
#undef VOXTRAM_PARAMETER_ID_ENTRY

#undef VOXTRAM_PARAMETER_IDS

} // namespace voxtram::ids
