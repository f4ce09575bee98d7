#pragma once

#include "../engine/EngineStatus.h"
#include "../engine/HitMidi.h"
#include "../engine/LatencyDelay.h"
#include "../engine/VoxtramEngine.h"
#include "EngineParameterReader.h"
#include "JackMidiPort.h"
#include "ParameterWriteBack.h"
#include "ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The VOXTRAM audio processor: host identity, parameters, saved state and the
// performer's profile slots; a library of its own, without the editor. The
// status atomics it inherits from EngineStatus are what the audio thread
// publishes for the editor.
class ZoreVizuroProcessor : public juce::AudioProcessor,
                            public juce::AudioProcessorValueTreeState::Listener,
                            public voxtram::EngineStatus
{
public:
    static constexpr int numProfileSlots = 5;
    static constexpr int maxProfileNameLength = 30;

    ZoreVizuroProcessor();
    ~ZoreVizuroProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VOXTRAM"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // A host's own bypass: the input, delayed by the latency reported, as the
    // bypass parameter plays it.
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

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Parameters
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    int getChoiceIndex (const juce::String& id, int maximum) const;
    void setParameterValue (const juce::String& id, float value);
    static float notchFrequencyForChoice (int index) { return voxtram::notchFrequencyForChoice (index); }

    // Hit engine, for the editor
    juce::String getLastHitName() const;
    static juce::String hitClassName (int hitClass) { return voxtram::hitClassName (hitClass); }
    void startLearning (int hitClass);
    void clearLearnedHits();
    int getLearnMode() const;
    float getLearnProgress() const;
    int getLearnedMask() const;
    voxtram::HitDetector* getHitDetector() noexcept { return engine != nullptr ? engine->hitDetector() : nullptr; }
    const voxtram::HitDetector* getHitDetector() const noexcept { return engine != nullptr ? engine->hitDetector() : nullptr; }

    // The signal chain, for inspection (tests, tools).
    voxtram::VoxtramEngine* getEngine() noexcept { return engine.get(); }

    // Assistants (CALIBRATE, ANALYZE). Each starts at the next processed
    // block; progress and results are the status atomics (calibrating,
    // calibrateProgress, calibrateDone, calibrateResult, calibrateNoInput,
    // and the same for analyze).
    void startCalibration() noexcept { calibrateRequested = true; }
    void startAnalysis() noexcept { analyzeRequested = true; }

    // Writes the parameters a finished CALIBRATE or ANALYZE chose, notifying
    // the host. A timer does this on the message thread every 25 ms, and so
    // does saving the state; a tool without a message loop calls it itself.
    void applyPendingParameterWrites() { writeBack.apply(); }
    bool hasPendingParameterWrites() const noexcept { return writeBack.isPending(); }

    // Profile slots (0-based; every call limits its slot to 0..4) and presets
    juce::String getProfileName (int slot) const;
    void setProfileName (int slot, const juce::String& name);
    bool hasProfile (int slot) const;
    void saveProfile (int slot);
    bool loadProfile (int slot);
    void resetAllParametersToDefaults();
    void applyFactoryPreset();

    static juce::String defaultProfileName (int slot);

    // The slot the editor's slot menu shows, kept here so that a reopened
    // editor comes back to the slot last chosen (not saved with the state).
    int getSelectedProfileSlot() const noexcept { return selectedProfileSlot.load(); }
    void setSelectedProfileSlot (int slot) noexcept { selectedProfileSlot = limitSlot (slot); }

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

private:
    // Restoring a saved parameter tree must give back every saved value, so the
    // venue -> loudness coupling is held off while a whole state is applied.
    struct ScopedVenueCouplingHold
    {
        explicit ScopedVenueCouplingHold (ZoreVizuroProcessor& p) : owner (p) { ++owner.venueCouplingHolds; }
        ~ScopedVenueCouplingHold() { --owner.venueCouplingHolds; }
        ZoreVizuroProcessor& owner;
    };

    void replaceParameterState (const juce::ValueTree& newState);
    void publishOutputPeaks (const juce::AudioBuffer<float>& buffer);
    void fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept;
    void clearProfileSlots();
    static int limitSlot (int slot) noexcept { return juce::jlimit (0, numProfileSlots - 1, slot); }

    struct WriteBackTimer : juce::Timer
    {
        explicit WriteBackTimer (voxtram::ParameterWriteBack& w) : writeBack (w) {}
        void timerCallback() override { writeBack.apply(); }
        voxtram::ParameterWriteBack& writeBack;
    };

    voxtram::EngineParameterReader parameterReader;
    voxtram::ParameterWriteBack writeBack;
    WriteBackTimer writeBackTimer { writeBack };
    voxtram::EngineParameters blockParameters;
    std::unique_ptr<voxtram::VoxtramEngine> engine;
    voxtram::HitMidiOut hitMidi;
    voxtram::LatencyDelay bypassDelay; // the bypassed signal lines up with the latency reported
    std::unique_ptr<JackMidiPort> jackMidi; // the standalone app's, under JACK
    std::atomic<int> venueCouplingHolds { 0 };
    static inline std::atomic<EditorFactory> editorFactory { nullptr };

    // Hosts save and restore state on threads of their own while the editor
    // works the slots on the message thread: every state and slot operation
    // holds this lock (re-entrant). The audio thread never takes it.
    juce::CriticalSection stateLock;

    std::array<juce::ValueTree, numProfileSlots> profileState;
    std::array<bool, numProfileSlots> profileHasState {};
    std::array<juce::ValueTree, numProfileSlots> profileLearn;
    std::array<bool, numProfileSlots> profileHasLearn {};
    std::array<juce::String, numProfileSlots> profileName;
    std::atomic<int> selectedProfileSlot { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoreVizuroProcessor)
};
