// The parameter table as the host sees it: one JUCE parameter per row.

#include "core/host/ParameterLayout.h"

namespace voxtram
{
namespace
{
using Kind = ParameterSpec::Kind;

// Picks the JUCE parameter class by the row's kind. Start, end, interval and skew count here only
// for Float; the other two set their own range, a Choice from its number of items.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& p)
{
    const juce::ParameterID pid { p.id, p.hint };

    switch (p.kind)
    {
        case Kind::Float:
            return std::make_unique<juce::AudioParameterFloat> (
                pid, p.name, juce::NormalisableRange<float> (p.start, p.end, p.interval, p.skew), p.defaultValue);
        case Kind::Bool:
            return std::make_unique<juce::AudioParameterBool> (pid, p.name, p.defaultValue > 0.5f);

        case Kind::Choice:
        {
            juce::StringArray items;
            for (int i = 0; i < p.choices.size; ++i)
                items.add (p.choices.items[i]);

            // The default is an index stored as a float: 2.0 becomes 2, the third item.
            return std::make_unique<juce::AudioParameterChoice> (pid, p.name, items, (int) p.defaultValue);
        }
    }

    // Reached only if kind holds none of the three values above.
    return {};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : parameterTable())
        layout.add (makeParameter (p));

    return layout;
}

} // namespace voxtram
