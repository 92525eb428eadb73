// Shared helpers of the tarvo tests: a private HOME, a log reset and the
// scripted server.
#pragma once
#include "diag_log.h"
#include "host_cache.h"
#include "prefs.h"
#include "scratch_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvo_test {

// A fresh HOME for one test, removed afterwards.
struct TempHome {
    zarntest::ScratchDir scratch{"tarvo-test"};
    std::string dir = scratch.path();
    TempHome() { ::setenv("HOME", dir.c_str(), 1); }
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
    tarvo::clear_cache();
}

// One run of tests/scripted-server.py with a script; bounded in time.
struct ScriptedServer {
    zarntest::ScratchDir scratch{"tarvo-ss"};
    std::string dir = scratch.path();
    pid_t pid = -1;
    int port = 0;
    explicit ScriptedServer(const std::string& script) {
        std::ofstream(dir + "/script") << script;
        std::string py = std::string(ZARN_TESTS_DIR) + "/scripted-server.py";
        std::string pf = dir + "/port", lf = dir + "/log", sf = dir + "/script";
        pid = ::fork();
        if (pid == 0) {
            ::execlp("python3", "python3", py.c_str(), "--port-file", pf.c_str(), "--log",
                     lf.c_str(), "--timeout", "10", sf.c_str(), (char*)nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 200 && port == 0; ++i) {
            std::ifstream in(pf);
            if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // Waits for the server to finish; true when it played the script.
    bool finished_ok() {
        int status = 0;
        for (int i = 0; i < 400; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    std::string log() {
        std::ifstream in(dir + "/log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    ~ScriptedServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string host() const { return "127.0.0.1 " + std::to_string(port); }
};

} // namespace tarvo_test
