// A throw-away hardware root for the library tests: files written below a
// fresh mkdtemp directory, Z2_HWROOT pointing at it while it lives.
#pragma once

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TempRoot {
  public:
    TempRoot() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hwroot-XXXXXX";
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("Z2_HWROOT", dir_.c_str(), 1);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    ~TempRoot() {
        unsetenv("Z2_HWROOT");
        if (!dir_.empty())
            nftw(
                dir_.c_str(),
                [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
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
    std::string dir_;
};
