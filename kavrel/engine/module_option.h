// The option convention every engine module follows: one handler per
// module, names compared whole in a fixed order, numbers as decimal text.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <vector>

struct OptionCall {
    const char* name;
    char* buf;
    bool set;

    bool is(const char* n) const { return std::strcmp(name, n) == 0; }
};

// Checks the name and buffer; a null one ends the process.
void option_check_args(const char* name, const char* buf);
// Ends the process for a name the module does not have.
[[noreturn]] void option_unknown(const char* name);

// The C library's base-10 conversion: blanks, sign, stop at the first other
// character, empty text is 0.
int option_atoi(const char* text);

// Integer option: on set the value is stored first and then checked; an out
// of range value is reported under the option's own name.
void option_int(OptionCall& c, int& value, long lo, long hi);
void option_int_min(OptionCall& c, int& value, long lo);
void option_answer_int(OptionCall& c, int value);

// Text options are copied whole, with their terminator.
void option_text(OptionCall& c, std::string& value);
void option_answer(OptionCall& c, const std::string& value);

// Buffer tables travel as raw address bytes inside the option buffer.
using frame_buffer = unsigned char*;
void option_put_buffers(char* buf, const frame_buffer* table, int count);
void option_get_buffers(const char* buf, frame_buffer* table, int count);

// Appends one module's row names, last row first, each after one space.
std::string option_list_rows(void (*configure)(const char*, const char*),
                             void (*inquire)(const char*, char*), const char* count_name,
                             const char* index_name, const char* name_name);

// Reports an allocation the system refused, as "(calloc N bytes)" or
// "(malloc N bytes)".
void option_no_memory(const char* call, std::size_t bytes);

// Buffer tables travel through a 4096-byte option buffer, so no table needs
// more entries than it holds.
constexpr std::size_t MAX_FRAME_BUFFERS = 4096 / sizeof(unsigned char*);

// Sizes a table or frame buffer; a refused allocation is reported, not thrown.
template <class T>
bool checked_assign(std::vector<T>& v, std::size_t n, const T& value, const char* call) {
    try {
        v.assign(n, value);
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        option_no_memory(call, n * sizeof(T));
        return false;
    }
}
