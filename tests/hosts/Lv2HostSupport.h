/*
 * Plays the LV2 host in-process through lilv: Host loads the world, finds the plug-in and builds
 * the feature list, while Instance instantiates it, owns the memory behind its ports and runs it a
 * block at a time. A test sets control values or restores a state, calls run, then reads out,
 * latency, midiOut or savedValues. The plug-in and the test code share the one UridMap in Host, so
 * their type numbers can be compared directly. Ports are connected once, by address, so the
 * buffers must keep their place and a Host must outlive its Instances.
 */
#pragma once

// What the LV2 host tests share: the host's side of urid:map, options and
// state, an instance of the built bundle run block by block with its control,
// atom and MIDI ports, a test programme, and the fixtures' texts.

#include "SnareLikeBursts.h"
#include "core/ZoreVizuroProcessor.h"
#include "core/parameters/ParameterTable.h"
#include "core/strip/StateEnvelope.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef VOXTRAM_LV2_URI
 #error "VOXTRAM_LV2_URI must name the plug-in"
#endif

namespace voxtram::test::lv2host
{
// Sizes the audio buffers and is also announced to the plug-in as its maximum block length, so the
// two cannot drift apart.
constexpr int maxBlock = 2048;

// The host side of urid:map and urid:unmap.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    // Index 0 is occupied from the start because LV2 reserves URID 0 for no value; the first URI
    // mapped therefore gets 1.
    std::vector<std::string> uris { "" };

    // A URI seen before keeps its number; a new one is appended, so a URID is its index in uris
    // and holds as long as nothing is removed.
    LV2_URID map (const char* uri)
    {
        if (auto it = ids.find (uri); it != ids.end())
            return it->second;

        uris.push_back (uri);
        return ids[uri] = (LV2_URID) (uris.size() - 1);
    }

    // LV2 calls back through plain C function pointers, so the handle carries the UridMap.
    static LV2_URID mapUri (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); }
    static const char* unmapUri (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        auto& self = *static_cast<UridMap*> (h);
        return id < self.uris.size() ? self.uris[id].c_str() : nullptr;
    }
};

// A world with the bundle loaded, and the features an instance needs.
struct Host
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
    // These hold addresses of other members, as the features below do, so a Host must stay where
    // it was built: a copy would point back into the first one.
    LV2_URID_Map map { &urids, &UridMap::mapUri };
    LV2_URID_Unmap unmap { &urids, &UridMap::unmapUri };
    int32_t maxBlockLength = maxBlock, minBlockLength = 1;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &map }, unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr }, boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;

    Host()
    {
        lilv_world_load_all (world);
        auto* uri = lilv_new_uri (world, VOXTRAM_LV2_URI);
        // Stays null when no bundle with this URI is found, so a test must check it before use.
        // The world owns the plug-in, which is not freed separately.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        const auto intType = urids.map (LV2_ATOM__Int);
        // Filled here because the keys need URIDs first. The zeroed entry ends the list, and the
        // values are pointers to the two length members.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        // Taken after the assignment above, which may move the vector's storage. The feature list
        // ends in null, as LV2 expects.
        optionsFeature.data = options.data();
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    }

    ~Host() { lilv_world_free (world); }

    // The caller frees the returned node.
    LilvNode* uri (const char* text) { return lilv_new_uri (world, text); }
};

// One running instance with its buffers connected.
struct Instance
{
    Host& host;
    LilvInstance* instance = nullptr;
    std::vector<float> in[2], out[2];
    alignas (8) std::vector<uint8_t> control, notify;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    // The control ports are connected to the floats inside this map. A std::map keeps its elements
    // in place when others are added; a growing vector would not.
    std::map<std::string, float> parameterPorts; // by parameter ID: what the host's controls hold

