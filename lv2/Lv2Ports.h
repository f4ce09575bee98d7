#pragma once

#include "core/parameters/ParameterTable.h"

#include <cstdint>

namespace voxtram::lv2
{

// The LV2 entry's ports. The first nine are those hosts saved in sessions
// before the parameters became ports (their indices and symbols never
// change); one input control port a parameter follows, in the table's
// order, each named by its parameter ID.
enum Port : uint32_t
{
    audioIn1,
    audioIn2,
    audioOut1,
    audioOut2,
    atomIn,  // "in": read and ignored (hosts connect it)
    atomOut, // "out": the hits' MIDI notes
    latency, // output: the latency the processor reports, in samples
    freeWheeling,
    enabled, // lv2:enabled: 0 is the host's own bypass
    firstParameter
};

constexpr uint32_t numPorts = firstParameter + (uint32_t) numParameters;

inline const char* fixedPortSymbol (uint32_t port)
{
    constexpr const char* symbols[] = { "audio_in_1", "audio_in_2", "audio_out_1",  "audio_out_2", "in",
                                        "out",        "latency",    "freeWheeling", "enabled" };
    return port < firstParameter ? symbols[port] : nullptr;
}

// The state property the whole state block travels in, as the plug-in has
// always saved it: the plug-in's URI and this, an atom:String in base64.
constexpr const char* stateKeySuffix = ":StateString";

} // namespace voxtram::lv2
