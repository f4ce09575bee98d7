#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace voxtram::render
{

// voxtram-render with the given arguments (without the program's name):
// messages to `out` (summary, lists) and `err` (progress, warnings, the
// one-line error); returns the exit code.
int runRenderer (const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Called as a run passes each of its steps: "staged" (every output reserved
// beside its target, nothing rendered yet), "rendered" (the audio complete
// beside its target), "written" (every output complete there), "placing"
// (after each output put in place) and "committed" (all in place, before the
// summary). For tests; none by default.
using StageHook = void (*) (const char* step);
void setStageHook (StageHook hook);

} // namespace voxtram::render
