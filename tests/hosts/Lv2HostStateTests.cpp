// The built LV2 bundle's state through a host: saved and restored through
// the host's interface, the ports and a state from before it sent MIDI, and
// a restored state against the host's controls.

#include "Lv2HostSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test::lv2host;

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
    // before has died away (three quarters of a second), the restored one
    // sounds as the source.
    float sameAsSource = 0.0f, unlikePlain = 0.0f;

    for (int start = 128; start + 256 <= 48000; start += 256)
    {
        for (auto* instance : { &source, &restored, &plain })
            instance->run (left.data() + start, right.data() + start, 256);

        for (int i = 0; i < 256 && start >= 36000; ++i)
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
    EXPECT_EQ (lilv_plugin_get_num_ports (host.plugin), 9u + voxtram::numParameters) << "the parameters' ports come after";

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

// A restored state is where the sound is, whatever the host's controls held
// (a session saved before the parameters were ports restores no port
// values): the instance keeps it, and follows a control the host moves
// afterwards. (A preset, port values alone, is followed whole: the preset
// test.)
TEST (Lv2Host, ARestoredStateStandsUntilTheHostMovesAControl)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    const std::vector<float> silence (64, 0.0f);

    Instance source (host, 48000.0);
    source.setParameter ("mixmode", 2.0f);
    source.setParameter ("outputgain", -7.5f);
    source.run (silence.data(), silence.data(), 64);
    auto* state = lilv_state_new_from_instance (host.plugin, source.instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, host.features.data());
    ASSERT_NE (state, nullptr);

    Instance lv2 (host, 48000.0);
    lv2.run (silence.data(), silence.data(), 64);
    lilv_state_restore (state, lv2.instance, nullptr, nullptr, 0, host.features.data()); // the ports stay at their defaults
    lilv_state_free (state);
    lv2.run (silence.data(), silence.data(), 64);
    auto saved = lv2.savedValues();
    EXPECT_EQ (saved["mixmode"], 2.0);
    EXPECT_FLOAT_EQ ((float) saved["outputgain"], -7.5f);

    lv2.setParameter ("outputgain", -1.0f);
    lv2.run (silence.data(), silence.data(), 64);
    saved = lv2.savedValues();
    EXPECT_FLOAT_EQ ((float) saved["outputgain"], -1.0f) << "the control the host moved";
    EXPECT_EQ (saved["mixmode"], 2.0) << "a control the host left";
}
