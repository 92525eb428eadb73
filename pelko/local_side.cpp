// The settings directory ~/.pelko, its file paths, and the atomic file
// replacement that every settings file is written with.
#include "local_side.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPathMax = 4095;

std::optional<std::string> SettingsFile(const char* name) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    std::string dir = std::string(home) + "/.pelko";
    std::string path = dir + "/" + name;
    if (path.size() >= kPathMax) return std::nullopt;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::string> SitelistPath() {
    return SettingsFile("sitelist");
}

std::optional<std::string> OptionsPath() {
    return SettingsFile("options");
}

bool ReplaceFile(const std::string& path, const std::string& data, unsigned mode) {
    std::string tmp = path + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = fchmod(fd, mode) == 0;
    const char* p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        p += w;
        left -= std::size_t(w);
    }
    ok = ok && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(err));
    }
    return ok;
}
