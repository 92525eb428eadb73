// Runs the outside mode-line program (Vorlin or Tessgard) directly, without a
// shell: its arguments come from probe values.
#pragma once

#include <string>
#include <vector>

namespace kelmo {

// Starts `program` with exactly `args`, waits for it and returns all of its
// standard output.  Its standard error passes through; its exit status is
// not looked at.  A program that cannot be started yields "".
std::string runModeLineProgram(const std::string& program, const std::vector<std::string>& args);

} // namespace kelmo
