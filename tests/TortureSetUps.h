#pragma once

// The set-ups, layouts and signals the hostile-condition tests run through.

#include "EngineTestSupport.h"

#include <cmath>
#include <functional>

namespace voxtram::test::torture
{
struct SetUp
{
    const char* name;
    std::function<void (ZoreVizuroProcessor&)> apply;

    // How far a signal cut into other blocks may come out otherwise. FFT
    // convolution rounds differently wherever the blocks fall, and the longer
    // kernels of the higher rates gather more of it (~-74 dB at 192 kHz).
    float chunkTolerance = 2.0e-5f;
};

inline void setAll (ZoreVizuroProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, v] : values)
        p.setParameterValue (id, v);
}

inline const SetUp setUps[] = {
    { "defaults", [] (ZoreVizuroProcessor&) {} },
    { "factory preset", [] (ZoreVizuroProcessor& p) { p.applyFactoryPreset(); } },
    { "heaviest", [] (ZoreVizuroProcessor& p)
      {
          setAll (p, { { "mixmode", 2.0f }, { "cupped", 1.0f }, { "fbfreq1", 6.0f }, { "fbfreq2", 10.0f }, { "fbfreq3", 15.0f },
                       { "live", 1.0f }, { "flavour", 1.0f }, { "speaker", 1.0f }, { "gate", 0.5f }, { "autogain", 1.0f },
                       { "adaptivehit", 1.0f }, { "transientattack", 0.9f }, { "beast", 1.0f }, { "sub", 1.0f }, { "air", 1.0f },
                       { "width", 1.0f }, { "dynpct", 0.3f } });
      } },
    { "wildcard pure", [] (ZoreVizuroProcessor& p) { setAll (p, { { "wildcardmode", 1.0f }, { "eqhigh", 9.0f } }); } },
    { "voice mode", [] (ZoreVizuroProcessor& p) { setAll (p, { { "voicemode", 1.0f }, { "width", 0.8f } }); } },
    { "linear-phase EQ", [] (ZoreVizuroProcessor& p) { setAll (p, { { "lineareq", 1.0f }, { "eqlow", 6.0f } }); }, 5.0e-4f },
};

struct Layout
{
    const char* name;
    int inputs, outputs;
};

inline const Layout layouts[] = { { "mono", 1, 1 }, { "stereo", 2, 2 }, { "mono in, stereo out", 1, 2 } };

using Signal = std::function<float (int, int)>;

inline const std::pair<const char*, Signal> hostileSignals[] = {
    { "full-scale square", [] (int i, int) { return (i / 20) % 2 == 0 ? 1.0f : -1.0f; } },
    { "impulse train", [] (int i, int) { return i % 97 == 0 ? 1.0f : 0.0f; } },
    { "+20 dBFS noise", [] (int i, int ch) { return 10.0f * (float) ((((unsigned) i * 7919u + (unsigned) ch * 104729u) * 2654435761u >> 8) & 0xffffu) / 32768.0f - 10.0f; } },
    { "DC", [] (int, int) { return 1.0f; } },
    { "inter-sample-peak sine", [] (int i, int) { return (float) std::sin (juce::MathConstants<double>::halfPi * i + 0.785398); } },
};

// Loud bursts between quiet stretches, different on each channel.
inline float programme (int i, int ch)
{
    const auto r = (float) ((((unsigned) i * 1103515245u + (unsigned) ch * 12345u + 777u) >> 9) & 0x3fffu) / 8192.0f - 1.0f;
    return r * ((i / 1500) % 3 == 0 ? 0.7f : 0.02f);
}
} // namespace voxtram::test::torture
