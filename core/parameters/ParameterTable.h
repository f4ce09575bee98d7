#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace voxtram
{

// One row per host parameter. IDs and hints are frozen: hosts and saved
// projects address parameters by them, so a row is never renamed or renumbered.
struct ChoiceList
{
    const char* const* items = nullptr;
    int size = 0;
};

struct ParameterSpec
{
    enum class Kind
    {
        Float,
        Bool,
        Choice
    };

    const char* id;
    int hint;
    const char* name;
    Kind kind;
    float start, end, interval, skew; // interval 0 = continuous; choices and bools span their indices
    float defaultValue;               // real value: units for floats, index for choices, 0/1 for bools
    ChoiceList choices;
    const char* unit = ""; // of a float's real value: "dB", "ms", "s", "Hz"; "" for 0..1 amounts
};

constexpr int numParameters = 87;

// The parameter set in creation order, which is the order hosts index them in.
const std::array<ParameterSpec, numParameters>& parameterTable();

// The row of a parameter ID, or nullptr for an ID the table does not have.
const ParameterSpec* findParameterSpec (const juce::String& id);

// Anti-feedback notch centre for a choice index of the notch lists, in Hz.
// 0 for "Off" and negative indices; indices past the list give the top entry.
float notchFrequencyForChoice (int index);

// Order in which a reset touches the parameters: everything up to the
// anti-feedback switch, then notches, speaker and output, then the knob
// switches, then what came after the first 86.
const std::array<int, numParameters>& resetOrder();

} // namespace voxtram
