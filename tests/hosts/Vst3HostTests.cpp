// The built VST3 bundle loaded as a host loads it, through JUCE's own VST3
// hosting: its name and parameters, its latency report, and its output,
// which must equal voxtram-render's (the processor run directly) sample for
// sample; its state moved to a second instance carries the settings; its
// event output bus carries a note for every hit; each choice's steps show
// the choices the renderer lists.
//
// This program is built with JUCE's VST3 hosting and does not link the
// processor itself; it runs the renderer to get the processor's output.

#include "SnareLikeBursts.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>

namespace
{
juce::String bundlePath, rendererPath;
constexpr double fs = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);

    if (found.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], fs, blockSize, error);
    return instance;
}

juce::AudioBuffer<float> programme (int samples)
{
    juce::AudioBuffer<float> audio (2, samples);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (random.nextFloat() - 0.5f) * ((i / 3000) % 3 == 0 ? 0.9f : 0.03f));

    return audio;
}

juce::AudioBuffer<float> runHosted (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    plugin.setPlayConfigDetails (2, 2, fs, blockSize);
    plugin.prepareToPlay (fs, blockSize);
    juce::AudioBuffer<float> output (input), block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, n);

        plugin.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }

    return output;
}
} // namespace

TEST (Vst3Host, TheBundleLoadsAsVoxtramWithItsParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << bundlePath;
    EXPECT_EQ (plugin->getName(), "VOXTRAM");

    // The processor's 87, the bypass parameter JUCE's VST3 wrapper adds
    // for hosts when a processor names none, and its program change.
    juce::StringArray names;

    for (auto* p : plugin->getParameters())
        names.add (p->getName (100));

    EXPECT_EQ (names.size(), 89);
    EXPECT_TRUE (names.contains ("Bypass"));
    EXPECT_TRUE (names.contains ("Program"));
    EXPECT_TRUE (names.contains ("Gate") && names.contains ("Linear Phase EQ") && names.contains ("Output Target"));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

// The same input through voxtram-render (the processor run directly), with
// the renderer's options given.
juce::AudioBuffer<float> rendered (const juce::AudioBuffer<float>& input, const juce::StringArray& options)
{
    const auto folder = juce::File::createTempFile ("voxtram-vst3");
    folder.createDirectory();
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (in.createOutputStream().release(), fs, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }

    juce::StringArray command { rendererPath, "--quiet", "--bits", "32" };
    command.addArray (options);
    command.addArray ({ in.getFullPathName(), out.getFullPathName() });
    juce::ChildProcess renderer;
    juce::AudioBuffer<float> result;

    if (renderer.start (command) && renderer.waitForProcessToFinish (60000) && renderer.getExitCode() == 0)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));

        if (reader != nullptr)
        {
            result.setSize (2, (int) reader->lengthInSamples);
            reader->read (&result, 0, result.getNumSamples(), 0, true, true);
        }
    }

    folder.deleteRecursively();
    return result;
}

// The largest difference of the hosted output, its latency taken out, from
// the renderer's.
float worstAgainst (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& hosted,
                    const juce::AudioBuffer<float>& reference)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // the latency reaches the host from the message thread
    const int latency = plugin.getLatencySamples();
    float worst = reference.getNumSamples() == hosted.getNumSamples() && latency > 0 ? 0.0f : 1.0f;

    for (int c = 0; c < 2 && worst < 1.0f; ++c)
        for (int i = 0; i + latency < hosted.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (hosted.getSample (c, i + latency) - reference.getSample (c, i)));

    return worst;
}

TEST (Vst3Host, ItsOutputEqualsTheRenderersSampleForSample)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto input = programme (94 * blockSize); // whole blocks, as the renderer hands them over
    const auto hosted = runHosted (*plugin, input);

    const auto reference = rendered (input, {});
    // The renderer takes the reported latency back out; the host does not.
    EXPECT_EQ (worstAgainst (*plugin, hosted, reference), 0.0f);
}

// The host's preset list: the two programs, by name, each sounding as the
// renderer does with that preset once chosen in a new instance. (A host's
// own queued parameter moves reach the processor with the next block, after
// a program chosen meanwhile, so the comparison starts from a new one.)
TEST (Vst3Host, ThePresetsAreListedAsProgramsAndSetWhatTheirNamesSay)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 2);
    EXPECT_EQ (plugin->getProgramName (0), "Defaults");
    EXPECT_EQ (plugin->getProgramName (1), "Veduver Uzuvo");

    const auto input = programme (40 * blockSize);

    for (const auto& [program, preset] : { std::pair { 1, "factory" }, std::pair { 0, "default" } })
    {
        plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        plugin->setCurrentProgram (program);
        EXPECT_EQ (plugin->getCurrentProgram(), program);
        EXPECT_EQ (worstAgainst (*plugin, runHosted (*plugin, input), rendered (input, { "--preset", preset })), 0.0f)
            << plugin->getProgramName (program);
    }
}

