// The options record and its 12-byte file in the settings directory.
#pragma once

#include <cstdint>
#include <string>

enum OptionBits : std::uint32_t {
    kOptRTMode = 0x01,
    kOptShowMessages = 0x02,
    kOptLargeFont = 0x04,
    kOptHideLocalDot = 0x08,
    kOptHideRemoteDot = 0x10,
    kOptNoCrop = 0x20,
};

struct Options {
    std::uint32_t flags = kOptShowMessages;
    std::int32_t networkTimeout = 30;
};

constexpr std::int32_t kOptionsVersion = 100;

// Each of these is false when the file cannot be read or written, with the
// message in error; the program then ends (status 1): it never runs on a
// foreign options file.
[[nodiscard]] bool LoadOptions(Options& options, std::string& error);
[[nodiscard]] bool SaveOptions(const Options& options, std::string& error);
[[nodiscard]] bool ReadOptions(const std::string& path, Options& options, std::string& error);
[[nodiscard]] bool WriteOptions(const std::string& path, const Options& options,
                                std::string& error);
[[nodiscard]] bool WriteDefaultOptions(const std::string& path, Options& options,
                                       std::string& error);

struct MainState;
// The dialog; toggles and the timeout act on the options in memory at once.
void GeneralSettings(MainState& state);
