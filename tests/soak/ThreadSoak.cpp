// The processor under every thread a host and the editor bring at once, for
// a bounded time (seconds as the first argument). One thread processes audio
// blocks back to back; one automates random parameters; one saves the state
// as a host does in the background; this, the message thread, loads states,
// saves and loads profile slots, sends CALIBRATE, ANALYZE, LEARN and CLEAR,
// and creates, ticks and destroys the editor. Built with ThreadSanitizer it
// reports any data race; in any build it fails on a crash, a non-finite
// output sample, or a saved state that does not load back to a valid one.

#include "MessagePump.h"
#include "editor/ZoreVizuroProcessorEditor.h"
#include "fuzz/StateFingerprint.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using voxtram::test::runMessagesFor;

class SavedStates
{
public:
    void add (juce::MemoryBlock block)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        blocks.push_back (std::move (block));
    }

    juce::MemoryBlock pick (juce::Random& random)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return blocks.empty() ? juce::MemoryBlock() : blocks[(size_t) random.nextInt ((int) blocks.size())];
    }

    std::vector<juce::MemoryBlock> all()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return blocks;
    }

private:
    std::mutex mutex;
    std::vector<juce::MemoryBlock> blocks;
};

float programme (unsigned i, int ch)
{
    const auto r = (float) (((i * 1103515245u + (unsigned) ch * 12345u + 777u) >> 9) & 0x3fffu) / 8192.0f - 1.0f;
    return r * ((i / 4800u) % 3u == 0u ? 0.7f : 0.03f);
}

// A valid state: it parses, every parameter lands finite within its range,
// and saving what loaded gives a block that loads to the same.
juce::String problemWith (const juce::MemoryBlock& block, ZoreVizuroProcessor& target, ZoreVizuroProcessor& mirror)
{
    if (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()) == nullptr)
        return "does not parse";

    target.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& spec : voxtram::parameterTable())
    {
        const float v = target.apvts.getRawParameterValue (spec.id)->load();
        const auto& range = target.apvts.getParameterRange (spec.id);

        if (! std::isfinite (v) || v < range.start || v > range.end)
            return juce::String ("loads ") + spec.id + " as " + juce::String (v);
    }

    juce::MemoryBlock again;
    target.getStateInformation (again);
    mirror.setStateInformation (again.getData(), (int) again.getSize());

    if (stateFingerprint (mirror) != stateFingerprint (target))
        return "saves to a block that loads otherwise";

    return {};
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    juce::ScopedJuceInitialiser_GUI juceRunning; // this thread is the message thread
    voxtram::installEditor();

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    ZoreVizuroProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, nonFinite { 0 }, moves { 0 };
    SavedStates saved;

    std::thread audio (
        [&]
        {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (unsigned clock = 0; ! stop.load(); clock += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, programme (clock + (unsigned) i, ch));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        ++nonFinite;

            ++blocks;
        }
    });

    std::thread automation (
        [&]
        {
        juce::Random random (1);
        const auto& parameters = processor.getParameters();

        while (! stop.load())
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            const bool bypass = parameter->getName (16) == "Bypass";

            // Bypass comes on now and then, and soon goes off again.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (bypass ? (random.nextInt (8) == 0 ? 1.0f : 0.0f) : random.nextFloat());
            parameter->endChangeGesture();
            ++moves;

            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    std::thread hostSaver (
        [&]
        {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            saved.add (std::move (block));
            std::this_thread::sleep_for (std::chrono::milliseconds (15));
        }
    });

    // The message thread: what the editor and the host's own UI calls do.
    juce::Random random (2);
    long loads = 0, profileOps = 0, requests = 0, editors = 0;
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        switch (random.nextInt (8))
        {
            case 0:
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);
                saved.add (block);
                processor.setStateInformation (block.getData(), (int) block.getSize());
                ++loads;
                break;
            }

            case 1:
                if (const auto block = saved.pick (random); block.getSize() > 0)
                {
                    processor.setStateInformation (block.getData(), (int) block.getSize());
                    ++loads;
                }
                break;

            case 2:
            {
                const int slot = random.nextInt (ZoreVizuroProcessor::numProfileSlots);
                processor.saveProfile (slot);
                processor.setProfileName (slot, "Soak " + juce::String (random.nextInt (100)));
                ++profileOps;
                break;
            }

            case 3:
                processor.loadProfile (random.nextInt (ZoreVizuroProcessor::numProfileSlots));
                ++profileOps;
                break;

            case 4:
                processor.startCalibration();
                processor.startAnalysis();
                ++requests;
                break;

            case 5:
                if (random.nextBool())
                    processor.startLearning (random.nextInt (6));
                else
                    processor.clearLearnedHits();
                ++requests;
                break;

            case 6:
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

                if (editor != nullptr)
                {
                    runMessagesFor (40); // its timers tick
                    editor->createComponentSnapshot (editor->getLocalBounds());
                    ++editors;
                }
                break;
            }

            default:
                if (random.nextBool())
                    processor.applyFactoryPreset();
                else
                    processor.resetAllParametersToDefaults();
                break;
        }

        runMessagesFor (2);
    }

    stop = true;

    for (auto* t : { &audio, &automation, &hostSaver })
        t->join();

    // Every state saved during the run must load back to a valid state.
    const auto states = saved.all();
    ZoreVizuroProcessor target, mirror;
    int invalid = 0;

    for (size_t i = 0; i < states.size(); ++i)
    {
        if (const auto problem = problemWith (states[i], target, mirror); problem.isNotEmpty())
        {
            if (++invalid <= 5)
                std::printf ("saved state %d %s\n", (int) i, problem.toRawUTF8());
        }
    }

    std::printf ("%.0f s: %ld audio blocks, %ld parameter moves, %ld state loads, %ld profile operations, %ld requests, "
                 "%ld editors; %d states saved, %d invalid; %ld non-finite output samples\n",
                 seconds, blocks.load(), moves.load(), loads, profileOps, requests, editors, (int) states.size(), invalid,
                 nonFinite.load());

    return invalid == 0 && nonFinite.load() == 0 && blocks.load() > 0 ? 0 : 1;
}
