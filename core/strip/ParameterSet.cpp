#include "core/strip/ParameterSet.h"

#include <algorithm>

namespace voxtram
{
namespace
{
const juce::Identifier stateType { "PARAMS" };
const juce::Identifier entryType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// A choice spans its item indices; every value rounds to one.
juce::NormalisableRange<float> choiceRange (int numItems)
{
    juce::NormalisableRange<float> range { 0.0f, (float) numItems - 1.0f,
                                           [] (float, float end, float v)
                                           {
        return juce::jlimit (0.0f, end, v * end);
                                          },
                                           [] (float, float end, float v)
                                           {
        return juce::jlimit (0.0f, 1.0f, v / end);
    },
        [] (float start, float end, float v)
    {
        return (float) juce::roundToInt (juce::jlimit (start, end, v));
        }
    };
    range.interval = 1.0f;
    return range;
}

juce::NormalisableRange<float> rangeOf (const ParameterSpec& spec)
{
    switch (spec.kind)
    {
        case ParameterSpec::Kind::Float:
            return { spec.start, spec.end, spec.interval, spec.skew };
        case ParameterSpec::Kind::Bool:
            return { 0.0f, 1.0f, 1.0f };
        case ParameterSpec::Kind::Choice:
            break;
    }

    return choiceRange (spec.choices.size);
}
} // namespace

// One parameter: its stored value (a switch keeps the 0..1 it was given, a
// number or choice its real value snapped), and the real value the strip
// reads, which moves, and is heard, only when the value read back does.
class ParameterSet::Parameter : public StripParameter
{
public:
    explicit Parameter (const ParameterSpec& s)
        : spec (s),
          range (rangeOf (s)),
          isSwitch (s.kind == ParameterSpec::Kind::Bool),
          stored (isSwitch ? (s.defaultValue > 0.5f ? 1.0f : 0.0f) : s.defaultValue),
          normalisedDefault (isSwitch ? stored.load() : convertTo0to1 (s.defaultValue)),
          // As the host's parameters do, the value read starts unsnapped.
          real (range.convertFrom0to1 (normalisedDefault))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const noexcept override { return range; }

    float convertTo0to1 (float v) const noexcept override { return range.convertTo0to1 (range.snapToLegalValue (v)); }

    float convertFrom0to1 (float v) const noexcept override
    {
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v)));
    }

    float getDefaultValue() const noexcept override { return normalisedDefault; }

    void setValueNotifyingHost (float normalised) override
    {
        stored = isSwitch ? normalised : convertFrom0to1 (normalised);
        const float newValue = convertFrom0to1 (isSwitch ? stored.load() : convertTo0to1 (stored));

        if (real == newValue && ! listenersNeedCalling)
            return;

        real = newValue;

        for (auto* l : listeners)
            l->parameterChanged (spec.id, real);

        listenersNeedCalling = false;
        needsUpdate = true;
    }

    // A real value from a saved tree: applied only if it differs from the
    // value read now.
    void setReal (float v)
    {
        if (v != real)
            setValueNotifyingHost (convertTo0to1 (v));
    }

    float defaultReal() const noexcept { return convertFrom0to1 (normalisedDefault); }

    void flushTo (const juce::Identifier& key)
    {
        if (! needsUpdate.exchange (false))
            return;

        if (const auto* saved = tree.getPropertyPointer (key); saved == nullptr || (float) *saved != real)
            tree.setProperty (key, real.load(), nullptr);
    }

    const ParameterSpec& spec;
    const juce::NormalisableRange<float> range;
    const bool isSwitch;
    std::atomic<float> stored;
    const float normalisedDefault;
    std::atomic<float> real;
    std::atomic<bool> needsUpdate { true }, listenersNeedCalling { true };
    std::vector<Listener*> listeners; // set up before processing, not during
    juce::ValueTree tree;
};

ParameterSet::ParameterSet()
{
    for (const auto& spec : parameterTable())
    {
        parameters.push_back (std::make_unique<Parameter> (spec));
        byId[spec.id] = parameters.back().get();
    }

    replaceState (juce::ValueTree (stateType));
}

ParameterSet::~ParameterSet() = default;

ParameterSet::Parameter* ParameterSet::find (const juce::String& parameterID) const noexcept
{
    const auto it = byId.find (parameterID);
    return it != byId.end() ? it->second : nullptr;
}

StripParameter* ParameterSet::getParameter (juce::StringRef parameterID) noexcept
{
    return find (juce::String (parameterID));
}

std::atomic<float>* ParameterSet::getRawParameterValue (juce::StringRef parameterID) noexcept
{
    auto* p = find (juce::String (parameterID));
    return p != nullptr ? &p->real : nullptr;
}

juce::ValueTree ParameterSet::copyState()
{
    flushToTree();
    return state.createCopy();
}

void ParameterSet::connectTo (const juce::ValueTree& child)
{
    if (auto* p = find (child.getProperty (idProperty).toString()))
    {
        p->tree = child;
        p->setReal (child.getProperty (valueProperty, p->defaultReal()));
    }
}

// The tree given is kept as it is: every child naming a parameter sets it,
// in the tree's order; a parameter the tree leaves out gets an entry of its
// own (in ID order) and goes back to its default.
void ParameterSet::replaceState (const juce::ValueTree& newState)
{
    state = newState;

    for (auto& p : parameters)
        p->tree = {};

    for (const auto& child : state)
        connectTo (child);

    for (const auto& [id, p] : byId)
    {
        if (p->tree.isValid())
            continue;

        juce::ValueTree entry (entryType);
        entry.setProperty (idProperty, id, nullptr);
        state.appendChild (entry, nullptr);
        connectTo (entry);
    }

    flushToTree();
}

void ParameterSet::flushToTree()
{
    for (const auto& [id, p] : byId)
        p->flushTo (valueProperty);
}

void ParameterSet::addParameterListener (juce::StringRef parameterID, Listener* listener)
{
    if (auto* p = find (juce::String (parameterID)))
        if (std::find (p->listeners.begin(), p->listeners.end(), listener) == p->listeners.end())
            p->listeners.push_back (listener);
}

void ParameterSet::removeParameterListener (juce::StringRef parameterID, Listener* listener)
{
    if (auto* p = find (juce::String (parameterID)))
        p->listeners.erase (std::remove (p->listeners.begin(), p->listeners.end(), listener), p->listeners.end());
}

} // namespace voxtram
