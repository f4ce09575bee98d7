#pragma once

#include "core/strip/StripParameters.h"

#include <string>

namespace voxtram::render
{

// Sets the parameter `id` of the strip from text: a number in the
// parameter's own units, a choice by index or by its text (any case), a
// switch as on/off (also true/false, 1/0). Returns an empty string when
// done, else a one-line reason that names the parameter and its legal values.
std::string setParameterFromText (StripParameters& parameters, const std::string& id, const std::string& value);

// Every parameter, a line each: ID, name, range or choices, default.
std::string listParameters (StripParameters& parameters);

} // namespace voxtram::render
