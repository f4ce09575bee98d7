/*
 * Presents JUCE's parameter tree through the StripParameters interface, so the strip can read, set
 * and follow parameters without depending on the tree's type. State copies and replacements go
 * straight to the tree. Single parameters are reached through small wrappers that forward to
 * JUCE's own objects, and changes from the tree come in at one private callback.
 */
#pragma once

#include "core/strip/StripParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <utility>
#include <vector>

namespace voxtram
{

// The host's parameters (JUCE's tree of them, on the processor) as the strip
// uses its parameters.
class HostParameters
    : public StripParameters
    , private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit HostParameters (juce::AudioProcessorValueTreeState& state);
    ~HostParameters() override;

    StripParameter* getParameter (juce::StringRef parameterID) noexcept override;
    std::atomic<float>* getRawParameterValue (juce::StringRef parameterID) noexcept override;
    juce::ValueTree copyState() override { return state.copyState(); }
    void replaceState (const juce::ValueTree& newState) override { state.replaceState (newState); }
    void addParameterListener (juce::StringRef parameterID, StripParameters::Listener* listener) override;
    void removeParameterListener (juce::StringRef parameterID, StripParameters::Listener* listener) override;

private:
    // Holds no value of its own: every call goes to the wrapped JUCE parameter, which must outlive
    // this object.
    struct Parameter : StripParameter
    {
        explicit Parameter (juce::RangedAudioParameter& p) : parameter (p) { }

        const juce::NormalisableRange<float>& getNormalisableRange() const noexcept override
        {
            return parameter.getNormalisableRange();
        }
        float convertTo0to1 (float v) const noexcept override { return parameter.convertTo0to1 (v); }
        float convertFrom0to1 (float v) const noexcept override { return parameter.convertFrom0to1 (v); }
        float getDefaultValue() const noexcept override { return parameter.getDefaultValue(); }
        // Takes the normalised 0..1 value; a real value such as -3 dB goes through convertTo0to1
        // first.
        void setValueNotifyingHost (float v) override { parameter.setValueNotifyingHost (v); }

        juce::RangedAudioParameter& parameter;
    };

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& state;
    // Adding to a map leaves its other elements where they are, so a pointer to a Parameter
    // survives later insertions.
    std::map<juce::String, Parameter> parameters;
    std::vector<std::pair<juce::String, StripParameters::Listener*>> listeners; // set up before processing, not during
};

} // namespace voxtram
