// Fuzzing the header parser with whole headers: every kind's value must
// lie inside the buffer.
#include "head.h"
#include "nntp.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Each line is appended to headbuf and then parsed, until the text runs out or the parser leaves
// the header; only then are the values looked up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    vonk::start_header(1);
    vonk::server_state().headbuf.clear();
    size_t at = 0;
    while (at < text.size() && vonk::header_state().in_header) {
        size_t nl = text.find('\n', at);
        // The newline stays with its line, so even an empty line moves `at` forward.
        std::string line =
            text.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        at += line.size();
        // Taken before the append, so it is the line's own start: after "A: b\n" the next line
        // gets 5.
        vonk::header_state().artpos = static_cast<long>(vonk::server_state().headbuf.size());
        vonk::server_state().headbuf += line;
        vonk::parseline(line.c_str(), true, false);
    }
    vonk::header_state().artpos = static_cast<long>(vonk::server_state().headbuf.size());
    vonk::end_header();
    for (int k = 0; k < vonk::HEAD_LAST; k++)
        (void)vonk::header_value(k);
    return 0;
}
