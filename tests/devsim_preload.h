// The simulated capture card preloaded the one way that survives any
// checkout path (tests/devsim.sh does the same for the shell tests): the
// dynamic loader splits LD_PRELOAD at blanks and colons, so LD_PRELOAD names
// the library's file alone and LD_LIBRARY_PATH gets its directory, where the
// loader looks such a name up.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarntest {

// NAME=VALUE settings that preload the library LIB in a child started with
// them added to this process's environment.  Throws when the loader could
// not take LIB's directory (a ':' or ';' in it, where LD_LIBRARY_PATH splits).
inline std::vector<std::string> devsimPreloadEnv(const std::string& lib) {
    const std::size_t slash = lib.rfind('/');
    if (slash == std::string::npos || slash == 0) throw std::invalid_argument("devsim: " + lib);
    const std::string dir = lib.substr(0, slash);
    if (dir.find_first_of(":;") != std::string::npos)
        throw std::invalid_argument("devsim: the loader cannot take the directory " + dir);
    const char* old = std::getenv("LD_LIBRARY_PATH");
    std::string path = dir + (old && *old ? ":" + std::string(old) : "");
    return {"LD_PRELOAD=" + lib.substr(slash + 1), "LD_LIBRARY_PATH=" + path};
}

// The same settings in this process's own environment, for a test program
// that runs itself again with the simulator (execSelf).
inline void devsimPreload(const std::string& lib) {
    for (const std::string& entry : devsimPreloadEnv(lib)) {
        const std::size_t eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
}

} // namespace zarntest
