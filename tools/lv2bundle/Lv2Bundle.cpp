#include "Lv2Bundle.h"

#include "core/parameters/ParameterTable.h"
#include "core/strip/ChannelStrip.h"
#include "core/strip/ParameterSet.h"

#include <regex>
#include <set>

namespace voxtram::lv2bundle
{
namespace
{
// The turtle the helper writes is one statement per block, blocks apart by
// an empty line; a parameter's block starts with "plug:<id>".
std::vector<std::string> blocksOf (const std::string& text)
{
    std::vector<std::string> blocks;
    size_t from = 0;

    while (from < text.size())
    {
        const auto end = text.find ("\n\n", from);
        const auto to = end == std::string::npos ? text.size() : end + 2;
        blocks.push_back (text.substr (from, to - from));
        from = to;
    }

    return blocks;
}

std::string parameterIdOf (const std::string& block)
{
    static const std::regex head (R"(^plug:([A-Za-z0-9_]+)\n\ta lv2:Parameter ;)");
    std::smatch m;
    return std::regex_search (block, m, head) ? m[1].str() : std::string();
}

std::vector<std::string> scalePointLabels (const std::string& points)
{
    static const std::regex label (R"re(rdfs:label "([^"]*)")re");
    std::vector<std::string> labels;

    for (auto it = std::sregex_iterator (points.begin(), points.end(), label); it != std::sregex_iterator(); ++it)
        labels.push_back ((*it)[1].str());

    return labels;
}

std::vector<double> scalePointValues (const std::string& points)
{
    static const std::regex value (R"(rdf:value ([-+0-9.eE]+))");
    std::vector<double> values;

    for (auto it = std::sregex_iterator (points.begin(), points.end(), value); it != std::sregex_iterator(); ++it)
        values.push_back (std::stod ((*it)[1].str()));

    return values;
}

double numberAfter (const std::string& block, const char* key)
{
    const std::regex pattern (std::string (key) + R"( ([-+0-9.eE]+))");
    std::smatch m;
    return std::regex_search (block, m, pattern) ? std::stod (m[1].str()) : std::nan ("");
}

std::string scalePointsText (const std::vector<std::string>& labels)
{
    std::string text = "\tlv2:scalePoint ";

    for (size_t i = 0; i < labels.size(); ++i)
        text += (i != 0 ? ", " : "") + std::string ("[\n\t\trdfs:label \"") + labels[i] + "\" ;\n\t\trdf:value "
                + std::to_string (i) + " ;\n\t]";

    return text;
}

// One parameter's block, its scale points checked against the table's row
// and, for a choice, written with the indices the plug-in reads.
std::string finishedParameter (const std::string& block, const ParameterSpec& spec, std::vector<std::string>& problems)
{
    const auto at = block.find ("\tlv2:scalePoint ");
    const bool listed = spec.kind != ParameterSpec::Kind::Float;

    if (at == std::string::npos)
    {
        if (listed)
            problems.push_back (std::string (spec.id) + ": no scale points for a "
                                + (spec.choices.size > 0 ? "choice" : "switch"));

        return block;
    }

    if (! listed)
    {
        problems.push_back (std::string (spec.id) + ": scale points on a continuous parameter");
        return block;
    }

    const auto end = block.rfind (" .\n");
    const auto points = block.substr (at, end - at);
    const auto labels = scalePointLabels (points);
    const auto values = scalePointValues (points);
    const int count = spec.kind == ParameterSpec::Kind::Bool ? 2 : spec.choices.size;

    if (numberAfter (block, "lv2:minimum") != 0.0 || numberAfter (block, "lv2:maximum") != (double) (count - 1))
        problems.push_back (std::string (spec.id) + ": its range is not 0 to " + std::to_string (count - 1));

    if ((int) labels.size() != count || (int) values.size() != count)
    {
        problems.push_back (std::string (spec.id) + ": " + std::to_string (labels.size()) + " scale points for "
                            + std::to_string (count) + " values");
        return block;
    }

    for (int i = 0; i < spec.choices.size; ++i)
        if (labels[(size_t) i] != spec.choices.items[i])
            problems.push_back (std::string (spec.id) + ": scale point " + std::to_string (i) + " reads \"" + labels[(size_t) i]
                                + "\" where the table has \"" + spec.choices.items[i] + "\"");

    return block.substr (0, at) + scalePointsText (labels) + block.substr (end);
}

std::string stateString (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding().toStdString();
}
} // namespace

std::string withChoicesAsRead (const std::string& dspTtl, std::vector<std::string>& problems)
{
    std::string out;
    std::set<std::string> seen;

    for (const auto& block : blocksOf (dspTtl))
    {
        const auto id = parameterIdOf (block);

        if (id.empty())
        {
            out += block;
            continue;
        }

        const auto* spec = findParameterSpec (id);

        if (spec == nullptr)
        {
            problems.push_back (id + ": a parameter the table does not have");
            out += block;
            continue;
        }

        seen.insert (id);
        out += finishedParameter (block, *spec, problems);
    }

    for (const auto& spec : parameterTable())
        if (seen.count (spec.id) == 0)
            problems.push_back (std::string (spec.id) + ": not described");

    return out;
}

std::string withoutEmptyMailbox (const std::string& dspTtl)
{
    return std::regex_replace (dspTtl, std::regex (R"(\n\t*foaf:mbox <> ;)"), "");
}

std::vector<Preset> namedPresets()
{
    std::vector<Preset> presets;

    {
        ParameterSet parameters;
        ChannelStrip strip { parameters };
        strip.applyFactoryPreset();
        juce::MemoryBlock block;
        strip.savePresetState (block);
        presets.push_back ({ "factory", "Veduver Uzuvo", stateString (block) });
    }

    {
        ParameterSet parameters;
        ChannelStrip strip { parameters };
        strip.resetAllParametersToDefaults();
        juce::MemoryBlock block;
        strip.savePresetState (block);
        presets.push_back ({ "defaults", "Defaults", stateString (block) });
    }

    return presets;
}

std::string withPresets (const std::string& manifest, const std::string& pluginUri, const std::vector<Preset>& presets)
{
    std::string out;

    for (const auto& block : blocksOf (manifest))
        if (block.find ("a pset:Preset") == std::string::npos)
            out += block;

    if (out.size() >= 2 && out.compare (out.size() - 2, 2, "\n\n") != 0)
        out += out.back() == '\n' ? "\n" : "\n\n";

    for (const auto& preset : presets)
        out += "<" + pluginUri + ":" + preset.name
               + ">\n"
                 "\ta pset:Preset ;\n"
                 "\tlv2:appliesTo <"
               + pluginUri
               + "> ;\n"
                 "\trdfs:label \""
               + preset.label
               + "\" ;\n"
                 "\tstate:state [ <"
               + pluginUri + ":StateString> \"" + preset.state + "\" ; ] .\n\n";

    return out;
}

} // namespace voxtram::lv2bundle
