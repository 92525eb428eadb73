// Runs the test program once more in its own process, with the same
// arguments, after the caller changed the environment (a preloaded
// simulator, say). Returns only when the exec fails.
#pragma once

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarntest {

inline void execSelf() {
    std::ifstream cmd("/proc/self/cmdline");
    std::vector<std::string> args;
    for (std::string a; std::getline(cmd, a, '\0');)
        args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
}

} // namespace zarntest
