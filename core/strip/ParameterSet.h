#pragma once

#include "core/parameters/ParameterTable.h"
#include "core/strip/StripParameters.h"

#include <map>
#include <memory>
#include <vector>

namespace voxtram
{

// The parameter table kept without a host: what a tool that runs the strip
// alone uses in place of the plug-in's host parameters. For the same calls it
// holds the same values, notifies the same changes and saves the same tree,
// number for number, as the plug-in's parameters do (a test holds the two
// together): values are snapped to their legal steps, a listener hears a
// change only when the value read back moves, and a saved tree keeps the
// text it was given for a value that has not moved since. The values the
// audio thread reads are atomics; the tree is kept by one thread at a time.
class ParameterSet : public StripParameters
{
public:
    ParameterSet();
    ~ParameterSet() override;

    StripParameter* getParameter (juce::StringRef parameterID) noexcept override;
    std::atomic<float>* getRawParameterValue (juce::StringRef parameterID) noexcept override;
    juce::ValueTree copyState() override;
    void replaceState (const juce::ValueTree& newState) override;
    void addParameterListener (juce::StringRef parameterID, Listener* listener) override;
    void removeParameterListener (juce::StringRef parameterID, Listener* listener) override;

private:
    class Parameter;

    Parameter* find (const juce::String& parameterID) const noexcept;
    void connectTo (const juce::ValueTree& child);
    void flushToTree();

    std::vector<std::unique_ptr<Parameter>> parameters; // table order
    std::map<juce::String, Parameter*> byId;            // ID order, as the saved tree lists new entries
    juce::ValueTree state;
};

} // namespace voxtram
