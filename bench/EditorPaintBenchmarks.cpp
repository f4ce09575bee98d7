// What a full repaint of the editor costs with the software renderer: the
// editor repaints itself on every 60 Hz tick.

#include "editor/ZoreVizuroProcessorEditor.h"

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
} // namespace

BENCHMARK_CAPTURE (paintFrames, simple_1080x732, 1080, 732, false, EditorPage::None)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, advanced_1080x732, 1080, 732, true, EditorPage::None)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, controlPage_1080x732, 1080, 732, true, EditorPage::Control)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, enginePage_1080x732, 1080, 732, true, EditorPage::Engine)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, controlPage_1680x1140, 1680, 1140, true, EditorPage::Control)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFrames, advanced_1680x1140, 1680, 1140, true, EditorPage::None)->Unit (benchmark::kMillisecond);
