// What the command line asks of tessick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessick {

struct Options {
    bool fix = false;
    bool quiet = false;
    bool forceContinue = false;
    std::optional<std::string> forceSource;
    uint64_t skipBlocks = 0;
    uint64_t failedMask = 0;
    std::string confFile;
};

} // namespace tessick
