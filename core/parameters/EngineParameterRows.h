#pragma once

#include "engine/chain/EngineField.h"
#include "engine/chain/EngineParameters.h"

#include <vector>

namespace voxtram
{

// Which host parameter feeds which field of the engine's parameters. Switches
// count as on above 0.5; choices are rounded and limited to 0..maximum.
struct EngineFloatRow
{
    const char* id;
    float EngineParameters::*field;
};

struct EngineSwitchRow
{
    const char* id;
    bool EngineParameters::*field;
};

struct EngineChoiceRow
{
    const char* id;
    int* (*field) (EngineParameters&);
    int maximum;
};

const std::vector<EngineFloatRow>& engineFloatRows();
const std::vector<EngineSwitchRow>& engineSwitchRows();
const std::vector<EngineChoiceRow>& engineChoiceRows();

// The ID of the host parameter that feeds a field, or nullptr for a field no
// host parameter feeds.
const char* engineParameterId (const EngineField& field);

// The engine's parameters with every host parameter at its default, as the
// plug-in reads them before anything is moved: for a tool that runs the
// engine without a host.
EngineParameters defaultEngineParameters();

} // namespace voxtram
