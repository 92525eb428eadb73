// Running Debian's ffmpeg for the MPEG tool adapters: argument vectors
// only, its diagnostics left on our standard error.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

class ffmpeg_run {
  public:
    ffmpeg_run() = default;
    ffmpeg_run(const ffmpeg_run&) = delete;
    ffmpeg_run& operator=(const ffmpeg_run&) = delete;
    ~ffmpeg_run();

    // Starts ffmpeg with these arguments; with feed its standard input is a
    // pipe for write(), with report its standard output one for read_line().
    bool start(const std::vector<std::string>& args, bool feed, bool report);
    bool write(const void* bytes, std::size_t count);
    bool read_line(std::string& line);
    // Closes the pipes and answers whether ffmpeg ended with status 0.
    bool finish();

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

// From here on an ending signal (INT, TERM, HUP, QUIT) ends ffmpeg and
// removes output, the file being written; ffmpeg_output_done() keeps it.
void ffmpeg_end_with_signals(const char* output);
void ffmpeg_output_done();

// Reads a whole unsigned decimal argument; false for anything else.
bool parse_count(const char* text, long& value);
