// The whole chain through the processor, 48 kHz stereo.

#include "BenchSupport.h"

#include "core/ZoreVizuroProcessor.h"
#include "core/parameters/ParameterIds.h"

#include <juce_events/juce_events.h>

#include <chrono>

using namespace voxtram;

namespace
{
enum class Load
{
    defaults,
    heaviest,
    everything,
    linearPhase
};

void applyLoad (ZoreVizuroProcessor& p, Load load)
{
    if (load == Load::defaults)
        return;

    if (load == Load::linearPhase)
    {
        p.setParameterValue (ids::lineareq, 1.0f);
        return;
    }

    // Heaviest set-up: Total Beast saturation, cupped correction, all three
    // notches, beatbox mode, transient shaper at work, both reverbs up, a
    // speaker simulation (with the defaults the gate, the multiband dynamics,
    // exciter, sub harmonics, width, limiter and meters run too).
    p.setParameterValue (ids::cupped, 1.0f);
    p.setParameterValue (ids::fbfreq1, 6.0f);
    p.setParameterValue (ids::fbfreq2, 10.0f);
    p.setParameterValue (ids::fbfreq3, 15.0f);
    p.setParameterValue (ids::voicemode, 0.0f);
    p.setParameterValue (ids::transientattack, 0.8f);
    p.setParameterValue (ids::mixmode, 2.0f);
    p.setParameterValue (ids::live, 0.6f);
    p.setParameterValue (ids::flavour, 0.6f);
    p.setParameterValue (ids::speaker, 2.0f);

    // Everything: the heaviest set-up with every module at work and the
    // linear-phase EQ.
    if (load == Load::everything)
    {
        p.setParameterValue (ids::lineareq, 1.0f);
        p.setParameterValue (ids::gate, 0.3f);
        p.setParameterValue (ids::dynpct, 0.3f); // the glue compressor runs beside the multiband
        p.setParameterValue (ids::autogain, 1.0f);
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
BENCHMARK_CAPTURE (chain, everything, Load::everything)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (chain, linearPhase, Load::linearPhase)->Arg (32)->Arg (128)->Arg (512);

// A performer sweeping eqmid over 24 dB in two seconds with the linear-phase
// EQ on: the kernel is redesigned block after block. Reports the mean time
// per stereo frame and the slowest block, in microseconds, against the
// block's own duration.
void eqSweep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = (int) state.range (0);
    ZoreVizuroProcessor p;
    p.setParameterValue (ids::lineareq, 1.0f);
    p.prepareToPlay (bench::sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bench::Programme programme;
    const int blocksPerSweep = (int) (2.0 * bench::sampleRate) / blockSize;
    int block = 0;
    double worstSeconds = 0.0;

    for (auto _ : state)
    {
        p.setParameterValue (ids::eqmid, -12.0f + 24.0f * (float) (block % blocksPerSweep) / (float) blocksPerSweep);
        programme.next (buffer);
        const auto start = std::chrono::steady_clock::now();
        p.processBlock (buffer, midi);
        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (block >= 50) // past the first blocks' cold caches
            worstSeconds = std::max (worstSeconds, took);

        ++block;
    }

    bench::reportFrames (state, blockSize);
    state.counters["worst_block_us"] = worstSeconds * 1.0e6;
    state.counters["block_duration_us"] = blockSize / bench::sampleRate * 1.0e6;
    state.counters["kernel_designs"] = (double) p.getEngine()->linearPhaseEq()->designCount();
}

BENCHMARK (eqSweep)->Arg (32)->Arg (512)->Iterations (3000);
