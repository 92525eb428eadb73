// The whole contents of a file as bytes, for tests comparing what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
