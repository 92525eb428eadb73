// The options file: version 100, the flags and the network timeout, three
// 32-bit little-endian words.
#include "general_settings.h"

#include "local_side.h"

#include <cstdio>
#include <sys/stat.h>
#include <utility>

namespace {

// Turns the options record into its 12 bytes and back. Loading and saving look up the path
// themselves and hand it to the functions that take one; a load that finds no file writes the
// defaults first and then reads them back, so both cases pass the same checks. Failures come back
// as false with a message for the caller to show.
void PutWord(std::string& out, std::uint32_t v) {
    // Lowest byte first on any host: 100 goes out as the hex bytes 64 00 00 00.
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xff);
}

std::uint32_t GetWord(const unsigned char* p) {
    // Widened to unsigned before the shift: as a plain int, a top byte of 0x80 or more would reach
    // the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

} // namespace

bool ReadOptions(const std::string& path, Options& options, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, "could not read options file " + path);
    unsigned char b[12];
    std::size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    // Checked before the length, so a foreign file of 4 to 11 bytes counts as a version mismatch;
    // options stays untouched until both checks pass.
    if (n >= 4 && std::int32_t(GetWord(b)) != kOptionsVersion)
        return Fail(error, "version mismatch of options file");
    if (n < sizeof b) return Fail(error, "could not read options file " + path);
    options.flags = GetWord(b + 4);
    options.networkTimeout = std::int32_t(GetWord(b + 8));
    return true;
}

bool WriteOptions(const std::string& path, const Options& options, std::string& error) {
    std::string data;
    PutWord(data, std::uint32_t(kOptionsVersion));
    PutWord(data, options.flags);
    PutWord(data, std::uint32_t(options.networkTimeout));
    if (!ReplaceFile(path, data, 0600)) return Fail(error, "could not create options file " + path);
    return true;
}

bool WriteDefaultOptions(const std::string& path, Options& options, std::string& error) {
    options = Options{};
    return WriteOptions(path, options, error);
}

bool LoadOptions(Options& options, std::string& error) {
    auto path = OptionsPath();
    if (!path) return Fail(error, "error getting config file");
    struct stat st;
    if (stat(path->c_str(), &st) != 0 && !WriteDefaultOptions(*path, options, error)) return false;
    return ReadOptions(*path, options, error);
}

bool SaveOptions(const Options& options, std::string& error) {
    auto path = OptionsPath();
    if (!path) return Fail(error, "error getting config file");
    return WriteOptions(*path, options, error);
}
