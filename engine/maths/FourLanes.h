#pragma once

#include "engine/maths/Lanes.h"

namespace voxtram
{

// Four floats worked on together, with the comparisons a per-sample detector
// needs.
using FourLanes = Lanes<4>;

} // namespace voxtram