TEST (Vst3Host, ItReportsTheLinearPhaseLatencyAndCarriesItsStateToAnotherInstance)
{
    auto plugin = loadPlugin(), second = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessorParameter* linearEq = nullptr;

    for (auto* p : plugin->getParameters())
        if (p->getName (100) == "Linear Phase EQ")
            linearEq = p;

    ASSERT_NE (linearEq, nullptr);

    // A plug-in tells the host of a latency change from the message thread.
    const auto settle = []
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    };

    // The latency without the FIR, from an instance of its own.
    auto plain = loadPlugin();
    ASSERT_NE (plain, nullptr);
    runHosted (*plain, programme (blockSize));
    settle();
    const int withoutFir = plain->getLatencySamples();
    EXPECT_GT (withoutFir, 0);
    linearEq->setValueNotifyingHost (1.0f);

    const auto input = programme (blockSize * 4);
    const auto withFir = runHosted (*plugin, input);
    settle();
    EXPECT_EQ (plugin->getLatencySamples(), withoutFir + 128);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = runHosted (*second, input);
    settle();
    EXPECT_EQ (second->getLatencySamples(), withoutFir + 128);

    float worst = 0.0f;

    for (int i = 0; i < input.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (withFir.getSample (0, i) - restored.getSample (0, i)));

    EXPECT_EQ (worst, 0.0f);
}

TEST (Vst3Host, AStateSavedBeforeItSentMidiRestoresItsSettings)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock state;
    ASSERT_TRUE (juce::File (VOXTRAM_HOST_FIXTURE_DIR).getChildFile ("vst3-state-before-midi.bin").loadFileAsData (state));
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    std::map<juce::String, float> values;

    for (auto* p : plugin->getParameters())
        values[p->getName (100)] = p->getValue();

    EXPECT_FLOAT_EQ (values["Gate"], 0.25f);
    EXPECT_FLOAT_EQ (values["EQ High"], 0.875f) << "9 dB on -12 .. 12";
}

// A host steps through a choice by its normalised steps; each step must
// select the choice in the processor's own order, as the renderer lists them.
TEST (Vst3Host, EachStepOfAChoiceSelectsItsText)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::ChildProcess lister;
    ASSERT_TRUE (lister.start (juce::StringArray { rendererPath, "--list-params" }));
    const auto listing = lister.readAllProcessOutput();

    // "id <tab> name <tab> one of 0 "A", 1 "B" <tab> default A"
    std::map<juce::String, juce::StringArray> choicesByName;

    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");

        if (fields.size() < 3 || ! fields[2].startsWith ("one of "))
            continue;

        juce::StringArray choices;

        for (auto rest = fields[2]; rest.contains ("\"");)
        {
            rest = rest.fromFirstOccurrenceOf ("\"", false, false);
            choices.add (rest.upToFirstOccurrenceOf ("\"", false, false));
            rest = rest.fromFirstOccurrenceOf ("\"", false, false);
        }

        choicesByName[fields[1]] = choices;
    }

    EXPECT_EQ ((int) choicesByName.size(), 11);
    int checked = 0;

    for (auto* p : plugin->getParameters())
    {
        const auto it = choicesByName.find (p->getName (100));

        if (it == choicesByName.end())
            continue;

        const auto& choices = it->second;
        EXPECT_EQ (p->getNumSteps(), choices.size()) << p->getName (100);

        for (int i = 0; i < choices.size(); ++i)
        {
            const auto step = (float) i / (float) (choices.size() - 1);
            p->setValueNotifyingHost (step);
            EXPECT_EQ (p->getCurrentValueAsText(), choices[i]) << p->getName (100) << ", step " << i;
            EXPECT_EQ (p->getText (step, 100), choices[i]) << p->getName (100) << ", step " << i;
        }

        ++checked;
    }

    EXPECT_EQ (checked, 11);
}

TEST (Vst3Host, AHitArrivesOnTheEventBusAsItsNoteAtTheSameSampleAtEveryBlock)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->producesMidi()) << "an event output bus";
    EXPECT_FALSE (plugin->acceptsMidi());

    const auto x = snareLikeBursts (fs, 3, 0.3);
    std::vector<std::pair<int64_t, std::vector<juce::uint8>>> reference;

    for (const int block : { 32, 128, 512, 2048 })
    {
        plugin->releaseResources();
        plugin->setPlayConfigDetails (2, 2, fs, block);
        plugin->prepareToPlay (fs, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<std::pair<int64_t, std::vector<juce::uint8>>> events;

        for (int start = 0; start + block <= (int) x.size(); start += block)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, x.data() + start, block);

            midi.clear();
            plugin->processBlock (buffer, midi);

            for (const auto m : midi)
                events.emplace_back (start + m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes));
        }

        ASSERT_EQ (events.size(), 6u) << "block " << block << ": three notes, each on and off";

        for (size_t i = 0; i < events.size(); i += 2)
        {
            const auto &on = events[i].second, &off = events[i + 1].second;
            ASSERT_EQ (on.size(), 3u);
            EXPECT_EQ (on[0], 0x99) << "note-on, channel 10";
            EXPECT_EQ (on[1], 38) << "a snare";
            EXPECT_EQ (off[0] & 0xf0, 0x80);
            EXPECT_EQ (off[1], 38);
            EXPECT_EQ (events[i + 1].first - events[i].first, (int64_t) (0.05 * fs)) << "50 ms later";
            EXPECT_GT (events[i].first, (int64_t) (fs * 0.3 * (0.5 + (double) (i / 2)))) << "after its burst starts";
            EXPECT_LT (events[i].first, (int64_t) (fs * (0.3 * (0.5 + (double) (i / 2)) + 0.03))) << "soon after";
        }

        if (reference.empty())
            reference = events;
        else
            EXPECT_EQ (events, reference) << "block " << block << ": the same samples as in blocks of 32";
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);

    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s VOXTRAM.vst3/Contents/x86_64-linux voxtram-render\n", argv[0]);
        return 2;
    }

    // The bundle holding the plug-in's binary folder.
    bundlePath = juce::File (argv[1]).getParentDirectory().getParentDirectory().getFullPathName();
    rendererPath = argv[2];
    return RUN_ALL_TESTS();
}
