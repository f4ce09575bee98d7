#pragma once

#include "core/ZoreVizuroProcessor.h"
#include "lv2/Lv2Ports.h"
#include "lv2/MessageThread.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>

namespace voxtram::lv2
{

// One instance of the plug-in in an LV2 host: the processor, its ports and
// its state. Every parameter is an input control port in its own units;
// the processor follows a port when the host moves it, so that what the
// plug-in sets itself (a slot, CALIBRATE) stands until the host moves that
// port again. The editor (Lv2Ui.cpp) reaches it through instance-access.
class Instance
{
public:
    Instance (double sampleRate, const LV2_Feature* const* features);
    ~Instance();

    bool isValid() const noexcept { return processor != nullptr && map != nullptr; }

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    void run (uint32_t frames) noexcept;

    // The state extension: the whole state block under one property.
    uint32_t save (LV2_State_Store_Function store, LV2_State_Handle handle);
    uint32_t restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    ZoreVizuroProcessor& getProcessor() noexcept { return *processor; }
    juce::RangedAudioParameter* parameterOfPort (uint32_t port) const noexcept;

private:
    void followPorts() noexcept;
    void writeMidi (const juce::MidiBuffer& midi, int offset) noexcept;

    juce::SharedResourcePointer<MessageThread> messages;
    std::unique_ptr<ZoreVizuroProcessor> processor;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<const float*, numParameters> controls {};
    std::array<float, numParameters> followed {};
    std::array<size_t, numParameters> followOrder {};

    const float* audioIn[2] {};
    float* audioOut[2] {};
    LV2_Atom_Sequence* notify = nullptr;
    float* latencyPort = nullptr;
    const float* freeWheelingPort = nullptr;
    const float* enabledPort = nullptr;

    LV2_URID_Map* map = nullptr;
    LV2_URID midiEvent = 0, atomString = 0, atomSequence = 0, stateKey = 0;

    double rate;
    int maxBlock = 4096;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    uint32_t notifyCapacity = 0, notifyUsed = 0;

    // What the next block does with the ports: follow those that moved, take
    // them as they stand (a state just restored says where the sound is), or
    // follow them all (a preset's values, or the first block).
    enum class PortsNext
    {
        followMoved,
        takeAsTheyStand,
        followAll
    };
    std::atomic<PortsNext> portsNext { PortsNext::followAll };
};

} // namespace voxtram::lv2
