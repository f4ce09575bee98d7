#include "ParameterText.h"

#include "core/ParameterTable.h"

namespace voxtram::render
{
namespace
{
juce::String number (float v)
{
    return juce::String (v, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String legalValues (const ParameterSpec& spec)
{
    switch (spec.kind)
    {
        case ParameterSpec::Kind::Bool:
            return "on or off";
        case ParameterSpec::Kind::Choice:
        {
            juce::StringArray items;

            for (int i = 0; i < spec.choices.size; ++i)
                items.add (juce::String (i) + " \"" + spec.choices.items[i] + "\"");

            return "one of " + items.joinIntoString (", ");
        }
        case ParameterSpec::Kind::Float:
            break;
    }

    return number (spec.start) + " .. " + number (spec.end);
}

bool parseNumber (const juce::String& text, float& out)
{
    const auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return false;

    const double v = t.getDoubleValue();

    if (! std::isfinite (v))
        return false;

    out = (float) v;
    return true;
}
} // namespace

std::string setParameterFromText (juce::AudioProcessorValueTreeState& state, const std::string& id, const std::string& value)
{
    const auto* spec = findParameterSpec (juce::String (id));
    auto* parameter = state.getParameter (id);

    if (spec == nullptr || parameter == nullptr)
        return "unknown parameter '" + id + "' (see --list-params)";

    const auto text = juce::String (value).trim();
    float real = 0.0f;
    bool understood = false;

    switch (spec->kind)
    {
        case ParameterSpec::Kind::Bool:
        {
            const auto t = text.toLowerCase();
            understood = t == "on" || t == "off" || t == "true" || t == "false" || t == "1" || t == "0";
            real = t == "on" || t == "true" || t == "1" ? 1.0f : 0.0f;
            break;
        }
        case ParameterSpec::Kind::Choice:
        {
            for (int i = 0; i < spec->choices.size && ! understood; ++i)
                if (text.equalsIgnoreCase (spec->choices.items[i]))
                    real = (float) i, understood = true;

            if (! understood && text.containsOnly ("0123456789") && text.isNotEmpty())
            {
                real = (float) text.getIntValue();
                understood = real < (float) spec->choices.size;
            }

            break;
        }
        case ParameterSpec::Kind::Float:
            understood = parseNumber (text, real) && real >= spec->start && real <= spec->end;
            break;
    }

    if (! understood)
        return "value '" + value + "' for '" + id + "' is not " + legalValues (*spec).toStdString();

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (real)));
    return {};
}

std::string listParameters (juce::AudioProcessorValueTreeState& state)
{
    juce::String out;

    for (const auto& spec : parameterTable())
    {
        if (state.getParameter (spec.id) == nullptr)
            continue;

        juce::String defaultText;

        if (spec.kind == ParameterSpec::Kind::Choice)
            defaultText = juce::String (spec.choices.items[(int) spec.defaultValue]);
        else if (spec.kind == ParameterSpec::Kind::Bool)
            defaultText = spec.defaultValue > 0.5f ? "on" : "off";
        else
            defaultText = number (spec.defaultValue);

        out << spec.id << "\t" << spec.name << "\t" << legalValues (spec) << "\tdefault " << defaultText << "\n";
    }

    return out.toStdString();
}

} // namespace voxtram::render
