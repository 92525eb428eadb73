// Text helpers of the probes: trimmed copies, hexadecimal and decimal
// numbers, EISA-style vendor ids, and the files below the hardware root.
#include <cctype>
#include <cstring>

#include "Z2HwRoot.h"
#include "hd.h"

// Turns raw text from hardware and kernel files into trimmed strings, numbers and packed vendor
// ids, and opens files by way of z2HwPath. The functions share no state, and each reports bad
// input through its own return value.
char* hd_trimmed(const char* text, size_t length) {
    if (!text) return nullptr;
    size_t n = strnlen(text, length);
    size_t start = 0;
    // Control characters count as blanks too; the unsigned cast keeps bytes from 0x80 up from
    // looking negative and being trimmed.
    while (start < n && static_cast<unsigned char>(text[start]) <= 32)
        ++start;
    while (n > start && static_cast<unsigned char>(text[n - 1]) <= 32)
        --n;
    if (n == start) return nullptr;
    return hd_strdup(std::string(text + start, n - start).c_str());
}

long hd_hex(const char* text, int n) {
    long value = 0;
    for (int i = 0; i < n; ++i) {
        int c = static_cast<unsigned char>(text[i]);
        // A terminating zero is no hex digit, so short text gives -1 before anything behind it is
        // read.
        if (!isxdigit(c)) return -1;
        value = value * 16 + (isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
    }
    return value;
}

long hd_decimal_fraction(const char* text, int n) {
    long value = 0;
    int decimals = -1;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            if (decimals >= 0) return 0;
            decimals = 0;
        } else if (isdigit(static_cast<unsigned char>(*p))) {
            // Surplus decimals are cut, not rounded: "1.25" with n = 1 gives 12, while "1.5" with
            // n = 3 is padded to 1500.
            if (decimals >= n) continue;
            value = value * 10 + (*p - '0');
            if (decimals >= 0) ++decimals;
        } else {
            return 0;
        }
    }
    for (int i = decimals < 0 ? 0 : decimals; i < n; ++i)
        value *= 10;
    return value;
}

unsigned hd_eisa_id(const char* letters) {
    unsigned id = 0;
    for (int i = 0; i < 3; ++i) {
        int c = static_cast<unsigned char>(letters[i]);
        // Bad letters give 0x10000, the same value as "@@@".
        if (c < 64 || c > 95) return 0x10000;
        // Five bits per letter: "PNP" is 16, 14, 16, which packs to 0x41d0 and returns as 0x141d0.
        id = (id << 5) | static_cast<unsigned>(c - 64);
    }
    return id | 0x10000;
}

std::string hd_eisa_letters(unsigned id) {
    std::string s(3, '@');
    // The masks drop the 0x10000 mark, so 0x141d0 gives "PNP" again.
    s[0] = static_cast<char>(((id >> 10) & 0x1f) + 64);
    s[1] = static_cast<char>(((id >> 5) & 0x1f) + 64);
    s[2] = static_cast<char>((id & 0x1f) + 64);
    return s;
}

std::string hd_path(const char* path) {
    return z2HwPath(path);
}

FILE* hd_open_file(const char* path) {
    return fopen(z2HwPath(path).c_str(), "re");
}
