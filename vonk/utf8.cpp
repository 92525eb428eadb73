// Text beyond ASCII on the terminal: the display form of 8-bit header text
// and its width in columns.
#include "utf8.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>

namespace vonk {

namespace {

int display_kind = -1; // -1 not decided yet, 0 bytes, 1 UTF-8

// the first of LC_ALL, LC_CTYPE and LANG that is set, as the C library
// takes them
bool locale_is_utf8() {
    const char* loc = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((loc = getenv(name)) && *loc) break;
    return loc && (strcasestr(loc, "utf-8") || strcasestr(loc, "utf8"));
}

// The columns of one character: the C library's table of the UTF-8 locale
// without switching the program's own locale, which would change how every
// byte is classified elsewhere.
int char_width(wchar_t wc) {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8) return 1;
    locale_t old = uselocale(utf8);
    int w = wcwidth(wc);
    uselocale(old);
    return w < 0 ? 1 : w;
}

wchar_t decode_at(const std::string& s, size_t i, size_t n) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (n == 1) return b(0);
    wchar_t wc = b(0) & (0x7f >> n);
    for (size_t k = 1; k < n; k++)
        wc = (wc << 6) | (b(k) & 0x3f);
    return wc;
}

} // namespace

bool utf8_display() {
    if (display_kind < 0) display_kind = locale_is_utf8() ? 1 : 0;
    return display_kind == 1;
}

void set_utf8_display(bool on) {
    display_kind = on ? 1 : 0;
}

size_t utf8_char_len(const std::string& s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = c >= 0xc2 && c <= 0xdf   ? 2
               : c >= 0xe0 && c <= 0xef ? 3
               : c >= 0xf0 && c <= 0xf4 ? 4
                                        : 0;
    if (!n || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    // overlong forms, surrogates and numbers past U+10FFFF
    if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 >= 0xa0) || (c == 0xf0 && c1 < 0x90) ||
        (c == 0xf4 && c1 >= 0x90))
        return 0;
    return n;
}

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8_char_len(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string display_text(const std::string& s) {
    if (!utf8_display() || valid_utf8(s)) return s;
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
            continue;
        }
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

int text_width(const std::string& s) {
    if (!utf8_display()) return static_cast<int>(s.size());
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8_char_len(s, i);
        w += n ? char_width(decode_at(s, i, n)) : 1;
        i += n ? n : 1;
    }
    return w;
}

size_t fit_width(const std::string& s, int width) {
    if (width <= 0) return 0;
    if (!utf8_display()) return std::min(s.size(), static_cast<size_t>(width));
    int w = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t n = utf8_char_len(s, i);
        int cw = n ? char_width(decode_at(s, i, n)) : 1;
        if (w + cw > width) break;
        w += cw;
        i += n ? n : 1;
    }
    return i;
}

std::string pad_to_width(const std::string& s, int width) {
    std::string r = s.substr(0, fit_width(s, width));
    int w = text_width(r);
    if (w < width) r.append(static_cast<size_t>(width - w), ' ');
    return r;
}

} // namespace vonk
