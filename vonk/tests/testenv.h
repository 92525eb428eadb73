// A private home directory under the build tree for tests that use files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vonktest {

inline std::string fresh_home(const std::string& name) {
    std::string dir =
        std::string(ZARN_BINARY_DIR) + "/vonk-test-home/" + name + "-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("DOTDIR");
    return dir;
}

} // namespace vonktest
