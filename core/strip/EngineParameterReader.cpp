/*
 * Ties each table row to its parameter's atomic and default once, in the constructor, so the
 * lookups by id are done before blocks run. Each read then walks the three lists and writes
 * freshly loaded values into the engine's parameters.
 */
#include "core/strip/EngineParameterReader.h"

#include <cmath>

namespace voxtram
{
EngineParameterReader::Source EngineParameterReader::source (StripParameters& parameters, const char* id)
{
    auto* value = parameters.getRawParameterValue (id);
    auto* parameter = parameters.getParameter (id);
    jassert (value != nullptr && parameter != nullptr);
    // getDefaultValue gives a 0..1 position, so it is converted to the parameter's own range.
    return { value, parameter->convertFrom0to1 (parameter->getDefaultValue()) };
}

float EngineParameterReader::Source::load() const noexcept
{
    const float v = value->load();
    return std::isfinite (v) ? v : fallback;
}

EngineParameterReader::EngineParameterReader (StripParameters& parameters)
{
    for (const auto& row : engineFloatRows())
        floats.push_back ({ source (parameters, row.id), row.field });

    for (const auto& row : engineSwitchRows())
        switches.push_back ({ source (parameters, row.id), row.field });

    for (const auto& row : engineChoiceRows())
        choices.push_back ({ source (parameters, row.id), row.field, row.maximum });
}

void EngineParameterReader::read (EngineParameters& params) const noexcept
{
    for (const auto& f : floats)
        params.*(f.field) = f.source.load();

    for (const auto& s : switches)
        params.*(s.field) = s.source.load() > 0.5f;

    // With a maximum of 2, a value of 2.6 rounds to 3 and is limited to 2.
    for (const auto& c : choices)
        *c.field (params) = juce::jlimit (0, c.maximum, juce::roundToInt (c.source.load()));
}

} // namespace voxtram
