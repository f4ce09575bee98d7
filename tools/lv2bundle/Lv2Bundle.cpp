/*
 * Builds the Turtle text of an LV2 bundle as strings and leaves writing them to the caller. The
 * plugin description lists the fixed ports first and then one control port per row of the
 * parameter table, so port numbers follow the table's order. The manifest names the plugin, its UI
 * and the presets, and refers to dsp.ttl for the rest. Preset values are read from a real
 * ChannelStrip after it has applied the preset, and are tied to the ports by parameter id, which
 * serves as the port symbol in both texts.
 */
#include "Lv2Bundle.h"

#include "core/parameters/ParameterTable.h"
#include "core/strip/ChannelStrip.h"
#include "core/strip/ParameterSet.h"
#include "lv2/Lv2Ports.h"

#include <charconv>

namespace voxtram::lv2bundle
{
namespace
{
// Turtle prefixes hold only within one document, so both texts begin with this block. A new prefix
// used in any string below must be declared here first.
constexpr const char* prefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                 "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Escapes quotes and backslashes, the two characters that would end or alter a Turtle string: 5"
// becomes "5\"". Line breaks pass through unchanged, so the text has to be a single line.
std::string quoted (const std::string& text)
{
    std::string out = "\"";

    for (const char c : text)
        out += (c == '"' || c == '\\') ? std::string ("\\") + c : std::string (1, c);

    return out + "\"";
}

// Matches the unit's spelling exactly, including case. A null result means there is no LV2 unit to
// name, and parameterPort() then leaves the property out.
const char* unitOf (const ParameterSpec& spec)
{
    const std::string unit = spec.unit;

    if (unit == "dB")
        return "units:db";
    if (unit == "ms")
        return "units:ms";
    if (unit == "s")
        return "units:s";
    if (unit == "Hz")
        return "units:hz";

    return nullptr;
}

// Blocks are joined by " , " and the last has nothing after it, because pluginDescription() puts a
// separator in front of each parameter port. A port added at the end must keep this pattern.
std::string fixedPorts()
{
    using namespace voxtram::lv2;
    std::string text;
    // Opens a port's block and leaves it open; the text added after each call supplies the name,
    // any further properties and the closing bracket.
    const auto head = [] (uint32_t index, const char* types)
    {
        return std::string ("\t[\n\t\ta ") + types + " ;\n\t\tlv2:index " + std::to_string (index) + " ;\n\t\tlv2:symbol \""
               + fixedPortSymbol (index) + "\" ;\n";
    };

    text += head (audioIn1, "lv2:InputPort, lv2:AudioPort") + "\t\tlv2:name \"Input Left\" ;\n\t] , ";
    text += head (audioIn2, "lv2:InputPort, lv2:AudioPort") + "\t\tlv2:name \"Input Right\" ;\n\t] , ";
    text += head (audioOut1, "lv2:OutputPort, lv2:AudioPort") + "\t\tlv2:name \"Output Left\" ;\n\t] , ";
    text += head (audioOut2, "lv2:OutputPort, lv2:AudioPort") + "\t\tlv2:name \"Output Right\" ;\n\t] , ";
    text += head (atomIn, "lv2:InputPort, atom:AtomPort")
            + "\t\tlv2:name \"In\" ;\n\t\tatom:bufferType atom:Sequence ;\n\t\tlv2:portProperty lv2:connectionOptional ;\n\t] , ";
    // The minimum size asks the host for an output buffer of at least 16384 bytes, so a block with
    // many MIDI events has room.
    text += head (atomOut, "lv2:OutputPort, atom:AtomPort")
            + "\t\tlv2:name \"MIDI Out\" ;\n\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports midi:MidiEvent ;\n"
              "\t\tlv2:designation lv2:control ;\n\t\trsz:minimumSize 16384 ;\n\t] , ";
    // The value is in frames, and the latency designation is what lets a host find this port and
    // compensate for the delay.
    text += head (latency, "lv2:OutputPort, lv2:ControlPort")
            + "\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n\t\tlv2:portProperty lv2:reportsLatency, "
              "lv2:integer, pprops:notOnGUI ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 8192 ;\n\t\tunits:unit units:frame ;\n\t] , ";
    text += head (freeWheeling, "lv2:InputPort, lv2:ControlPort")
            + "\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:designation lv2:freeWheeling ;\n\t\tlv2:portProperty lv2:toggled, "
              "pprops:notOnGUI ;\n\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t] , ";
    // Defaults to 1, so the plugin is active unless the host says otherwise.
    text += head (enabled, "lv2:InputPort, lv2:ControlPort")
            + "\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n\t\tlv2:portProperty lv2:toggled, "
              "pprops:notOnGUI ;\n\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t]";
    return text;
}

// The index is firstParameter plus the row, so a row inserted in the middle of the table renumbers
// every port after it. The id is written without escaping and must therefore be a valid LV2
// symbol.
std::string parameterPort (int row, const ParameterSpec& spec)
{
    std::string text = "\t[\n\t\ta lv2:InputPort, lv2:ControlPort ;\n\t\tlv2:index "
                       + std::to_string (voxtram::lv2::firstParameter + (uint32_t) row) + " ;\n\t\tlv2:symbol \"" + spec.id
                       + "\" ;\n\t\tlv2:name " + quoted (spec.name) + " ;\n\t\tlv2:default " + number (spec.defaultValue)
                       + " ;\n\t\tlv2:minimum " + number (spec.start) + " ;\n\t\tlv2:maximum " + number (spec.end) + " ;\n";

    if (spec.kind == ParameterSpec::Kind::Bool)
        text += "\t\tlv2:portProperty lv2:toggled ;\n";

    // Each choice becomes a scale point whose value is its position: three choices get 0, 1 and 2.
    // Reordering them changes what a stored number means.
    if (spec.kind == ParameterSpec::Kind::Choice)
    {
        text += "\t\tlv2:portProperty lv2:integer, lv2:enumeration ;\n\t\tlv2:scalePoint ";

        for (int i = 0; i < spec.choices.size; ++i)
            text += (i != 0 ? ", " : "") + std::string ("[\n\t\t\trdfs:label ") + quoted (spec.choices.items[i])
                    + " ;\n\t\t\trdf:value " + std::to_string (i) + " ;\n\t\t]";

        text += " ;\n";
    }

    if (const auto* unit = unitOf (spec))
        text += std::string ("\t\tunits:unit ") + unit + " ;\n";

    return text + "\t]";
}

// Runs the given member function on a temporary strip with its own parameters, then reads the
// result back, so the preset follows the strip's code and needs no second list of values.
Preset presetOf (const char* name, const char* label, void (ChannelStrip::*apply)())
{
    ParameterSet parameters;
    ChannelStrip strip { parameters };
    (strip.*apply)();
    Preset preset { name, label, {} };

    // Ids without a parameter are skipped. Each value goes to 0..1 and back through the
    // parameter's own range, so the preset holds what that mapping returns.
    for (const auto& spec : parameterTable())
        if (auto* p = parameters.getParameter (spec.id))
            preset.values.emplace_back (
                spec.id, p->convertFrom0to1 (p->convertTo0to1 (parameters.getRawParameterValue (spec.id)->load())));

    return preset;
}
} // namespace

// to_chars writes the shortest text that reads back as the same float and ignores the locale, so
// 0.1f is "0.1" and never has a decimal comma. It adds no terminating zero, hence the end pointer.
std::string number (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return std::string (text, end);
}

// Turtle reads 3 as an integer but 3.0 as a decimal, so whole numbers get ".0". Text that already
// has a point or an exponent stays as it is.
std::string decimal (float value)
{
    auto text = number (value);
    return text.find_first_of (".e") == std::string::npos ? text + ".0" : text;
}

// The first text becomes the end of the preset's URI, so changing it makes a different preset to a
// host; the second is only the label shown.
std::vector<Preset> namedPresets()
{
    return { presetOf ("factory", "Veduver Uzuvo", &ChannelStrip::applyFactoryPreset),
             presetOf ("defaults", "Defaults", &ChannelStrip::resetAllParametersToDefaults) };
}

std::string pluginDescription (const std::string& pluginUri, const std::string& binary)
{
    std::string text = prefixes;
    text += "<" + pluginUri
            + ">\n"
              "\ta lv2:Plugin, lv2:DynamicsPlugin, doap:Project ;\n"
              "\tdoap:name \"VOXTRAM\" ;\n"
              "\tdoap:license <https://spdx.org/licenses/MIT> ;\n"
              "\tdoap:maintainer [ foaf:name \"VOXTRAM\" ; foaf:homepage <https://voxtram.org> ] ;\n"
              "\tlv2:minorVersion 1 ;\n\tlv2:microVersion 0 ;\n"
              "\tlv2:requiredFeature urid:map ;\n"
              "\tlv2:optionalFeature lv2:hardRTCapable, opts:options, <http://lv2plug.in/ns/ext/buf-size#boundedBlockLength> ;\n"
              "\topts:supportedOption <http://lv2plug.in/ns/ext/buf-size#maxBlockLength>, "
              "<http://lv2plug.in/ns/ext/buf-size#nominalBlockLength> ;\n"
              "\tlv2:extensionData state:interface ;\n"
              "\tui:ui <"
            + pluginUri + "#ui> ;\n\tlv2:port " + fixedPorts();

    const auto& table = parameterTable();

    // Every parameter port brings its own leading separator, which continues the list fixedPorts()
    // left open; the full stop comes after the loop.
    for (size_t row = 0; row < table.size(); ++row)
        text += " , " + parameterPort ((int) row, table[row]);

    // Instance access is a required feature, so the UI loads only in a host that can hand it the
    // running plugin instance.
    text += " .\n\n<" + pluginUri
            + "#ui>\n"
              "\ta ui:X11UI ;\n"
              "\tui:binary <"
            + binary
            + "> ;\n"
              "\tlv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access> ;\n"
              "\tlv2:optionalFeature ui:parent, ui:resize, ui:idleInterface ;\n"
              "\tlv2:extensionData ui:idleInterface .\n";
    return text;
}

// A host reads this file first, so it carries just the types, binaries and presets. The presets
// are written out here in full, with no separate file to refer to.
std::string manifest (const std::string& pluginUri, const std::string& binary, const std::vector<Preset>& presets)
{
    std::string text = prefixes;
    text += "<" + pluginUri + ">\n\ta lv2:Plugin ;\n\tlv2:binary <" + binary + "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    text += "<" + pluginUri + "#ui>\n\ta ui:X11UI ;\n\tui:binary <" + binary + "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";

    for (const auto& preset : presets)
    {
        text += "<" + pluginUri + ":" + preset.name + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n\trdfs:label "
                + quoted (preset.label) + " ;\n\tlv2:port ";

        // The symbol is the parameter id, the same text parameterPort() writes, and this match is
        // how a host finds the port to set.
        for (size_t i = 0; i < preset.values.size(); ++i)
            text += (i != 0 ? ", " : "") + std::string ("[\n\t\tlv2:symbol \"") + preset.values[i].first + "\" ;\n\t\tpset:value "
                    + decimal (preset.values[i].second) + " ;\n\t]";

        text += " .\n\n";
    }

    return text;
}

} // namespace voxtram::lv2bundle
