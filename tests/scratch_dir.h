// A test's own temporary directory: made with mkdtemp under $TMPDIR (or
// /tmp), removed with everything in it when the test ends (by the process
// that made it, not by a child that forks and exits).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace zarntest {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "zarn-test") {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl);
        path_ = tmpl;
        owner_ = ::getpid();
    }
    ~ScratchDir() {
        if (::getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    pid_t owner_ = 0;
};

} // namespace zarntest
