#pragma once

#include "core/parameters/EngineParameterRows.h"
#include "core/strip/StripParameters.h"

#include <vector>

namespace voxtram
{

// Reads the engine's parameters from their atomics once per block, without
// locks or allocation. Switches count as on above 0.5; choices are rounded
// and limited to their index range. A value that is not a number (a host
// may send one) reads as the parameter's default.
class EngineParameterReader
{
public:
    explicit EngineParameterReader (StripParameters& parameters);

    void read (EngineParameters& params) const noexcept;

private:
    struct Source
    {
        std::atomic<float>* value;
        float fallback;

        float load() const noexcept;
    };

    struct FloatField
    {
        Source source;
        float EngineParameters::*field;
    };
    struct SwitchField
    {
        Source source;
        bool EngineParameters::*field;
    };
    struct ChoiceField
    {
        Source source;
        int* (*field) (EngineParameters&);
        int maximum;
    };

    static Source source (StripParameters& parameters, const char* id);

    std::vector<FloatField> floats;
    std::vector<SwitchField> switches;
    std::vector<ChoiceField> choices;
};

} // namespace voxtram
