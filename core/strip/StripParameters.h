#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace voxtram
{

// One parameter as the strip uses it: its range, its normalised default and
// a change that tells whoever follows it, as a host's parameter does.
class StripParameter
{
public:
    virtual ~StripParameter() = default;

    virtual const juce::NormalisableRange<float>& getNormalisableRange() const noexcept = 0;

    // Real value -> 0..1 and back, snapped to the legal values on the way.
    virtual float convertTo0to1 (float realValue) const noexcept = 0;
    virtual float convertFrom0to1 (float normalisedValue) const noexcept = 0;

    virtual float getDefaultValue() const noexcept = 0; // normalised
    virtual void setValueNotifyingHost (float normalisedValue) = 0;
};

// The strip's parameters, whoever keeps them: the host's (the plug-in) or a
// set of the strip's own (a tool without a host). Both keep the same values,
// change notifications and saved tree for the same calls.
class StripParameters
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void parameterChanged (const juce::String& parameterID, float newValue) = 0;
    };

    virtual ~StripParameters() = default;

    virtual StripParameter* getParameter (juce::StringRef parameterID) noexcept = 0;

    // The real value the audio thread reads, or nullptr for an unknown ID.
    virtual std::atomic<float>* getRawParameterValue (juce::StringRef parameterID) noexcept = 0;

    // The parameters' tree as saved, and a saved tree given back.
    virtual juce::ValueTree copyState() = 0;
    virtual void replaceState (const juce::ValueTree& newState) = 0;

    virtual void addParameterListener (juce::StringRef parameterID, Listener* listener) = 0;
    virtual void removeParameterListener (juce::StringRef parameterID, Listener* listener) = 0;
};

} // namespace voxtram
