// The filter co-process: an outside program beside the reader that judges
// articles (accept or reject with a score) over two pipes.
#pragma once

#include <string>
#include <vector>

namespace vonk {

// The outside filter.  A fresh one is none running.
struct FilterState {
    bool clip_running = false; // the filter process is running
};
FilterState& filter_state();

// One message: the 14-byte header and the NUL-terminated arguments.
std::string filter_message(const char* code, const std::vector<std::string>& args);

struct FilterAnswer {
    bool got = false;   // a header came
    bool valid = false; // and its body could be used
    char letter = 0;
    std::vector<std::string> args;
};
// Splits an answer body; false when it does not end in a NUL.
bool split_answer_body(const std::string& body, std::vector<std::string>* args);

// One answer from a descriptor; eof when not even the header came.
FilterAnswer read_filter_answer(int fd, bool* eof);

int filter_init(const char* dir);
int filter_art(const char* path, const char* subdir, const char* group, long art_num);
int filter_score_art(long art_num);
bool filter_command(const char* text);
void filter_quit();

} // namespace vonk
