// The built LV2 bundle as an LV2 host sees it, through lilv (the library
// LV2 hosts use): its name, ports and parameters, its choices selecting what
// their scale points say, and its named presets.

#include "Lv2HostSupport.h"

#include <gtest/gtest.h>

using namespace voxtram::test::lv2host;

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
