// Expanding a compressed file before it is viewed.  The decompressors run
// as child processes with fixed argument vectors, never through a shell, so
// a file name cannot change what they do.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarvo {

// One decompressor run: the program's arguments, and the files the client
// opens for its standard input and output (empty: inherited).
struct DecompressRun {
    std::string suffix;
    std::vector<std::string> argv;
    std::string input, output;
};

// The run for this path: the first table row whose suffix is shorter than
// the path and ends it (".Z", ".btoa", ".gz", ".z", ".uu"), or none.
std::optional<DecompressRun> decompress_run(const std::string& path);
// Runs a program with those arguments (searched in PATH) and waits for it;
// its exit status as waitpid gives it, or -1 when it cannot be started.
int run_program(const DecompressRun& run);
// The path of the file to show, or none when expanding failed.  A path
// without a known suffix comes back unchanged.
std::optional<std::string> decompress_file(const std::string& path);

} // namespace tarvo
