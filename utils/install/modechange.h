// Permission-mode texts as chmod takes them: octal or symbolic clauses.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace install {

struct mode_change {
    char op;             // '=', '+' or '-'
    mode_t affected;     // the bits this change may touch
    mode_t value;        // the bits it sets or clears
    bool copy_existing;  // value names a class of the current mode (u, g, o)
    bool execute_if_any; // X: execute only for directories or modes with an execute bit
};

enum class mode_status { ok, invalid, no_memory };

// Compiles text into changes; an invalid text leaves changes undefined.
mode_status mode_compile(const std::string& text, std::vector<mode_change>& changes);

// Applies the changes in order to mode; the result keeps the 12 permission bits.
mode_t mode_adjust(mode_t mode, const std::vector<mode_change>& changes);

} // namespace install
