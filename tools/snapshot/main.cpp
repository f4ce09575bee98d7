// Renders the editor offscreen (no display needed) to a PNG:
//   voxtram-snapshot [--view simple|advanced] [--page none|engine|output|eq|reverb|control]
//                    [--overlay none|guide|changelog] [--panel none|idle|listening|calibrated|waiting]
//                    [--status TEXT] [--hits] [--size WIDTHxHEIGHT] [--scale FACTOR] --out FILE.png
// --hits plays the demo loop first, so that the hit lane shows its last
// seconds (one hit corrected to Inward K). --panel shows the calibration panel ("i"); "listening" and "calibrated"
// show it as during and after a CALIBRATE run (example figures); "waiting"
// as CALIBRATE, ANALYZE and LEARN KICK asked for while no audio runs.

#include "editor/ZoreVizuroProcessorEditor.h"
#include "tools/sounds/BeatboxSounds.h"

#include <cstdio>

namespace
{
using voxtram::EditorPage;

int usage (const char* problem)
{
    std::fprintf (stderr,
                  "%s\nusage: voxtram-snapshot [--view simple|advanced] [--page none|engine|output|eq|reverb|control]\n"
                  "                        [--overlay none|guide|changelog] [--panel none|idle|listening|calibrated|waiting]\n"
                  "                        [--status TEXT] [--hits] [--size WIDTHxHEIGHT] [--scale FACTOR] --out FILE.png\n",
                  problem);
    return 2;
}

bool pageNamed (const juce::String& name, EditorPage& page)
{
    const std::pair<const char*, EditorPage> pages[] = { { "none", EditorPage::None },     { "engine", EditorPage::Engine },
                                                         { "output", EditorPage::Output }, { "eq", EditorPage::Eq },
                                                         { "reverb", EditorPage::Reverb }, { "control", EditorPage::Control } };
    for (const auto& [n, p] : pages)
        if (name == n)
            return (page = p), true;

    return false;
}
} // namespace

int main (int argc, char** argv)
{
    bool advanced = false;
    EditorPage page = EditorPage::None;
    int width = 1080, height = 732;
    float scale = 1.0f;
    juce::String out, overlay = "none", panel = "none", status;
    bool hits = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();

        if (arg == "--view" && (value == "simple" || value == "advanced"))
            advanced = value == "advanced";
        else if (arg == "--page" && pageNamed (value, page))
            advanced = advanced || page != EditorPage::None;
        else if (arg == "--size" && value.containsChar ('x'))
        {
            width = value.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            height = value.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        }
        else if (arg == "--scale")
            scale = value.getFloatValue();
        else if (arg == "--overlay" && (value == "none" || value == "guide" || value == "changelog"))
            overlay = value;
        else if (arg == "--panel"
                 && (value == "none" || value == "idle" || value == "listening" || value == "calibrated" || value == "waiting"))
            panel = value;
        else if (arg == "--status" && i + 1 < argc)
            status = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--hits")
        {
            hits = true;
            continue;
        }
        else
            return usage (("unknown or incomplete option: " + arg).toRawUTF8());

        ++i;
    }

    if (out.isEmpty())
        return usage ("--out is required");
    if (width < 1 || height < 1 || width > 8000 || height > 8000 || ! (scale > 0.0f && scale <= 4.0f))
        return usage ("size or scale out of range");

    juce::ScopedJuceInitialiser_GUI gui;
    voxtram::installEditor();
    ZoreVizuroProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<ZoreVizuroProcessorEditor*> (created.get());

    if (editor == nullptr)
        return usage ("the processor opened no editor of its own");

    if (panel == "listening")
    {
        processor.calibrating = true;
        processor.calibrateProgress = 0.62f;
        processor.detectedHitClass = 2;
        processor.detectedHitStrength = 0.8f;
    }
    else if (panel == "calibrated")
    {
        processor.calibrateDone = true;
        processor.calibrateResult.gate = 0.18f;
        processor.calibrateResult.loudness = 0.41f;
        processor.calibrateResult.smart = 0.66f;
        processor.calibrateResult.floorDb = -61.4f;
        processor.calibrateResult.peakDb = -4.2f;
    }

    // The resize limits apply, as in a host.
    if (auto* limits = editor->getConstrainer())
    {
        width = juce::jlimit (limits->getMinimumWidth(), limits->getMaximumWidth(), width);
        height = juce::jlimit (limits->getMinimumHeight(), limits->getMaximumHeight(), height);
    }

    editor->setSize (width, height);
    editor->showView (advanced, page);
    editor->showOverlay (overlay != "none", overlay == "changelog");
    editor->showCalibrationPanel (panel != "none");
    if (status.isNotEmpty())
        editor->setStatusMessage (status);
    if (panel == "waiting")
    {
        // CALIBRATE, ANALYZE and LEARN KICK asked for, and no audio for a second.
        processor.startCalibration();
        processor.startAnalysis();
        processor.startLearning (1);
        juce::Thread::sleep ((int) ZoreVizuroProcessorEditor::audioIdleMilliseconds + 50);
    }

    if (hits)
    {
        // The demo through the strip, then one hit corrected; the lane shows
        // the last seconds as they ended.
        const auto demo = voxtram::sounds::makeDemoLoop (48000.0).audio;
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        for (int s = 0; s + 512 <= demo.getNumSamples(); s += 512)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, demo, c, s, 512);

            processor.processBlock (block, midi);
        }

        processor.correctHit (processor.hitCount.load() - 2, (int) voxtram::HitClass::InwardK);
        block.clear();
        processor.processBlock (block, midi);
    }

    editor->tick(); // one tick: button texts, lights, the wave

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %dx%d, %s view%s\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight(),
                 advanced ? "advanced" : "simple", page == EditorPage::None ? "" : ", page open");
    return 0;
}
