// Compiling and applying permission-mode texts.  Symbolic modes start from
// whatever mode they are applied to; the user mask is never consulted.
#include "modechange.h"

#include <new>
#include <sys/stat.h>

namespace install {

namespace {

constexpr mode_t all_bits = 07777;

bool is_octal(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '7') return false;
    return true;
}

mode_t class_bits(char c) {
    switch (c) {
    case 'u':
        return 04700;
    case 'g':
        return 02070;
    case 'o':
        return 01007;
    case 'a':
        return 07777;
    default:
        return 0;
    }
}

} // namespace

mode_status mode_compile(const std::string& text, std::vector<mode_change>& changes) {
    changes.clear();
    try {
        if (is_octal(text)) {
            unsigned long value = 0;
            for (char c : text) {
                value = value * 8 + static_cast<unsigned long>(c - '0');
                if (value > all_bits) return mode_status::invalid;
            }
            changes.push_back({'=', all_bits, static_cast<mode_t>(value), false, false});
            return mode_status::ok;
        }
        std::size_t i = 0;
        const std::size_t n = text.size();
        for (;;) {
            mode_t affected = 0;
            while (i < n && class_bits(text[i]))
                affected |= class_bits(text[i++]);
            if (affected == 0) affected = all_bits;
            while (i < n && (text[i] == '=' || text[i] == '+' || text[i] == '-')) {
                mode_change change{text[i++], affected, 0, false, false};
                for (; i < n; ++i) {
                    char c = text[i];
                    if (c == 'r') {
                        change.value |= 0444 & affected;
                    } else if (c == 'w') {
                        change.value |= 0222 & affected;
                    } else if (c == 'x') {
                        change.value |= 0111 & affected;
                    } else if (c == 'X') {
                        change.value |= 0111 & affected;
                        change.execute_if_any = true;
                    } else if (c == 's') {
                        change.value |= 06000 & affected;
                    } else if (c == 't') {
                        change.value |= 01000 & affected;
                    } else if (c == 'u' || c == 'g' || c == 'o') {
                        if (change.value != 0) return mode_status::invalid;
                        change.value = c == 'u' ? 0700 : c == 'g' ? 0070 : 0007;
                        change.copy_existing = true;
                    } else {
                        break;
                    }
                }
                changes.push_back(change);
            }
            if (i == n) break;
            if (text[i] != ',') return mode_status::invalid;
            ++i;
        }
        return changes.empty() ? mode_status::invalid : mode_status::ok;
    } catch (const std::bad_alloc&) {
        return mode_status::no_memory;
    }
}

mode_t mode_adjust(mode_t mode, const std::vector<mode_change>& changes) {
    mode_t result = mode & all_bits;
    for (const mode_change& change : changes) {
        mode_t bits;
        if (change.copy_existing) {
            int shift = (change.value & 0700) ? 6 : (change.value & 0070) ? 3 : 0;
            mode_t triple = (result >> shift) & 07;
            bits = (triple << 6 | triple << 3 | triple) & change.affected;
        } else {
            bits = change.value;
            if (change.execute_if_any && !S_ISDIR(mode) && (result & 0111) == 0) bits &= ~0111u;
        }
        switch (change.op) {
        case '=':
            result = (result & ~change.affected) | bits;
            break;
        case '+':
            result |= bits;
            break;
        case '-':
            result &= ~bits;
            break;
        }
    }
    return result & all_bits;
}

} // namespace install
