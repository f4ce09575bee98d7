// The built LV2 bundle as an LV2 host sees it, through lilv (the library
// LV2 hosts use): its name, ports and parameters, an instance at two sample
// rates processing blocks of several sizes exactly as the processor does run
// directly, its state saved and restored through the host's interface, the
// ports and a state from before it sent MIDI, its hits arriving as MIDI,
// its choices selecting what their scale points say, the values it tells the
// host, and its named presets.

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

namespace
{
constexpr int maxBlock = 2048;

// The host side of urid:map and urid:unmap.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris { "" };

    LV2_URID map (const char* uri)
    {
        if (auto it = ids.find (uri); it != ids.end())
            return it->second;

        uris.push_back (uri);
        return ids[uri] = (LV2_URID) (uris.size() - 1);
    }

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
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        const auto intType = urids.map (LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        optionsFeature.data = options.data();
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    }

    ~Host() { lilv_world_free (world); }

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

    Instance (Host& h, double sampleRate) : host (h)
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features.data());

        if (instance == nullptr)
            return;

        for (int c = 0; c < 2; ++c)
        {
            in[c].assign (maxBlock, 0.0f);
            out[c].assign (maxBlock, 0.0f);
        }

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
    }

    // An empty input sequence; the output sequence offers its whole capacity.
    void clearControl()
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (control.data());
        seq->atom.type = host.urids.map (LV2_ATOM__Sequence);
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }

    void offerNotifySpace()
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (notify.data());
        seq->atom.type = host.urids.map (LV2_ATOM__Chunk);
        seq->atom.size = (uint32_t) (notify.size() - sizeof (LV2_Atom));
    }

    // A patch:Set of one parameter, sent with the next block.
    void setParameter (const char* id, float value)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.map);
        lv2_atom_forge_set_buffer (&forge, control.data(), control.size());
        LV2_Atom_Forge_Frame sequenceFrame, objectFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, host.urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, host.urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, host.urids.map ((std::string (VOXTRAM_LV2_URI) + ":" + id).c_str()));
        lv2_atom_forge_key (&forge, host.urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &objectFrame);
        lv2_atom_forge_pop (&forge, &sequenceFrame);
    }

    void run (const float* left, const float* right, int n)
    {
        std::copy (left, left + n, in[0].begin());
        std::copy (right, right + n, in[1].begin());
        offerNotifySpace();
        lilv_instance_run (instance, (uint32_t) n);
        clearControl();
    }

    // The values the last run told the host (patch:Set on the output), by
    // parameter ID.
    std::map<std::string, float> valuesTold() const
    {
        std::map<std::string, float> told;
        const auto objectType = host.urids.map (LV2_ATOM__Object), set = host.urids.map (LV2_PATCH__Set);
        const auto property = host.urids.map (LV2_PATCH__property), value = host.urids.map (LV2_PATCH__value);
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (notify.data());

        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            if (event->body.type != objectType)
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != set)
                continue;

            const LV2_Atom *key = nullptr, *number = nullptr;
            lv2_atom_object_get (object, property, &key, value, &number, 0);

            if (key == nullptr || number == nullptr || number->type != host.urids.map (LV2_ATOM__Float))
                continue;

            const std::string uri = host.urids.uris[((const LV2_Atom_URID*) key)->body];
            told[uri.substr (uri.rfind (':') + 1)] = ((const LV2_Atom_Float*) number)->body;
        }

        return told;
    }

    // The parameters as the instance saves them through the state interface,
    // by parameter ID.
    std::map<std::string, double> savedValues() const
    {
        struct Saved
        {
            const Host& host;
            std::string text;
        } saved { host, {} };

        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
        {
            auto& s = *static_cast<Saved*> (handle);

            if (s.host.urids.uris[key] == std::string (VOXTRAM_LV2_URI) + ":StateString")
                s.text.assign (static_cast<const char*> (value), size);

            return LV2_STATE_SUCCESS;
        };

        const auto* interface =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::map<std::string, double> values;

        if (interface == nullptr
            || interface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD, host.features.data())
                   != LV2_STATE_SUCCESS)
            return values;

        juce::MemoryBlock block;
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
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (notify.data());

        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            if (event->body.type != midiType)
                continue;

            const auto* bytes = reinterpret_cast<const uint8_t*> (event + 1);
            events.emplace_back (event->time.frames, std::vector<uint8_t> (bytes, bytes + event->body.size));
        }

        return events;
    }
};

