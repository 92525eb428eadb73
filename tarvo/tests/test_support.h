// Shared helpers of the tarvo tests: a private HOME and a log reset.
#pragma once
#include "diag_log.h"
#include "prefs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tarvo_test {

// A fresh HOME for one test, removed afterwards.
struct TempHome {
    std::string dir;
    TempHome() {
        char tmpl[] = "/tmp/tarvo-test.XXXXXX";
        dir = ::mkdtemp(tmpl);
        ::setenv("HOME", dir.c_str(), 1);
    }
    ~TempHome() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Default preferences at the given diagnostics level, an empty log.
inline void fresh_state(int level = tarvo::DIAG_NORMAL) {
    tarvo::initialize_prefs();
    tarvo::read_prefs_from_file();
    tarvo::pref(tarvo::PREF_Diagnostics).value = level;
    tarvo::clear_log_text();
}

} // namespace tarvo_test
