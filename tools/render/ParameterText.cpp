/*
 * Reads text into strip parameter values and lists what can be set. A value is parsed by its
 * spec's kind (switch, choice or float), checked against the spec's limits, snapped, and sent on
 * in the 0..1 form. A refused value leaves the parameter as it was, and the reason words the legal
 * values just as the listing does. No state is kept between calls.
 */
#include "ParameterText.h"

#include "core/parameters/ParameterTable.h"

#include <algorithm>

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

    const juce::String unit (spec.unit);

    // Without a unit the range is given in percent too, since parseWithUnit converts "%" for such
    // a parameter: "0 .. 1 (or 0% .. 100%)".
    if (unit.isEmpty())
        return number (spec.start) + " .. " + number (spec.end) + " (or " + number (spec.start * 100.0f) + "% .. "
               + number (spec.end * 100.0f) + "%)";

    return number (spec.start) + " .. " + number (spec.end) + " " + unit;
}

bool parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();

    // The character set keeps out words such as "inf" and "nan"; empty text needs its own test, as
    // containsOnly accepts it.
    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return false;

    out = t.getDoubleValue();
    return std::isfinite (out);
}

// A value in the parameter's own unit, or in a related one it is converted
// from: "20ms", "-6dB", "2kHz", "0.5 s", "50%" (for the 0..1 amounts). A
// number alone is in the parameter's unit.
bool parseWithUnit (const juce::String& text, const ParameterSpec& spec, float& out)
{
    const auto t = text.trim();
    int split = t.length();

    // Walks back from the end, so the exponent in "1e3" stays in the number while "20ms" splits
    // into "20" and "ms".
    while (split > 0 && (juce::CharacterFunctions::isLetter (t[split - 1]) || t[split - 1] == '%'))
        --split;

    const auto written = t.substring (split).toLowerCase();
    const auto unit = juce::String (spec.unit).toLowerCase();
    double v = 0.0;

    if (! parseNumber (t.substring (0, split), v))
        return false;

    struct Conversion
    {
        const char* from;
        const char* to;
        double factor;
    };

    static const Conversion conversions[] = {
        { "ms", "s", 0.001 }, { "s", "ms", 1000.0 }, { "khz", "hz", 1000.0 }, { "%", "", 0.01 }
    };

    // No unit, or the parameter's own, needs no factor. Any other pair must be in the table:
    // "20ms" for a parameter in s gives 20 * 0.001 = 0.02, for one in dB it is refused.
    if (written.isNotEmpty() && written != unit)
    {
        const auto* c = std::find_if (std::begin (conversions), std::end (conversions),
                                      [&] (const Conversion& k)
                                      {
            return written == k.from && unit == k.to;
        });

        if (c == std::end (conversions))
            return false;

        v *= c->factor;
    }

    out = (float) v;
    return true;
}
// Whether `text` names `choice` as a performer might write it: its case and
// spaces aside ("-6dB" for "-6 dB"), or the same number in a related unit
// ("1kHz" or "1000 Hz" for "1.0 kHz").
bool namesChoice (const juce::String& text, const juce::String& choice)
{
    const auto squeezed = [] (const juce::String& s)
    {
        return s.removeCharacters (" ").toLowerCase();
    };

    if (squeezed (text) == squeezed (choice))
        return true;

    const auto inHz = [&] (const juce::String& s, double& out)
    {
        const auto t = squeezed (s);
        // "khz" ends in "hz" as well, so it is tested first and decides both the letters cut and
        // the factor.
        const bool kilo = t.endsWith ("khz");

        if (! kilo && ! t.endsWith ("hz"))
            return false;

        if (! parseNumber (t.dropLastCharacters (kilo ? 3 : 2), out))
            return false;

        out *= kilo ? 1000.0 : 1.0;
        return true;
    };

    double a = 0.0, b = 0.0;
    // The tolerance is relative and absorbs rounding: near 1000 Hz, values less than 0.001 Hz
    // apart match.
    return inHz (text, a) && inHz (choice, b) && std::abs (a - b) < 1.0e-6 * std::max (1.0, std::abs (b));
}
} // namespace

std::string setParameterFromText (StripParameters& parameters, const std::string& id, const std::string& value)
{
    const auto* spec = findParameterSpec (juce::String (id));
    auto* parameter = parameters.getParameter (id);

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
            // Texts are tried before the index, so a choice whose own text is a number wins over
            // the index of that number.
            for (int i = 0; i < spec->choices.size && ! understood; ++i)
                if (namesChoice (text, spec->choices.items[i]))
                    real = (float) i, understood = true;

            if (! understood && text.containsOnly ("0123456789") && text.isNotEmpty())
            {
                real = (float) text.getIntValue();
                understood = real < (float) spec->choices.size;
            }

            break;
        }
        case ParameterSpec::Kind::Float:
            // The range is tested after the unit conversion and before snapping: "150%" of a 0..1
            // amount is 1.5 and is refused, not clamped to 1.
            understood = parseWithUnit (text, *spec, real) && real >= spec->start && real <= spec->end;
            break;
    }

    if (! understood)
        return "value '" + value + "' for '" + id + "' is not " + legalValues (*spec).toStdString();

    const auto& range = parameter->getNormalisableRange();
    // Snapping works in the parameter's real units, so it comes before the conversion to the 0..1
    // value the host call takes.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (real)));
    return {};
}

std::string listParameters (StripParameters& parameters)
{
    juce::String out;

    for (const auto& spec : parameterTable())
    {
        // A spec the strip has no parameter for is left out, as setParameterFromText would refuse
        // its ID.
        if (parameters.getParameter (spec.id) == nullptr)
            continue;

        juce::String defaultText;

        if (spec.kind == ParameterSpec::Kind::Choice)
            defaultText = juce::String (spec.choices.items[(int) spec.defaultValue]);
        else if (spec.kind == ParameterSpec::Kind::Bool)
            defaultText = spec.defaultValue > 0.5f ? "on" : "off";
        else
            defaultText = (number (spec.defaultValue) + " " + spec.unit).trim();

        out << spec.id << "\t" << spec.name << "\t" << legalValues (spec) << "\tdefault " << defaultText << "\n";
    }

    return out.toStdString();
}

} // namespace voxtram::render
