// Unpacking what the e command finds in articles: uuencoded files (also
// over several articles, with translation tables and line checks), files in
// the ship encoding with their CRC, and the cut-line test.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

#include "common.h" // extractdest, the current extraction directory

namespace vonk {

// The file being unpacked, as the commands see it.  A fresh one is no
// file begun.
struct DecodeState {
    std::string decode_fname; // the name of the unfinished file
    std::string decode_dest;  // its directory, a slash and the name
    int decode_type = 0;      // 0 uuencode, 1 ship
    bool overwrite = true;    // ship may replace an existing file
    // the pause that lets a message about a part be read (the tests and
    // the fuzzer give one that does not wait)
    void (*decode_sleep)(unsigned seconds) = [](unsigned s) { sleep(s); };
};
DecodeState& decode_state();

bool decode_active(); // an unfinished decoding holds an open file
void decode_init();
void decode_end();
void uud_start();
int uudecode(FILE* in);
// The part number a poster gave the next article to uudecode ("part 2 of
// 3" in its subject); without one its body is looked at.
void uud_next_part(const char* subject);
// "part N of M" in text: true with N and M
bool part_of(const char* text, int* n, int* m);
int unship(FILE* in);
bool cut_line(const char* line);

} // namespace vonk