std::string fixtureText (const char* name)
{
    std::ifstream file (std::string (VOXTRAM_HOST_FIXTURE_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Stereo test programme: bursts over a quiet floor.
std::vector<float> programme (int samples, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) samples);

    for (int i = 0; i < samples; ++i)
        x[(size_t) i] = (random.nextFloat() - 0.5f) * ((i / 3000) % 3 == 0 ? 0.9f : 0.03f);

    return x;
}

int countOf (const LilvPlugin* plugin, LilvNode* a, LilvNode* b = nullptr)
{
    return (int) (b == nullptr ? lilv_plugin_get_num_ports_of_class (plugin, a, nullptr)
                               : lilv_plugin_get_num_ports_of_class (plugin, a, b, nullptr));
}
} // namespace

TEST (Lv2Host, TheBundleDescribesVoxtramWithItsPortsAndParameters)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "lilv finds " << VOXTRAM_LV2_URI;

    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "VOXTRAM");
    lilv_node_free (name);

    auto *audio = host.uri (LV2_CORE__AudioPort), *input = host.uri (LV2_CORE__InputPort),
         *output = host.uri (LV2_CORE__OutputPort);
    auto* atom = host.uri (LV2_ATOM__AtomPort);
    EXPECT_EQ (countOf (host.plugin, audio, input), 2);
    EXPECT_EQ (countOf (host.plugin, audio, output), 2);
    EXPECT_EQ (countOf (host.plugin, atom, input), 1);
    EXPECT_EQ (countOf (host.plugin, atom, output), 1);

    // The parameters a host offers: every one of the processor's, by name.
    auto* writable = host.uri (LV2_PATCH__writable);
    auto* label = host.uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* parameters = lilv_world_find_nodes (host.world, lilv_plugin_get_uri (host.plugin), writable, nullptr);
    ZoreVizuroProcessor reference;
    std::map<std::string, std::string> named;

    LILV_FOREACH (nodes, i, parameters)
    {
        const auto* parameter = lilv_nodes_get (parameters, i);
        auto* text = lilv_world_get (host.world, parameter, label, nullptr);
        const std::string uri = lilv_node_as_uri (parameter);
        named[uri.substr (uri.rfind (':') + 1)] = text != nullptr ? lilv_node_as_string (text) : "";
        lilv_node_free (text);
    }

    EXPECT_EQ ((int) named.size(), 87);

    for (auto* p : reference.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        EXPECT_EQ (named[ranged->getParameterID().toStdString()], ranged->getName (100).toStdString())
            << ranged->getParameterID();
    }

    lilv_nodes_free (parameters);

    for (auto* node : { audio, input, output, atom, writable, label })
        lilv_node_free (node);
}

TEST (Lv2Host, AnInstanceProcessesExactlyAsTheProcessorRunDirectly)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    for (const double rate : { 44100.0, 48000.0 })
    {
        Instance lv2 (host, rate);
        ASSERT_NE (lv2.instance, nullptr) << rate;

        ZoreVizuroProcessor direct;
        direct.prepareToPlay (rate, maxBlock);

        const auto left = programme ((int) rate, 1), right = programme ((int) rate, 2);
        juce::AudioBuffer<float> block (2, maxBlock);
        juce::MidiBuffer midi;
        juce::Random sizes (3);
        float worst = 0.0f, loudest = 0.0f;

        for (int start = 0; start + maxBlock <= (int) rate;)
        {
            const int n = std::array<int, 4> { 64, 256, 512, 100 }[(size_t) sizes.nextInt (4)];
            lv2.run (left.data() + start, right.data() + start, n);

            block.setSize (2, n, false, false, true);
            block.copyFrom (0, 0, left.data() + start, n);
            block.copyFrom (1, 0, right.data() + start, n);
            direct.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    worst = std::max (worst, std::abs (lv2.out[c][(size_t) i] - block.getSample (c, i)));
                    loudest = std::max (loudest, std::abs (block.getSample (c, i)));
                }

            start += n;
        }

        EXPECT_GT (loudest, 0.05f) << rate;
        EXPECT_EQ (worst, 0.0f) << rate << " Hz";
        EXPECT_EQ (lv2.latency, (float) direct.getLatencySamples()) << "the latency port says what the processor reports";
        EXPECT_GT (lv2.latency, 40.0f);
    }
}

