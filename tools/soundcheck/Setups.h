#pragma once

// The strip's set-ups the tables measure, by name.

#include "StripRun.h"

namespace voxtram::soundcheck
{
Setup defaults();
Setup bypassed();
Setup factory();
Setup heaviest(); // the renderer's heaviest set

// Every module switch and knob switch off, then `settings`: one stage as
// alone as the parameters allow.
Setup alone (const std::string& name, std::vector<Setting> settings);

// The rows of the aliasing and harmonics tables, in order.
std::vector<Setup> aliasingSetups();

} // namespace voxtram::soundcheck
