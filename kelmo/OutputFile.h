// Writes the finished configuration file: a temporary file beside it, then a
// rename, so a failed run never leaves a half-written configuration behind.
#pragma once

#include <string>
#include <vector>

namespace kelmo {

struct WriteResult {
    int error = 0;       // system error number, 0 on success
    bool created = true; // false: the file could not be created at all
};

// Writes every piece in order; after each piece that holds "EndSection" one
// extra line end follows.
WriteResult writeOutputFile(const std::string& path,
                            const std::vector<std::vector<std::string>>& lists);

} // namespace kelmo
