// The options file: version 100, the flags and the network timeout, three
// 32-bit little-endian words.
#include "general_settings.h"

#include "local_side.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

void PutWord(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

std::uint32_t GetWord(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::string PathOrExit() {
    auto path = OptionsPath();
    if (!path) {
        std::fputs("error getting config file\n", stderr);
        std::exit(1);
    }
    return *path;
}

} // namespace

void ReadOptions(const std::string& path, Options& options) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "could not read options file %s\n", path.c_str());
        std::exit(1);
    }
    unsigned char b[12];
    std::size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    if (n >= 4 && std::int32_t(GetWord(b)) != kOptionsVersion) {
        std::fputs("version mismatch of options file\n", stderr);
        std::exit(1);
    }
    if (n < sizeof b) {
        std::fprintf(stderr, "could not read options file %s\n", path.c_str());
        std::exit(1);
    }
    options.flags = GetWord(b + 4);
    options.networkTimeout = std::int32_t(GetWord(b + 8));
}

void WriteOptions(const std::string& path, const Options& options) {
    std::string data;
    PutWord(data, std::uint32_t(kOptionsVersion));
    PutWord(data, options.flags);
    PutWord(data, std::uint32_t(options.networkTimeout));
    if (!ReplaceFile(path, data, 0600)) {
        std::fprintf(stderr, "could not create options file %s\n", path.c_str());
        std::exit(1);
    }
}

void WriteDefaultOptions(const std::string& path, Options& options) {
    options = Options{};
    WriteOptions(path, options);
}

void LoadOptions(Options& options) {
    std::string path = PathOrExit();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) WriteDefaultOptions(path, options);
    ReadOptions(path, options);
}

void SaveOptions(const Options& options) {
    WriteOptions(PathOrExit(), options);
}
