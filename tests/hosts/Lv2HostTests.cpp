// The built LV2 bundle as an LV2 host sees it, through lilv (the library
// LV2 hosts use): its name, ports and parameters, its choices selecting what
// their scale points say, and its named presets.

#include "Lv2HostSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace voxtram::test::lv2host;

// Loads the built bundle through lilv and checks it at two levels. The first test reads only the
// static description and compares it, port by port, with voxtram::parameterTable(). The other two
// create running instances, and there the order matters: a port value is set, a block is run so
// that the plug-in reads its ports, and only then are the saved values read back. The preset test
// takes its expected values from processors set up directly, without LV2. Each test builds a Host
// of its own, so no state passes between them.
TEST (Lv2Host, TheBundleDescribesVoxtramWithItsPortsAndParameters)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "lilv finds " << VOXTRAM_LV2_URI;

    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "VOXTRAM");
    lilv_node_free (name);

    auto *audio = host.uri (LV2_CORE__AudioPort), *input = host.uri (LV2_CORE__InputPort),
         *output = host.uri (LV2_CORE__OutputPort), *control = host.uri (LV2_CORE__ControlPort);
    auto* atom = host.uri (LV2_ATOM__AtomPort);
    EXPECT_EQ (countOf (host.plugin, audio, input), 2);
    EXPECT_EQ (countOf (host.plugin, audio, output), 2);
    EXPECT_EQ (countOf (host.plugin, atom, input), 1);
    EXPECT_EQ (countOf (host.plugin, atom, output), 1);
    EXPECT_EQ (countOf (host.plugin, control, input), voxtram::numParameters + 2) << "the parameters, free-wheeling, enabled";
    EXPECT_EQ (countOf (host.plugin, control, output), 1) << "the latency";

    // Every parameter a control port, as the table has it: symbol, name,
    // range and default in the plug-in's own units, a switch toggled, a
    // choice an enumeration of integers with one scale point an entry, a unit.
    auto *toggled = host.uri (LV2_CORE__toggled), *integer = host.uri (LV2_CORE__integer),
         *enumeration = host.uri (LV2_CORE__enumeration), *unit = host.uri ("http://lv2plug.in/ns/extensions/units#unit");
    // Maps the table's unit text to the last part of the LV2 units URI, where case matters: "Hz"
    // becomes "hz". A unit that is not listed here is expected to have no unit on its port.
    const std::map<std::string, std::string> unitNames { { "dB", "db" }, { "ms", "ms" }, { "s", "s" }, { "Hz", "hz" } };
    const auto& table = voxtram::parameterTable();

    for (size_t row = 0; row < table.size(); ++row)
    {
        const auto& spec = table[row];
        auto* symbol = lilv_new_string (host.world, spec.id);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbol);
        lilv_node_free (symbol);
        // Stops the whole test, not just this row, because every check below reads from the port.
        ASSERT_NE (port, nullptr) << spec.id;
        // The ports counted above that are not parameters come first: 2 + 2 audio, 1 + 1 atom, the
        // latency, and the two extra controls make 9. Row 0 is therefore port 9 and row 5 is port
        // 14. Adding a fixed port moves every parameter and changes this offset.
        EXPECT_EQ (lilv_port_get_index (host.plugin, port), 9 + row) << spec.id << ": in the table's order, after the nine";
        EXPECT_TRUE (lilv_port_is_a (host.plugin, port, control) && lilv_port_is_a (host.plugin, port, input)) << spec.id;

        auto* portName = lilv_port_get_name (host.plugin, port);
        EXPECT_STREQ (lilv_node_as_string (portName), spec.name);
        lilv_node_free (portName);

        // lilv hands over three new nodes, which belong to the caller and are freed at the end of
        // the loop body.
        LilvNode *byDefault = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (host.plugin, port, &byDefault, &minimum, &maximum);
        ASSERT_TRUE (byDefault != nullptr && minimum != nullptr && maximum != nullptr) << spec.id;
        // Exact equality, with no tolerance: the decimals written in the bundle must read back as
        // the very values in the table.
        EXPECT_EQ (lilv_node_as_float (byDefault), spec.defaultValue) << spec.id;
        EXPECT_EQ (lilv_node_as_float (minimum), spec.start) << spec.id;
        EXPECT_EQ (lilv_node_as_float (maximum), spec.end) << spec.id;

        using Kind = voxtram::ParameterSpec::Kind;
        // Compares yes with yes and no with no, so a property on a port of the wrong kind fails
        // just as a missing one does.
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, toggled), spec.kind == Kind::Bool) << spec.id;
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, enumeration), spec.kind == Kind::Choice) << spec.id;
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, integer), spec.kind == Kind::Choice) << spec.id;

        auto* points = lilv_port_get_scale_points (host.plugin, port);
        std::map<int, std::string> labels;

        LILV_FOREACH (scale_points, i, points)
        {
            const auto* point = lilv_scale_points_get (points, i);
            // Keyed by the point's value, so two points with the same value leave one entry and
            // the size check below fails. The label is copied into a std::string, which lets the
            // points be freed before the labels are used.
            labels[(int) lilv_node_as_float (lilv_scale_point_get_value (point))] =
                lilv_node_as_string (lilv_scale_point_get_label (point));
        }

        lilv_scale_points_free (points);
        EXPECT_EQ ((int) labels.size(), spec.choices.size) << spec.id;

        // Entries must be numbered from 0 without gaps. With three choices numbered 1 to 3 the
        // size would match, but labels[0] would come out as an empty string and differ from the
        // first choice.
        for (int i = 0; i < spec.choices.size; ++i)
            EXPECT_EQ (labels[i], spec.choices.items[i]) << spec.id << ": entry " << i;

        auto* given = lilv_port_get (host.plugin, port, unit);
        // A port without a unit gives null, which becomes an empty string and so matches the empty
        // one wanted for units outside the map.
        const std::string said = given != nullptr ? lilv_node_as_uri (given) : "";
        const auto wanted =
            unitNames.count (spec.unit) != 0 ? "http://lv2plug.in/ns/extensions/units#" + unitNames.at (spec.unit) : "";
        EXPECT_EQ (said, wanted) << spec.id;
        lilv_node_free (given);

        for (auto* node : { byDefault, minimum, maximum })
            lilv_node_free (node);
    }

    // The editor, on the instance the host runs.
    auto* uis = lilv_plugin_get_uis (host.plugin);
    EXPECT_EQ (lilv_uis_size (uis), 1u);
    lilv_uis_free (uis);

    for (auto* node : { audio, input, output, control, atom, toggled, integer, enumeration, unit })
        lilv_node_free (node);
}

