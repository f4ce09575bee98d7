/*
 * Gives the strip access to a JUCE parameter state by id. Parameters come from a map filled in the
 * constructor, while raw values come straight from the state. Listeners are kept in a list here;
 * the state knows only this object, and parameterChanged() passes each change on to the entries
 * with the same id.
 */
#include "core/host/HostParameters.h"

#include "core/parameters/ParameterTable.h"

#include <algorithm>

namespace voxtram
{
HostParameters::HostParameters (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (const auto& spec : parameterTable())
        if (auto* p = state.getParameter (spec.id))
            parameters.emplace (spec.id, *p);
}

HostParameters::~HostParameters()
{
    // The state must not keep a pointer to this object once it is gone. An id listed several times
    // is removed repeatedly, which does no harm.
    for (const auto& [id, listener] : listeners)
        state.removeParameterListener (id, this);
}

StripParameter* HostParameters::getParameter (juce::StringRef parameterID) noexcept
{
    const auto it = parameters.find (juce::String (parameterID));
    return it != parameters.end() ? &it->second : nullptr;
}

std::atomic<float>* HostParameters::getRawParameterValue (juce::StringRef parameterID) noexcept
{
    return state.getRawParameterValue (parameterID);
}

void HostParameters::addParameterListener (juce::StringRef parameterID, StripParameters::Listener* listener)
{
    listeners.emplace_back (juce::String (parameterID), listener);
    state.addParameterListener (parameterID, this);
}

void HostParameters::removeParameterListener (juce::StringRef parameterID, StripParameters::Listener* listener)
{
    const auto entry = std::make_pair (juce::String (parameterID), listener);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), entry), listeners.end());

    // This object stays registered while another listener still uses the id: with two on "gate",
    // removing one must not silence the other.
    if (std::none_of (listeners.begin(), listeners.end(),
                      [&] (const auto& e)
                      {
        return e.first == entry.first;
        }))
        state.removeParameterListener (parameterID, this);
}

void HostParameters::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (const auto& [id, listener] : listeners)
        if (id == parameterID)
            listener->parameterChanged (parameterID, newValue);
}

} // namespace voxtram
