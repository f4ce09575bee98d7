/*
 * Adapts the JUCE processor to an LV2 host's ports, blocks and state. The constructor builds the
 * processor on the message thread and ties each table row to its parameter; connect then only
 * stores port pointers, which run reads. Each run applies the control ports, passes the audio
 * through in pieces of at most maxBlock, and writes MIDI and latency back. restore tells the next
 * run how to treat the ports through the atomic portsNext.
 */
#include "lv2/Lv2Instance.h"

#include "core/parameters/ParameterIds.h"
#include "editor/ZoreVizuroProcessorEditor.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lv2/core/lv2_util.h>

#ifndef VOXTRAM_LV2_URI
 #error "VOXTRAM_LV2_URI must name the plug-in"
#endif

namespace voxtram::lv2
{
namespace
{
// The host's largest block, from the options it gives (nominal if it says
// no maximum); 0 when it gives neither.
int blockLengthFrom (const LV2_Options_Option* options, LV2_URID_Map& map)
{
    if (options == nullptr)
        return 0;

    const auto maxLength = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto nominal = map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    int found = 0;

    // The list ends at an entry with zero key and null value. A maximum overwrites whatever was
    // found, while a nominal length counts only as long as nothing was: 512 nominal and 1024
    // maximum give 1024 in either order.
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if ((o->key == maxLength || (o->key == nominal && found == 0)) && o->type == intType && o->value != nullptr)
            found = *static_cast<const int32_t*> (o->value);

    return found;
}
} // namespace

Instance::Instance (double sampleRate, const LV2_Feature* const* features) : rate (sampleRate)
{
    map = static_cast<LV2_URID_Map*> (const_cast<void*> (lv2_features_data (features, LV2_URID__map)));

    // Without the host's URI map no processor is built, which isValid reports.
    if (map == nullptr)
        return;

    midiEvent = map->map (map->handle, LV2_MIDI__MidiEvent);
    atomString = map->map (map->handle, LV2_ATOM__String);
    atomSequence = map->map (map->handle, LV2_ATOM__Sequence);
    stateKey = map->map (map->handle, (std::string (VOXTRAM_LV2_URI) + stateKeySuffix).c_str());

    const auto* options = static_cast<const LV2_Options_Option*> (lv2_features_data (features, LV2_OPTIONS__options));

    if (const int length = blockLengthFrom (options, *map); length > 0)
        maxBlock = length;

    // The call blocks until the lambda has run, so the processor exists for the lines below.
    messages->call (
        [this]
        {
        installEditor();
        processor = std::make_unique<ZoreVizuroProcessor>();
    });

    const auto& table = parameterTable();

    // Matching by ID puts each parameter at its table row, the same index its port has after
    // firstParameter. A row without a match stays null and is passed over later.
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            for (size_t row = 0; row < table.size(); ++row)
                if (ranged->getParameterID() == table[row].id)
                    parameters[row] = ranged;

    // NaN differs from every number, so a port's first reading counts as moved.
    followed.fill (std::nanf (""));

    for (size_t i = 0; i < followOrder.size(); ++i)
        followOrder[i] = i;

    // Brings the venue's row to the front and keeps the others in order: with row 3, 0 1 2 3 4
    // becomes 3 0 1 2 4.
    for (size_t row = 0; row < table.size(); ++row)
        if (juce::String (table[row].id) == ids::venue)
            std::rotate (followOrder.begin(), followOrder.begin() + (long) row, followOrder.begin() + (long) row + 1);

    // Sized for the largest piece now, so that run can shrink and regrow the buffer without
    // allocating.
    buffer.setSize (2, maxBlock);
    midi.ensureSize (4096);
    processor->setPlayConfigDetails (2, 2, rate, maxBlock);
}

// The processor is destroyed on the thread that created it; it is null when the constructor
// stopped early.
Instance::~Instance()
{
    if (processor != nullptr)
        messages->call (
            [this]
            {
            processor.reset();
        });
}

juce::RangedAudioParameter* Instance::parameterOfPort (uint32_t port) const noexcept
{
    return port >= firstParameter && port < numPorts ? parameters[port - firstParameter] : nullptr;
}

void Instance::connect (uint32_t port, void* data) noexcept
{
    switch (port)
    {
        case audioIn1:
            audioIn[0] = static_cast<const float*> (data);
            break;
        case audioIn2:
            audioIn[1] = static_cast<const float*> (data);
            break;
        case audioOut1:
            audioOut[0] = static_cast<float*> (data);
            break;
        case audioOut2:
            audioOut[1] = static_cast<float*> (data);
            break;
        case atomIn:
            break;
        case atomOut:
            notify = static_cast<LV2_Atom_Sequence*> (data);
            break;
        case latency:
            latencyPort = static_cast<float*> (data);
            break;
        case freeWheeling:
            freeWheelingPort = static_cast<const float*> (data);
            break;
        case enabled:
            enabledPort = static_cast<const float*> (data);
            break;
        default:
            // The cases above take ports 0 to 8, so the subtraction cannot wrap: port 9 goes to
            // controls[0].
            if (port < numPorts)
                controls[port - firstParameter] = static_cast<const float*> (data);
            break;
    }
}

void Instance::activate()
{
    processor->setRateAndBufferSizeDetails (rate, maxBlock);
    processor->prepareToPlay (rate, maxBlock);
}

void Instance::deactivate()
{
    processor->releaseResources();
}

void Instance::followPorts() noexcept
{
    // Reads the request and puts back followMoved in one step, so a request governs one block and
    // one arriving later waits for the next.
    const auto next = portsNext.exchange (PortsNext::followMoved);

    // The venue first: moving it moves the loudness, and a preset's loudness
    // (which follows) is its own.
    for (const auto i : followOrder)
    {
        if (controls[i] == nullptr || parameters[i] == nullptr)
            continue;

        const float value = *controls[i];
        const bool moved = value != followed[i];
        // Noted even when the value is not applied. If a state restores 0.7 while the port stands
        // at 0.3, 0.3 is remembered and the parameter keeps 0.7 until the port leaves 0.3.
        followed[i] = value;

        if (next == PortsNext::takeAsTheyStand || ! std::isfinite (value) || (next == PortsNext::followMoved && ! moved))
            continue;

        auto& p = *parameters[i];
        const auto& range = p.getNormalisableRange();

        // Compared after snapping, so a port movement that lands on the same legal value causes no
        // notification.
        if (const float normalised = range.convertTo0to1 (range.snapToLegalValue (value)); normalised != p.getValue())
            p.setValueNotifyingHost (normalised);
    }
}

void Instance::writeMidi (const juce::MidiBuffer& events, int offset) noexcept
{
    if (notify == nullptr)
        return;

    for (const auto m : events)
    {
        const auto size = (uint32_t) m.numBytes;
        // Events are padded to 8 bytes: a 3-byte note takes a 16-byte header plus 8, so 24. One
        // that no longer fits is dropped with the rest of this buffer's events.
        const auto total = (uint32_t) sizeof (LV2_Atom_Event) + lv2_atom_pad_size (size);

        if (notifyUsed + total > notifyCapacity)
            return;

        auto* event = reinterpret_cast<LV2_Atom_Event*> (
            reinterpret_cast<uint8_t*> (LV2_ATOM_CONTENTS (LV2_Atom_Sequence, notify)) + notifyUsed);
        // Positions count from the start of the host's block: sample 10 of a piece starting at
        // 4096 becomes 4106.
        event->time.frames = offset + m.samplePosition;
        event->body.size = size;
        event->body.type = midiEvent;
        std::memcpy (event + 1, m.data, size);
        notifyUsed += total;
        notify->atom.size += total;
    }
}

void Instance::run (uint32_t frames) noexcept
{
    if (notify != nullptr)
    {
        // The host offers the sequence's capacity as its size; what is
        // written goes after the body's header.
        notifyCapacity = notify->atom.size > sizeof (LV2_Atom_Sequence_Body)
                             ? notify->atom.size - (uint32_t) sizeof (LV2_Atom_Sequence_Body)
                             : 0;
        notifyUsed = 0;
        notify->atom.type = atomSequence;
        // An empty sequence counts its body header alone, and writeMidi adds to it. The capacity
        // must be read before this overwrites it.
        notify->atom.size = sizeof (LV2_Atom_Sequence_Body);
        notify->body.unit = 0;
        notify->body.pad = 0;
    }

    followPorts();

    if (freeWheelingPort != nullptr)
        processor->setNonRealtime (*freeWheelingPort > 0.5f);

    // An unconnected port counts as enabled.
    const bool bypassed = enabledPort != nullptr && *enabledPort < 0.5f;

    for (uint32_t done = 0; done < frames;)
    {
        // With maxBlock 4096, a block of 10000 frames runs as 4096, 4096 and 1808.
        const int n = (int) std::min<uint32_t> ((uint32_t) maxBlock, frames - done);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
        {
            // Both inputs are copied before either output is written, so the host may use the same
            // memory for input and output.
            if (audioIn[c] != nullptr)
                buffer.copyFrom (c, 0, audioIn[c] + done, n);
            else
                buffer.clear (c, 0, n);
        }

        midi.clear();

        if (bypassed)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            if (audioOut[c] != nullptr)
                std::memcpy (audioOut[c] + done, buffer.getReadPointer (c), sizeof (float) * (size_t) n);

        writeMidi (midi, (int) done);
        done += (uint32_t) n;
    }

    // Read after processing, so a latency changed during the block is reported in the same run.
    if (latencyPort != nullptr)
        *latencyPort = (float) processor->getLatencySamples();
}

uint32_t Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    const auto* utf8 = text.toRawUTF8();
    // The size includes the terminating zero, as an atom:String requires.
    return store (handle, stateKey, utf8, std::strlen (utf8) + 1, atomString, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

uint32_t Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* value = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));

    // A preset carries port values alone: the next block follows them all.
    if (value == nullptr || size == 0)
    {
        portsNext = PortsNext::followAll;
        return LV2_STATE_SUCCESS;
    }

    juce::MemoryBlock block;

    // strnlen keeps the read within size even if the text has no terminator. Text that fails to
    // decode leaves the processor and portsNext as they were.
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (value, (int) strnlen (value, size))))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (block.getData(), (int) block.getSize());
    portsNext = PortsNext::takeAsTheyStand;
    return LV2_STATE_SUCCESS;
}

} // namespace voxtram::lv2
