// Shared pieces of the module option convention.
#include "module_option.h"

#include "engine_internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Gives the modules one way to read, check and answer options as text in a buffer of LIBGRAB_TEXT
// bytes. A handler describes the request in an OptionCall, and the helpers store from the buffer
// on a set or fill it on a query. Numbers, strings and tables of buffer addresses are all bounded
// by the buffer's size, and bad values are reported through the engine's error calls.
void option_check_args(const char* name, const char* buf) {
    if (name == nullptr || buf == nullptr)
        libgrab_fatal("%s internal error: null pointer passed", libgrab_pfx());
}

void option_unknown(const char* name) {
    libgrab_fatal("%s internal error: unknown option '%s'", libgrab_pfx(), name);
}

int option_atoi(const char* text) {
    long v = std::strtol(text, nullptr, 10);
    // Clamped rather than cast, so a huge number cannot wrap round into a valid range: where long
    // is 64 bits, 4294967297 would otherwise become 1.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void option_answer_int(OptionCall& c, int value) {
    std::snprintf(c.buf, LIBGRAB_TEXT, "%i", value);
}

void option_int(OptionCall& c, int& value, long lo, long hi) {
    if (!c.set) {
        option_answer_int(c, value);
        return;
    }
    value = option_atoi(c.buf);
    if (value < lo || value > hi)
        libgrab_error("%s internal error: %s out of range (%i)", libgrab_pfx(), c.name, value);
}

void option_int_min(OptionCall& c, int& value, long lo) {
    // Only the lower bound can fail here, as option_atoi has already clamped the value to INT_MAX.
    option_int(c, value, lo, INT_MAX);
}

void option_answer(OptionCall& c, const std::string& value) {
    // Leaves room for the terminator: a text of 5000 bytes is cut to 4095.
    std::size_t n = value.size() < LIBGRAB_TEXT - 1 ? value.size() : LIBGRAB_TEXT - 1;
    std::memcpy(c.buf, value.data(), n);
    c.buf[n] = '\0';
}

void option_text(OptionCall& c, std::string& value) {
    if (c.set)
        value.assign(c.buf, strnlen(c.buf, LIBGRAB_TEXT - 1));
    else
        option_answer(c, value);
}

// The option buffer holds at most this many addresses; a larger count must
// not run past it.
static std::size_t buffer_bytes(int count) {
    // A negative count would turn into a huge one here; both callers rule that out first.
    std::size_t n = static_cast<std::size_t>(count);
    // With 8-byte pointers this is 4096 / 8 = 512 addresses.
    std::size_t most = LIBGRAB_TEXT / sizeof(frame_buffer);
    return (n < most ? n : most) * sizeof(frame_buffer);
}

void option_put_buffers(char* buf, const frame_buffer* table, int count) {
    // With no table nothing is written, so the buffer keeps what it held before.
    if (count > 0 && table != nullptr) std::memcpy(buf, table, buffer_bytes(count));
}

void option_get_buffers(const char* buf, frame_buffer* table, int count) {
    if (count > 0 && table != nullptr) std::memcpy(table, buf, buffer_bytes(count));
}

std::string option_list_rows(void (*configure)(const char*, const char*),
                             void (*inquire)(const char*, char*), const char* count_name,
                             const char* index_name, const char* name_name) {
    char answer[LIBGRAB_TEXT];
    inquire(count_name, answer);
    int n = option_atoi(answer);
    std::string list;
    // Each name is read by selecting its row first, so the walk changes the module's current index
    // and selects row 0 last. Three rows a, b and c give " c b a"; a count of 0 gives empty text.
    for (int i = n - 1; i >= 0; --i) {
        char index[32];
        std::snprintf(index, sizeof index, "%i", i);
        configure(index_name, index);
        inquire(name_name, answer);
        list += ' ';
        list += answer;
    }
    if (list.size() > LIBGRAB_TEXT - 1) list.resize(LIBGRAB_TEXT - 1);
    return list;
}

void option_no_memory(const char* call, std::size_t bytes) {
    // The message prints the size with %i, so a larger one is shown as INT_MAX.
    int n = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    libgrab_error("%s error: %s (%s %i bytes)", libgrab_pfx(), std::strerror(ENOMEM), call, n);
}
