// Command line of the generator: the "m:f:h" option scan and the start-up
// decisions that follow from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelmo {

struct Options {
    std::optional<std::string> opt_f; // absent and empty are the same thing
    std::optional<std::string> opt_m;
    bool opt_h = false;
    std::vector<char> unknown; // letters reported as unknown, in order
};

// Scans `args` (without the program name) the way getopts("m:f:h") does.
Options parseOptions(std::vector<std::string> args);

extern const char* const usageText;
extern const char* const wrongOptionText;

} // namespace kelmo
