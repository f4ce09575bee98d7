#pragma once

#include "core/parameters/ParameterTable.h"
#include "core/strip/EngineParameterReader.h"
#include "core/strip/ParameterWriteBack.h"
#include "core/strip/StripParameters.h"
#include "engine/chain/EngineStatus.h"
#include "engine/chain/VoxtramEngine.h"
#include "engine/filters/LatencyDelay.h"
#include "engine/hits/HitMidi.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace voxtram
{

// VOXTRAM without a host: the engine run block by block from the
// parameters, the notes its hits send, the assistants' write-back, the saved
// state and the performer's profile slots. The plug-in's processor is a host
// around it; a tool runs it on parameters of its own. The status atomics it
// inherits from EngineStatus are what the audio thread publishes.
class ChannelStrip
    : public EngineStatus
    , private StripParameters::Listener
{
public:
    static constexpr int numProfileSlots = 5;
    static constexpr int maxProfileNameLength = 30;

    // Switching bypass crossfades over bypassFadeSeconds: once on that long,
    // the output is the input delayed by the latency reported, exactly.
    // Switched off, the chain first runs unheard for the latency and
    // bypassWarmUpSeconds more, then fades in.
    static constexpr double bypassFadeSeconds = 0.02, bypassWarmUpSeconds = 0.1;

    explicit ChannelStrip (StripParameters& parameters);
    ~ChannelStrip() override;

    StripParameters& parameters() noexcept { return params; }

    //==============================================================================
    // Processing. A block holds as many channels as the wider of the input and
    // output; inputChannels of them carry input.
    void prepare (double sampleRate, int samplesPerBlock, int numChannels);
    void release (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int inputChannels);

    // Bypassed by the host: the input, delayed by the latency reported, as the
    // bypass parameter plays it, crossfaded from the chain as it does.
    void processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int inputChannels);

    // The latency the last prepared or processed block reported, in samples.
    int reportedLatency() const noexcept { return latency; }

    //==============================================================================
    // Parameters
    int getChoiceIndex (const juce::String& id, int maximum) const;
    void setParameterValue (const juce::String& id, float value);
    static float notchFrequencyForChoice (int index) { return voxtram::notchFrequencyForChoice (index); }

    // Hit engine
    juce::String getLastHitName() const;
    static juce::String hitClassName (int hitClass) { return voxtram::hitClassName (hitClass); }
    void startLearning (int hitClass);

    // The hit engine alone hears the block, as process would, with the
    // parameters as they stand, bypassed or not: learning, naming and
    // logging go on, no sound is made and every other stage keeps its
    // state. For teaching from recordings no one listens to; the block may
    // be changed.
    void listenForHits (juce::AudioBuffer<float>& buffer);
    void clearLearnedHits();
    int getLearnMode() const;
    float getLearnProgress() const;
    int getLearnHitsHeard() const; // by the LEARN pass under way
    int getLearnedMask() const;
    HitDetector* getHitDetector() noexcept { return engine.hitDetector(); }

    // The hit lane's: the hits heard lately, and their corrections (class 0:
    // not a hit, 1 Kick .. 4 Inward K), which teach the hit engine and are
    // saved with the learned hits; an undo takes the last one back.
    const HitLog* getHitLog() const noexcept;
    void correctHit (uint32_t hitNumber, int hitClass);
    void undoHitCorrection();
    int getHitCorrectionsToUndo() const;
    const HitDetector* getHitDetector() const noexcept { return engine.hitDetector(); }

    // The signal chain, for inspection (tests, tools); never null.
    VoxtramEngine* getEngine() noexcept { return &engine; }

    // Assistants (CALIBRATE, ANALYZE). Each starts at the next processed
    // block; progress and results are the status atomics (calibrating,
    // calibrateProgress, calibrateDone, calibrateResult, calibrateNoInput,
    // and the same for analyze).
    void startCalibration() noexcept { calibrateRequested = true; }
    void startAnalysis() noexcept { analyzeRequested = true; }

    // Writes the parameters a finished CALIBRATE or ANALYZE chose, notifying
    // the host. The plug-in does this on the message thread every 25 ms, and
    // so does saving the state; a tool without a message loop calls it itself.
    void applyPendingParameterWrites() { writeBack.apply(); }
    bool hasPendingParameterWrites() const noexcept { return writeBack.isPending(); }

    //==============================================================================
    // Saved state: parameters, the five profile slots and the learned hits,
    // as XML in the framework's binary envelope.
    void saveState (juce::MemoryBlock& destData);

    // What a restore made of a block: whether it was VOXTRAM's (a saved
    // state, a preset or a bare tree of its parameters: anything else takes
    // the parameters to their defaults), and the parameters whose saved
    // value read as no number, each at its default now.
    struct UnreadValue
    {
        juce::String id, text;
        float defaultValue = 0.0f;
    };

    struct StateRestore
    {
        bool decoded = false, ours = false;
        std::vector<UnreadValue> unread;
    };

    StateRestore restoreState (const void* data, int sizeInBytes);

    // A preset's state block: the parameters alone. Restored, it sets them as
    // the editor's preset buttons do and leaves the slots and the learned
    // hits as they are (the LV2 bundle's named presets are made of these).
    void savePresetState (juce::MemoryBlock& destData);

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

protected:
    // Restoring a saved parameter tree must give back every saved value, so the
    // venue -> loudness coupling is held off while a whole state is applied
    // (and while a host is told the values, which is no change either).
    struct ScopedVenueCouplingHold
    {
        explicit ScopedVenueCouplingHold (ChannelStrip& s) : owner (s) { ++owner.venueCouplingHolds; }
        ~ScopedVenueCouplingHold() { --owner.venueCouplingHolds; }
        ChannelStrip& owner;
    };

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void replaceParameterState (const juce::ValueTree& newState, std::vector<UnreadValue>* unread = nullptr);
    void publishOutputPeaks (const juce::AudioBuffer<float>& buffer);
    static void fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer, int inputChannels) noexcept;
    void clearProfileSlots();
    static int limitSlot (int slot) noexcept { return juce::jlimit (0, numProfileSlots - 1, slot); }

    StripParameters& params;
    EngineParameterReader parameterReader;
    ParameterWriteBack writeBack;
    EngineParameters blockParameters;
    VoxtramEngine engine;
    HitMidiOut hitMidi;
    LatencyDelay bypassDelay; // the bypassed signal lines up with the latency reported

    // Switching bypass crossfades between the chain and the delayed input
    // over bypassFadeSeconds (a raised cosine), so neither way clicks.
    // Coming back, the chain first runs unheard for its latency and
    // bypassWarmUpSeconds more: its look-ahead still holds the audio of when
    // it stopped, and its compressors, gate and trim need that long to
    // settle on the present input.
    void runEngine (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool notes);
    void processCrossfadingBypass (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void holdChainUnheard() noexcept;
    float bypassShare = 0.0f; // 0 the chain alone, 1 the delayed input alone
    int bypassWarmUp = 0;     // samples the chain still runs unheard before fading in
    juce::AudioBuffer<float> bypassDry;
    int latency = 0;
    std::atomic<int> venueCouplingHolds { 0 };
    StripParameter* loudnessParameter; // looked up once: a host may move the venue on the audio thread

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

    JUCE_DECLARE_NON_COPYABLE (ChannelStrip)
};

} // namespace voxtram
