// Writes the finished configuration file: a regular file (or a new one) is
// replaced through a temporary file beside it and a rename, so a failed run
// never leaves a half-written configuration behind; device nodes, FIFOs,
// sockets and hard-linked files are truncated and written in place.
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