// A host building a menu from a choice's scale points (or a switch's two
// values) sets the point's value: the plug-in must select what it names.
TEST (Lv2Host, EveryChoiceSelectsWhatItsScalePointSays)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance lv2 (host, 48000.0);
    ASSERT_NE (lv2.instance, nullptr);
    const std::vector<float> silence (64, 0.0f);
    int choices = 0;

    for (const auto& spec : voxtram::parameterTable())
    {
        if (spec.kind == voxtram::ParameterSpec::Kind::Float)
            continue;

        auto* symbol = lilv_new_string (host.world, spec.id);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr) << spec.id;
        std::vector<std::pair<std::string, float>> points;

        if (spec.kind == voxtram::ParameterSpec::Kind::Bool)
        {
            // Ends on "off" again so that both directions of the switch are tried, even if it was
            // off to begin with.
            points = { { "off", 0.0f }, { "on", 1.0f }, { "off", 0.0f } };
        }
        else
        {
            auto* scale = lilv_port_get_scale_points (host.plugin, port);

            LILV_FOREACH (scale_points, i, scale)
            {
                const auto* point = lilv_scale_points_get (scale, i);
                points.emplace_back (lilv_node_as_string (lilv_scale_point_get_label (point)),
                                     lilv_node_as_float (lilv_scale_point_get_value (point)));
            }

            lilv_scale_points_free (scale);
            EXPECT_EQ ((int) points.size(), spec.choices.size) << spec.id;
            // With entries 0, 1, 2 the order becomes 2, 1, 0. If 0 is the default, it is then
            // selected by a real change and not found already in place.
            std::reverse (points.begin(), points.end()); // every entry reached from another
        }

        for (const auto& [name, chosen] : points)
        {
            lv2.setParameter (spec.id, chosen);
            lv2.run (silence.data(), silence.data(), 64);
            const auto selected = (int) lv2.savedValues()[spec.id];

            if (spec.kind == voxtram::ParameterSpec::Kind::Choice)
            {
                // Guards the lookup on the next line, where the saved value serves as an index
                // into the choices.
                ASSERT_TRUE (selected >= 0 && selected < spec.choices.size) << spec.id;
                // Compares texts, not numbers: what counts is that the label shown in the menu is
                // the choice now in force.
                EXPECT_EQ (name, spec.choices.items[selected])
                    << spec.id << ": the point " << chosen << " selects another choice";
            }
            else
            {
                EXPECT_EQ (selected, (int) chosen) << spec.id << ": a switch " << name;
            }
        }

        choices += spec.kind == voxtram::ParameterSpec::Kind::Choice ? 1 : 0;
    }

    // Shows that the loop really met the choices; a choice added to the table needs this number
    // raised.
    EXPECT_EQ (choices, 11) << "the choices of the table: beast mode, venue, response, target, look-ahead, microphone, "
                               "speaker, output and the three notches";
}

// The host's preset list: the factory preset and the defaults, by name, and
// each sets what its name says through the port values it gives the host.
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
        // Discovery reads the bundles' manifests only, so the preset's own file must be loaded
        // before its label and port values are looked up.
        lilv_world_load_resource (host.world, preset);
        auto* name = lilv_world_get (host.world, preset, label, nullptr);
        ASSERT_NE (name, nullptr) << lilv_node_as_uri (preset) << " has no name";
        const std::string text = lilv_node_as_string (name);
        EXPECT_FALSE (text.empty()) << lilv_node_as_uri (preset);
        lilv_node_free (name);

        auto* state = lilv_state_new_from_world (host.world, &host.map, preset);
        ASSERT_NE (state, nullptr) << text;
        Instance lv2 (host, 48000.0);
        // Moves one parameter away first and runs a block so that it takes hold. On an untouched
        // instance, a preset that set nothing could still pass for the defaults.
        lv2.setParameter ("gate", 0.9f);
        lv2.run (silence.data(), silence.data(), 64);
        // Passes each port value in the preset to setPortValue, with lv2 as its user data. The run
        // that follows lets the plug-in take the values in before they are read back.
        lilv_state_restore (state, lv2.instance, &Instance::setPortValue, &lv2, 0, host.features.data());
        lilv_state_free (state);
        lv2.run (silence.data(), silence.data(), 64);
        applied[text] = lv2.savedValues();
    }

    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);

    // Two presets sharing a name would fall into one entry and fail here. These checks also ensure
    // that the lookups by name below find filled maps.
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
            // A JUCE parameter holds its value as 0 to 1, so it is converted to the parameter's
            // own units, in which the saved values are kept.
            EXPECT_FLOAT_EQ ((float) applied[name][id], ranged->convertFrom0to1 (ranged->getValue())) << name << ": " << id;
        }
    }
}
