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

// Each of these ends the program with status 1 when the file cannot be read
// or written: the program never runs on a foreign options file.
void LoadOptions(Options& options);
void SaveOptions(const Options& options);
void ReadOptions(const std::string& path, Options& options);
void WriteOptions(const std::string& path, const Options& options);
void WriteDefaultOptions(const std::string& path, Options& options);

struct MainState;
// The dialog; toggles and the timeout act on the options in memory at once.
void GeneralSettings(MainState& state);
