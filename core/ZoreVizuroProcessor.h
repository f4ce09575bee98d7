#pragma once

#include "core/host/HostParameters.h"
#include "core/host/MidiOutlet.h"
#include "core/host/ParameterLayout.h"
#include "core/strip/ChannelStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// The host's parameters, made before the strip that reads them.
struct ZoreVizuroProcessorParameters
{
    explicit ZoreVizuroProcessorParameters (juce::AudioProcessor& processor);

    juce::AudioProcessorValueTreeState apvts;
    voxtram::HostParameters hostParameters { apvts };
};

// The VOXTRAM audio processor: the channel strip as a host sees it, with its
// identity, buses and parameters; a library of its own, without the editor.
// What the editor calls (profiles, presets, learning, the status the audio
// thread publishes) is the strip's.
class ZoreVizuroProcessor
    : public juce::AudioProcessor
    , public ZoreVizuroProcessorParameters
    , public voxtram::ChannelStrip
{
public:
    ZoreVizuroProcessor();
    ~ZoreVizuroProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VOXTRAM"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // A host's own bypass: the input, delayed by the latency reported, as the
    // bypass parameter plays it (crossfaded from the chain as it is).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; } // a note for every hit heard

    // The editor is the plug-in's, not this library's: the plug-in's entry
    // point (and a test or tool that opens one) installs how to make it.
    using EditorFactory = juce::AudioProcessorEditor* (*) (ZoreVizuroProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept { editorFactory = factory; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory.load() != nullptr; }

    // The presets a host lists as programs (a VST3 host's preset list):
    // 0 the defaults, where a new instance starts, and 1 the factory preset.
    // Choosing one sets the parameters as the editor's DEFAULT and VEDUVER
    // UZUVO buttons do; the slots and learned hits stay. Hosts choose on a
    // thread of their own, never the audio thread.
    static constexpr int numPrograms = 2;
    int getNumPrograms() override { return numPrograms; }
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override { }

    void getStateInformation (juce::MemoryBlock& destData) override { saveState (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Message thread: where each block's notes also go (the standalone
    // app's MIDI port), or nullptr. The outlet must outlive the processor or
    // be taken away before it goes.
    void setMidiOutlet (MidiOutlet* outlet) noexcept { midiOutlet = outlet; }
    MidiOutlet* getMidiOutlet() const noexcept { return midiOutlet.load(); }

private:
    int numChannels() const { return std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()); }

    struct WriteBackTimer : juce::Timer
    {
        explicit WriteBackTimer (voxtram::ChannelStrip& s) : strip (s) { }
        void timerCallback() override { strip.applyPendingParameterWrites(); }
        voxtram::ChannelStrip& strip;
    };

    WriteBackTimer writeBackTimer { *this };
    std::atomic<int> currentProgram { 0 };
    std::atomic<MidiOutlet*> midiOutlet { nullptr };
    static inline std::atomic<EditorFactory> editorFactory { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoreVizuroProcessor)
};
