// What a full repaint of the editor costs with the software renderer: the
// editor repaints itself on every 60 Hz tick.

#include "editor/HitLane.h"
#include "editor/ZoreVizuroProcessorEditor.h"
#include "tools/sounds/BeatboxSounds.h"

#include <benchmark/benchmark.h>

namespace
{
using voxtram::EditorPage;

// Paints the whole editor (children included) into an image the size of the
// window, as the window's peer would; one tick runs before each frame. JUCE
// runs for the whole benchmark program (BenchMain.cpp).
void paintFrames (benchmark::State& state, int width, int height, bool advanced, EditorPage page)
{
    ZoreVizuroProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ZoreVizuroProcessorEditor editor (processor);
    editor.setSize (width, height);
    editor.showView (advanced, page);

    juce::Image frame (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        editor.tick();
        juce::Graphics g (frame);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (width / 2, height / 2));
    }

    state.counters["ms_per_frame"] =
        benchmark::Counter ((double) state.iterations() * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_share_60Hz"] =
        benchmark::Counter ((double) state.iterations() / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The hit lane alone, full of marks (the demo loop's last three seconds): it
// repaints 30 times a second while marks show, and not at all without them.
void hitLaneFrames (benchmark::State& state)
{
    ZoreVizuroProcessor processor;
    constexpr int block = 512;
    processor.prepareToPlay (48000.0, block);
    auto demo = voxtram::sounds::makeDemoLoop (48000.0);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start + block <= demo.audio.getNumSamples(); start += block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, demo.audio, std::min (c, demo.audio.getNumChannels() - 1), start, block);

        processor.processBlock (buffer, midi);
    }

    voxtram::HitLane lane (processor);
    lane.setSize (640, 50);
    lane.update();
    state.counters["marks"] = (double) lane.marks().size();
    juce::Image frame (juce::Image::ARGB, 640, 50, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        lane.update();
        juce::Graphics g (frame);
        lane.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (320, 25));
    }

    state.counters["ms_per_frame"] =
        benchmark::Counter ((double) state.iterations() * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_share_30Hz"] =
        benchmark::Counter ((double) state.iterations() / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (hitLaneFrames)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, simple_1080x732, 1080, 732, false, EditorPage::None)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, advanced_1080x732, 1080, 732, true, EditorPage::None)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, controlPage_1080x732, 1080, 732, true, EditorPage::Control)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, enginePage_1080x732, 1080, 732, true, EditorPage::Engine)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, controlPage_1680x1140, 1680, 1140, true, EditorPage::Control)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, advanced_1680x1140, 1680, 1140, true, EditorPage::None)->Unit (benchmark::kMillisecond);
