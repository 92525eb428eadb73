// Runs the engine's test driver in a scratch directory and collects what it
// printed, its exit status and the files it left.
#pragma once

#include "scratch_dir.h"

#include <cstdint>
#include <string>
#include <vector>

struct DriverResult {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
    bool has(const std::string& text) const {
        return out.find(text) != std::string::npos || err.find(text) != std::string::npos;
    }
    int count(const std::string& text) const;
};

class Scratch {
  public:
    const std::string& dir() const { return dir_.path(); }
    std::string path(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Runs the driver with these commands; a signal may be sent after
    // signal_after_ms milliseconds.
    // file_size_limit, when not 0, bounds every file the driver writes.
    DriverResult run(const std::vector<std::string>& args, int signal = 0, int signal_after_ms = 0,
                     long file_size_limit = 0) const;

    // NAME=VALUE settings added to the driver's environment.
    std::vector<std::string> env;

  private:
    zarntest::ScratchDir dir_{"kavrel-test"};
};

// Test pictures: deterministic bytes for a frame of the given size.
std::vector<uint8_t> pattern_bytes(std::size_t count, int seed);
std::vector<uint8_t> ppm_file(int w, int h, const std::vector<uint8_t>& rgb);
