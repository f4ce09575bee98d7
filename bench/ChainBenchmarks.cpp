// The whole chain through the processor, 48 kHz stereo.

#include "BenchSupport.h"

#include "core/ZoreVizuroProcessor.h"

#include <juce_events/juce_events.h>

using namespace voxtram;

namespace
{
enum class Load { defaults, heaviest, everything };

void applyLoad (ZoreVizuroProcessor& p, Load load)
{
    if (load == Load::defaults)
        return;

    // Heaviest set-up: Total Beast saturation, cupped correction, all three
    // notches, beatbox mode, transient shaper at work, both reverbs up, a
    // speaker simulation (with the defaults the gate, the multiband dynamics,
    // exciter, sub harmonics, width, limiter and meters run too).
    p.setParameterValue ("cupped", 1.0f);
    p.setParameterValue ("fbfreq1", 6.0f);
    p.setParameterValue ("fbfreq2", 10.0f);
    p.setParameterValue ("fbfreq3", 15.0f);
    p.setParameterValue ("voicemode", 0.0f);
    p.setParameterValue ("transientattack", 0.8f);
    p.setParameterValue ("mixmode", 2.0f);
    p.setParameterValue ("live", 0.6f);
    p.setParameterValue ("flavour", 0.6f);
    p.setParameterValue ("speaker", 2.0f);

    if (load == Load::everything)
    {
        p.setParameterValue ("gate", 0.3f);
        p.setParameterValue ("dynpct", 0.3f); // the glue compressor runs beside the multiband
        p.setParameterValue ("autogain", 1.0f);
    }
}

void chain (benchmark::State& state, Load load)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = (int) state.range (0);
    ZoreVizuroProcessor p;
    applyLoad (p, load);
    p.prepareToPlay (bench::sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bench::Programme programme;

    // Let the cupped correction and the fades settle first.
    for (int i = 0; i < (int) bench::sampleRate / blockSize * 2; ++i)
    {
        programme.next (buffer);
        p.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        programme.next (buffer);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    bench::reportFrames (state, blockSize);
}
} // namespace

BENCHMARK_CAPTURE (chain, defaults, Load::defaults)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (chain, heaviest, Load::heaviest)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (chain, everything, Load::everything)->Arg (128);

BENCHMARK_MAIN();
