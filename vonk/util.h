// Allocation that never fails, bounded strings, line reading, foreground
// children, directory chains, temporary names and the blank-command default.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "write_all.h"

namespace vonk {

void* safemalloc(size_t size);
void* saferealloc(void* block, size_t size);
char* savestr(const char* text);
void growstr(char** buffer, int* size, int needed);
char* safecpy(char* dest, const char* source, size_t size);
char* safecat(char* dest, const char* source, size_t size);
const char* cpytill(char* dest, const char* source, int stop);
char* get_a_line(char* buffer, int size, bool owned, FILE* file);
// What the helpers leave for their callers.  A fresh one is nothing
// read, no child, no temporary file made.
struct UtilState {
    int len_last_line_got = 0;    // the length of the line get_a_line read last
    int buflen_last_line_got = 0; // the size of the buffer it read it into
    bool waiting = false;         // a child is being waited for
    int tmpfile_num = 0;          // the temporary files made so far (each name differs)
    bool s_default_cmd = false;   // setdef gave the default for a blank answer
};
UtilState& util_state();

int doshell(const char* shell, const char* command);
int makedir(const char* path, int kind);
char* temp_filename();
// Replaces a user's file whole: written as path+suffix, flushed to disk and
// renamed; false (the old file kept) when any step fails.
bool replace_file(const std::string& path, const std::string& text, const char* suffix);
// write_all's variant for the server connection: the same loop, but
// `interrupted` runs at every signal before the write goes on, so that a
// signal that ends the program is acted on while the server does not read.
bool write_all_polling(int fd, const char* p, size_t n, int send_flags, void (*interrupted)());
void safelink(const char* from, const char* to);
struct CommandLine;
// a space or return on the line stands for the default command dflt
char setdef(CommandLine& line, const char* dflt);
// Outside text (a file name from an article) as the pager shows it: every
// control byte, C1 ones and their UTF-8 form too, in caret notation, so
// that it cannot drive the terminal.
std::string caret_text(const std::string& text);
void verify_sig();
void util_init();

} // namespace vonk
