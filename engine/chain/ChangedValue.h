#pragma once

#include <limits>

namespace voxtram
{

// A setting handed on only when it changes: JUCE's filters and dynamics
// design their coefficients on every call of a setter, even to the value
// they already have.
struct ChangedValue
{
    float last = std::numeric_limits<float>::quiet_NaN();

    template <typename Setter>
    void set (float value, Setter&& setter)
    {
        if (! (value == last))
        {
            last = value;
            setter (value);
        }
    }

    void forget() noexcept { last = std::numeric_limits<float>::quiet_NaN(); }
};

} // namespace voxtram
