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

} // namespace voxtram::render
