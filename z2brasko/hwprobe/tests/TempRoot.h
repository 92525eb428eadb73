// A throw-away hardware root for the library tests: files written below a
// fresh scratch directory, Z2_HWROOT pointing at it while it lives.
#pragma once

#include "scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

class TempRoot {
  public:
    TempRoot() { setenv("Z2_HWROOT", dir_.c_str(), 1); }
    ~TempRoot() { unsetenv("Z2_HWROOT"); }
    const std::string& dir() const { return dir_; }
    // Writes ROOT + path, making its directories.
    void write(const std::string& path, const std::string& bytes) const {
        std::string full = dir_ + path;
        for (size_t at = full.find('/', dir_.size() + 1); at != std::string::npos;
             at = full.find('/', at + 1))
            mkdir(full.substr(0, at).c_str(), 0755);
        std::ofstream(full, std::ios::binary) << bytes;
    }

  private:
    zarntest::ScratchDir scratch_{"hwroot"};
    std::string dir_ = scratch_.path();
};