    Instance (Host& h, double sampleRate) : host (h)
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features.data());

        // A failed instantiation leaves the pointer null and nothing connected. The destructor
        // allows for that, but run does not.
        if (instance == nullptr)
            return;

        for (int c = 0; c < 2; ++c)
        {
            in[c].assign (maxBlock, 0.0f);
            out[c].assign (maxBlock, 0.0f);
        }

        // The buffers get their final size before connect hands out their addresses; resizing one
        // later could leave a port pointing at freed memory.
        control.assign (16384, 0);
        notify.assign (16384, 0);
        clearControl();
        connect();
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    void connect()
    {
        const auto portIndex = [this] (const char* symbol)
        {
            auto* node = lilv_new_string (host.world, symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, node);
            lilv_node_free (node);
            return lilv_port_get_index (host.plugin, port);
        };

        lilv_instance_connect_port (instance, portIndex ("audio_in_1"), in[0].data());
        lilv_instance_connect_port (instance, portIndex ("audio_in_2"), in[1].data());
        lilv_instance_connect_port (instance, portIndex ("audio_out_1"), out[0].data());
        lilv_instance_connect_port (instance, portIndex ("audio_out_2"), out[1].data());
        lilv_instance_connect_port (instance, portIndex ("in"), control.data());
        lilv_instance_connect_port (instance, portIndex ("out"), notify.data());
        lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
        lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
        lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);

        // Every parameter's port, at the default the bundle gives it, as a
        // host starts its controls.
        for (const auto& spec : voxtram::parameterTable())
        {
            auto* symbol = lilv_new_string (host.world, spec.id);
            const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbol);
            lilv_node_free (symbol);

            // A parameter without a port gets no entry, so setParameter on it throws from at()
            // instead of creating a value nothing reads.
            if (port == nullptr)
                continue;

            LilvNode* byDefault = nullptr;
            lilv_port_get_range (host.plugin, port, &byDefault, nullptr, nullptr);
            auto& value = parameterPorts[spec.id];
            value = byDefault != nullptr ? lilv_node_as_float (byDefault) : 0.0f;
            lilv_node_free (byDefault);
            lilv_instance_connect_port (instance, lilv_port_get_index (host.plugin, port), &value);
        }
    }

    // An empty input sequence; the output sequence offers its whole capacity.
    void clearControl()
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (control.data());
        seq->atom.type = host.urids.map (LV2_ATOM__Sequence);
        // An atom's size leaves out its own header, so an empty sequence is just the 8-byte body
        // of unit and padding. Unit 0 means that times are in frames.
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }

    void offerNotifySpace()
    {
        // Needed before each run: the plug-in reads the capacity here, then writes its own
        // sequence over it, so a stale header would offer only the size of the last output. Of
        // 16384 bytes, 16376 are offered after the 8-byte header.
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (notify.data());
        seq->atom.type = host.urids.map (LV2_ATOM__Chunk);
        seq->atom.size = (uint32_t) (notify.size() - sizeof (LV2_Atom));
    }

    // The host moves a parameter's control (its port, in the parameter's
    // own units); the next block follows.
    void setParameter (const char* id, float value) { parameterPorts.at (id) = value; }

    // A preset or state's port values, as a host's lilv_state_restore sets them.
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
    {
        // self is the Instance given to lilv_state_restore. A value that is not a float, or whose
        // symbol is not in parameterPorts, is dropped; the rest land in the connected floats and
        // are there at the next run.
        auto& instance = *static_cast<Instance*> (self);

        if (size == sizeof (float) && type == instance.host.urids.map (LV2_ATOM__Float))
            if (auto it = instance.parameterPorts.find (symbol); it != instance.parameterPorts.end())
                it->second = *static_cast<const float*> (value);
    }

    // n must not exceed maxBlock, as the copies into the fixed buffers are unchecked. left and
    // right may be the same array. Results stay in out and notify until the next call.
    void run (const float* left, const float* right, int n)
    {
        std::copy (left, left + n, in[0].begin());
        std::copy (right, right + n, in[1].begin());
        offerNotifySpace();
        lilv_instance_run (instance, (uint32_t) n);
        clearControl();
    }

    // The parameters as the instance saves them through the state interface,
    // by parameter ID.
    std::map<std::string, double> savedValues() const
    {
        // The store callback is a C function pointer, so the lambda below cannot capture; this
        // struct reaches it as the handle.
        struct Saved
        {
            const Host& host;
            std::string text;
        } saved { host, {} };

        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
        {
            auto& s = *static_cast<Saved*> (handle);

            // Indexing uris by the key turns it back into its URI. Other keys are ignored but
            // still reported as stored, so that the save goes on.
            if (s.host.urids.uris[key] == std::string (VOXTRAM_LV2_URI) + ":StateString")
                s.text.assign (static_cast<const char*> (value), size);

            return LV2_STATE_SUCCESS;
        };

        const auto* interface =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::map<std::string, double> values;

        // An empty map comes back when the interface is absent or the save fails, and also when
        // the text does not decode below.
        if (interface == nullptr
            || interface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD, host.features.data())
                   != LV2_STATE_SUCCESS)
            return values;

        juce::MemoryBlock block;
        // This is JUCE's own base64 form, with the byte count in front, not the standard encoding.
        block.fromBase64Encoding (juce::String (saved.text.c_str()).trimCharactersAtEnd (juce::String::charToString (0)));

        if (const auto root = voxtram::decodeStateBlock (block.getData(), (int) block.getSize()))
            if (const auto* parameters = root->getChildByName ("PARAMS"))
                for (const auto* entry : parameters->getChildWithTagNameIterator ("PARAM"))
                    values[entry->getStringAttribute ("id").toStdString()] = entry->getDoubleAttribute ("value");

        return values;
    }

    // The MIDI events of the last run's output sequence: frame and bytes.
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> midiOut() const
    {
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> events;
        const auto midiType = host.urids.map (LV2_MIDI__MidiEvent);
        // Call this after a run and before the next offerNotifySpace, which replaces the header
        // whose size bounds this walk. Frames are relative to the start of that run's block.
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (notify.data());

        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            if (event->body.type != midiType)
                continue;

            // The payload follows the event header directly, and body.size counts the payload
            // alone: 3 for a note-on.
            const auto* bytes = reinterpret_cast<const uint8_t*> (event + 1);
            events.emplace_back (event->time.frames, std::vector<uint8_t> (bytes, bytes + event->body.size));
        }

        return events;
    }
};

inline std::string fixtureText (const char* name)
{
    // A file that cannot be opened gives an empty string, not an error, so callers have to check
    // what they got.
    std::ifstream file (std::string (VOXTRAM_HOST_FIXTURE_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Stereo test programme: bursts over a quiet floor.
inline std::vector<float> programme (int samples, int seed)
{
    // The same seed gives the same samples, so separate runs can be compared. Loud stretches peak
    // near 0.45 and quiet ones near 0.015: samples 0 to 2999 are loud, 3000 to 8999 quiet, and
    // 9000 starts the next burst.
    juce::Random random (seed);
    std::vector<float> x ((size_t) samples);

    for (int i = 0; i < samples; ++i)
        x[(size_t) i] = (random.nextFloat() - 0.5f) * ((i / 3000) % 3 == 0 ? 0.9f : 0.03f);

    return x;
}

inline int countOf (const LilvPlugin* plugin, LilvNode* a, LilvNode* b = nullptr)
{
    // The class list is variadic and ends at the first null. With b given, a port must belong to
    // both classes to be counted.
    return (int) (b == nullptr ? lilv_plugin_get_num_ports_of_class (plugin, a, nullptr)
                               : lilv_plugin_get_num_ports_of_class (plugin, a, b, nullptr));
}
} // namespace voxtram::test::lv2host