TEST (Lv2Host, StateSavedAndRestoredThroughTheHostCarriesTheSettings)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    const auto left = programme (48000, 4), right = programme (48000, 5);
    Instance source (host, 48000.0), restored (host, 48000.0), plain (host, 48000.0);

    // Move two parameters in the source through the host's patch messages.
    source.setParameter ("eqhigh", 9.0f);
    source.run (left.data(), right.data(), 64);
    source.setParameter ("mixmode", 2.0f);
    source.run (left.data(), right.data(), 64);

    auto* state = lilv_state_new_from_instance (host.plugin, source.instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, host.features.data());
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state, restored.instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free (state);

    // Same input through all three from here: once what the source heard
    // before has died away (half a second), the restored one sounds as the source.
    float sameAsSource = 0.0f, unlikePlain = 0.0f;

    for (int start = 128; start + 256 <= 48000; start += 256)
    {
        for (auto* instance : { &source, &restored, &plain })
            instance->run (left.data() + start, right.data() + start, 256);

        for (int i = 0; i < 256 && start >= 24000; ++i)
        {
            sameAsSource = std::max (sameAsSource, std::abs (restored.out[0][(size_t) i] - source.out[0][(size_t) i]));
            unlikePlain = std::max (unlikePlain, std::abs (restored.out[0][(size_t) i] - plain.out[0][(size_t) i]));
        }
    }

    EXPECT_LT (sameAsSource, 1.0e-3f);
    EXPECT_GT (unlikePlain, 1.0e-2f);
}

TEST (Lv2Host, ThePortsAreStillThoseHostsSavedBeforeItSentMidi)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    std::istringstream before (fixtureText ("lv2-ports-before-midi.txt"));
    std::string line;
    int ports = 0;

    while (std::getline (before, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        uint32_t index = 0;
        std::string symbol;
        fields >> index >> symbol;
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, index);
        ASSERT_NE (port, nullptr) << index;
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (host.plugin, port)), symbol.c_str()) << "port " << index;
        ++ports;
    }

    EXPECT_EQ (ports, 9);
    EXPECT_EQ (lilv_plugin_get_num_ports (host.plugin), 9u) << "no port added: MIDI leaves by the atom output";

    // The atom output now carries MIDI.
    auto* out = lilv_new_string (host.world, "out");
    const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, out);
    auto* midiEvent = host.uri (LV2_MIDI__MidiEvent);
    EXPECT_TRUE (lilv_port_supports_event (host.plugin, port, midiEvent));
    lilv_node_free (midiEvent);
    lilv_node_free (out);
}

TEST (Lv2Host, AStateSavedBeforeItSentMidiRestoresItsSettings)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    const auto text = fixtureText ("lv2-state-before-midi.ttl");
    ASSERT_FALSE (text.empty());
    auto* state = lilv_state_new_from_string (host.world, &host.map, text.c_str());
    ASSERT_NE (state, nullptr);

    Instance restored (host, 48000.0);
    ASSERT_NE (restored.instance, nullptr);
    lilv_state_restore (state, restored.instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free (state);

    ZoreVizuroProcessor direct;
    direct.setParameterValue ("eqhigh", 9.0f);
    direct.setParameterValue ("mixmode", 2.0f);
    direct.setParameterValue ("gate", 0.25f);
    direct.prepareToPlay (48000.0, maxBlock);

    const auto left = programme (48000, 6), right = programme (48000, 7);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    float worst = 0.0f;

    for (int start = 0; start + 256 <= 48000; start += 256)
    {
        restored.run (left.data() + start, right.data() + start, 256);
        block.copyFrom (0, 0, left.data() + start, 256);
        block.copyFrom (1, 0, right.data() + start, 256);
        direct.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                worst = std::max (worst, std::abs (restored.out[c][(size_t) i] - block.getSample (c, i)));
    }

    EXPECT_EQ (worst, 0.0f) << "the restored instance sounds as the processor with those settings";
}

