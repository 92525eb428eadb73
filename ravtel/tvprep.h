// The set-up program run once at start-up: its argument words, and starting
// it through PATH without a shell and waiting for its end.
#pragma once

#include <string>
#include <vector>

enum class TvprepOutcome { Ran, NotStarted, Trouble };

// "-q", "-l", the device, then "-b" bpp and "-s" shift where they are not 0.
std::vector<std::string> tvprepArguments(const std::string& device, int bpp, int shift);

// Runs `program` (looked up in PATH) with `args` and waits for it; warns on a
// failed start or a status other than 0. Start-up goes on in every case.
TvprepOutcome runTvprep(const std::vector<std::string>& args, const char* program = "tvprep");
