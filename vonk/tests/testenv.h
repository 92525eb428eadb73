// A private home directory for tests that use files: the test's own mkdtemp
// directory, removed when the test program ends.
#pragma once

#include "scratch_dir.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vonktest {

inline std::string fresh_home(const std::string& name) {
    static std::vector<std::unique_ptr<zarntest::ScratchDir>> homes;
    homes.push_back(std::make_unique<zarntest::ScratchDir>("vonk-" + name));
    const std::string& dir = homes.back()->path();
    setenv("HOME", dir.c_str(), 1);
    unsetenv("DOTDIR");
    return dir;
}

} // namespace vonktest