TEST (Lv2Host, AHitArrivesAsItsNoteAtItsSampleAndEnds50msLater)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    constexpr double rate = 48000.0;
    const auto x = snareLikeBursts (rate, 3, 0.3);

    for (const int block : { 32, 128, 512, 2048 })
    {
        Instance lv2 (host, rate);
        ASSERT_NE (lv2.instance, nullptr);
        ZoreVizuroProcessor direct;
        direct.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> fromHost, fromProcessor;

        for (int start = 0; start + block <= (int) x.size(); start += block)
        {
            lv2.run (x.data() + start, x.data() + start, block);

            for (auto& [frame, bytes] : lv2.midiOut())
                fromHost.emplace_back (start + frame, bytes);

            buffer.copyFrom (0, 0, x.data() + start, block);
            buffer.copyFrom (1, 0, x.data() + start, block);
            direct.processBlock (buffer, midi);

            for (const auto m : midi)
                fromProcessor.emplace_back (start + m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes));
        }

        ASSERT_EQ (fromHost.size(), 6u) << "block " << block << ": three notes, each on and off";
        EXPECT_EQ (fromHost, fromProcessor) << "block " << block << ": at the samples the hit engine names them";

        for (size_t i = 0; i < fromHost.size(); i += 2)
        {
            const auto& on = fromHost[i].second;
            const auto& off = fromHost[i + 1].second;
            ASSERT_EQ (on.size(), 3u);
            EXPECT_EQ (on[0], 0x99) << "note-on, channel 10";
            EXPECT_EQ (on[1], 38) << "a snare";
            EXPECT_GE (on[2], 1);
            EXPECT_EQ (off[0] & 0xf0, 0x80) << "note-off";
            EXPECT_EQ (off[1], 38);
            EXPECT_EQ (fromHost[i + 1].first - fromHost[i].first, (int64_t) (0.05 * rate)) << "50 ms later";
        }
    }
}

// A host building a menu from a choice's scale points sets the point's
// value: the plug-in must select the choice the point names.
TEST (Lv2Host, EveryChoiceSelectsWhatItsScalePointSays)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance lv2 (host, 48000.0);
    ASSERT_NE (lv2.instance, nullptr);
    const std::vector<float> silence (64, 0.0f);
    auto* scalePoint = host.uri (LV2_CORE__scalePoint);
    auto* label = host.uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* value = host.uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
    int choices = 0;

    for (const auto& spec : voxtram::parameterTable())
    {
        if (spec.kind == voxtram::ParameterSpec::Kind::Float)
            continue;

        auto* parameter = host.uri ((std::string (VOXTRAM_LV2_URI) + ":" + spec.id).c_str());
        auto* points = lilv_world_find_nodes (host.world, parameter, scalePoint, nullptr);
        const int count = spec.kind == voxtram::ParameterSpec::Kind::Bool ? 2 : spec.choices.size;
        EXPECT_EQ ((int) lilv_nodes_size (points), count) << spec.id;

        LILV_FOREACH (nodes, i, points)
        {
            const auto* point = lilv_nodes_get (points, i);
            auto* text = lilv_world_get (host.world, point, label, nullptr);
            auto* number = lilv_world_get (host.world, point, value, nullptr);
            ASSERT_TRUE (text != nullptr && number != nullptr) << spec.id;
            const std::string name = lilv_node_as_string (text);
            const float chosen = lilv_node_as_float (number);

            lv2.setParameter (spec.id, chosen);
            lv2.run (silence.data(), silence.data(), 64);
            const auto selected = (int) lv2.savedValues()[spec.id];

            if (spec.kind == voxtram::ParameterSpec::Kind::Choice)
            {
                ASSERT_TRUE (selected >= 0 && selected < spec.choices.size) << spec.id;
                EXPECT_EQ (name, spec.choices.items[selected])
                    << spec.id << ": the point " << chosen << " selects another choice";
            }
            else
            {
                EXPECT_EQ (selected, (int) chosen) << spec.id << ": a switch's " << name;
            }

            lilv_node_free (text);
            lilv_node_free (number);
        }

        choices += spec.kind == voxtram::ParameterSpec::Kind::Choice ? 1 : 0;
        lilv_nodes_free (points);
        lilv_node_free (parameter);
    }

    EXPECT_EQ (choices, 11) << "the choices of the table: beast mode, venue, response, target, look-ahead, microphone, "
                               "speaker, output and the three notches";

    for (auto* node : { scalePoint, label, value })
        lilv_node_free (node);
}

// Generic controls and automation lanes start where the sound is: the host
// is told every value once the instance runs, and again after a restore.
TEST (Lv2Host, TheHostIsToldEveryValueWhenItStartsAndAfterARestore)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    const std::vector<float> silence (64, 0.0f);

    Instance lv2 (host, 48000.0);
    ASSERT_NE (lv2.instance, nullptr);
    lv2.run (silence.data(), silence.data(), 64);
    auto told = lv2.valuesTold();

    ZoreVizuroProcessor reference;
    EXPECT_EQ ((int) told.size(), voxtram::numParameters);

    for (auto* p : reference.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto id = ranged->getParameterID().toStdString();
        ASSERT_EQ (told.count (id), 1u) << id;
        EXPECT_FLOAT_EQ (told[id], ranged->convertFrom0to1 (ranged->getValue())) << id << ": its default";
    }

    lv2.run (silence.data(), silence.data(), 64);
    EXPECT_TRUE (lv2.valuesTold().empty()) << "told once, not every block";

    // A state made elsewhere, restored: every value again, the restored ones among them.
    Instance source (host, 48000.0);
    source.setParameter ("mixmode", 2.0f);
    source.run (silence.data(), silence.data(), 64);
    source.setParameter ("outputgain", -7.5f);
    source.run (silence.data(), silence.data(), 64);
    auto* state = lilv_state_new_from_instance (host.plugin, source.instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, host.features.data());
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state, lv2.instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free (state);

    lv2.run (silence.data(), silence.data(), 64);
    told = lv2.valuesTold();
    EXPECT_EQ ((int) told.size(), voxtram::numParameters);
    EXPECT_EQ (told["mixmode"], 2.0f);
    EXPECT_FLOAT_EQ (told["outputgain"], -7.5f);
    EXPECT_FLOAT_EQ (told["gate"], 0.04f);
}

// The host's preset list: the factory preset and the defaults, by name, and
// each sets what its name says.
TEST (Lv2Host, ThePresetsAreNamedAndSetWhatTheirNamesSay)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    auto* presetClass = host.uri (LV2_PRESETS__Preset);
    auto* label = host.uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* presets = lilv_plugin_get_related (host.plugin, presetClass);
    std::map<std::string, std::map<std::string, double>> applied;
    const std::vector<float> silence (64, 0.0f);

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (host.world, preset);
        auto* name = lilv_world_get (host.world, preset, label, nullptr);
        ASSERT_NE (name, nullptr) << lilv_node_as_uri (preset) << " has no name";
        const std::string text = lilv_node_as_string (name);
        EXPECT_FALSE (text.empty()) << lilv_node_as_uri (preset);
        lilv_node_free (name);

        auto* state = lilv_state_new_from_world (host.world, &host.map, preset);
        ASSERT_NE (state, nullptr) << text;
        Instance lv2 (host, 48000.0);
        lv2.setParameter ("gate", 0.9f);
        lv2.run (silence.data(), silence.data(), 64);
        lilv_state_restore (state, lv2.instance, nullptr, nullptr, 0, host.features.data());
        lilv_state_free (state);
        lv2.run (silence.data(), silence.data(), 64);
        applied[text] = lv2.savedValues();
    }

    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);

    ASSERT_EQ (applied.size(), 2u);
    ASSERT_EQ (applied.count ("Veduver Uzuvo"), 1u);
    ASSERT_EQ (applied.count ("Defaults"), 1u);

    ZoreVizuroProcessor factory, defaults;
    factory.applyFactoryPreset();
    defaults.resetAllParametersToDefaults();

    for (auto [name, reference] : { std::pair { "Veduver Uzuvo", &factory }, std::pair { "Defaults", &defaults } })
    {
        for (auto* p : reference->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = ranged->getParameterID().toStdString();
            EXPECT_FLOAT_EQ ((float) applied[name][id], ranged->convertFrom0to1 (ranged->getValue())) << name << ": " << id;
        }
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
