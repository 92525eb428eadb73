// Character substitution and the three transfer decoders.  The decoders
// work in place: every output step consumes at least as much as it writes.
#include "charsubst.h"

#include "sw.h"
#include "term.h"
#include "utf8.h"

#include <cstring>

namespace vonk {

static CharsubstState the_charsubst;
CharsubstState& charsubst_state() {
    return the_charsubst;
}

namespace {

// codes 160..255: one-character (monospace) and ASCII replacements; null
// drops the code
// clang-format off
const char* const iso_mono[96] = {
    " ", "!", "c", nullptr, nullptr, "Y", "|", nullptr, "\"", "c", "a", "<", "-", "-", "R", "-",
    " ", nullptr, "2", "3", "'", "u", "P", ".", ",", "1", "o", ">", nullptr, nullptr, nullptr, "?",
    "A", "A", "A", "A", "A", "A", "A", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "T", "s",
    "a", "a", "a", "a", "a", "a", "a", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", ":", "o", "u", "u", "u", "u", "y", "t", "y",
};
const char* const iso_ascii[96] = {
    " ", "!", "c", nullptr, nullptr, "Y", "|", nullptr, "\"", "(c)", "a", "<<", "-", "-", "(R)", "-",
    " ", "+/-", "2", "3", "'", "u", "P", ".", ",", "1", "o", ">>", " 1/4", " 1/2", " 3/4", "?",
    "A", "A", "A", "A", "Ae", "Aa", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "Oe", "x", "Oe", "U", "U", "U", "Ue", "Y", "Th", "ss",
    "a", "a", "a", "a", "ae", "aa", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "oe", ":", "oe", "u", "u", "u", "ue", "y", "th", "ij",
};
// clang-format on

// after a double quote: the Latin-1 character of a TeX umlaut, 0 for none
unsigned char tex_char(int c) {
    switch (c) {
    case 'A':
        return 196;
    case 'O':
        return 214;
    case 'U':
        return 220;
    case 'a':
        return 228;
    case 'o':
        return 246;
    case 'u':
        return 252;
    case 's':
        return 223;
    case '"':
    case '\'':
    case '`':
        return '"';
    default:
        return 0;
    }
}

const char* iso_text(unsigned char c, int column) {
    if (c < 160) return nullptr;
    return (column == 1 ? iso_mono : iso_ascii)[c - 160];
}

char mode() {
    if (!charsubst_state().charsubst || !*charsubst_state().charsubst) reset_charsubst();
    return charsubst_state().charsubst && *charsubst_state().charsubst
               ? *charsubst_state().charsubst
               : 'p';
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

int b64val(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// decodes src[0..n) into dst (which may be src); returns the output length
size_t qp_span(const char* src, size_t n, char* dst) {
    size_t o = 0;
    for (size_t i = 0; i < n;) {
        if (src[i] == '=' && n - i >= 3) {
            int h = hexval(upper(src[i + 1])), l = hexval(upper(src[i + 2]));
            int v = (h < 0 ? 0 : h << 4) + (l < 0 ? 0 : l);
            dst[o++] = static_cast<char>(v);
            i += 3;
        } else {
            dst[o++] = src[i++];
        }
    }
    return o;
}

size_t b64_span(const char* src, size_t n, char* dst) {
    size_t o = 0;
    unsigned acc = 0;
    int got = 0;
    for (size_t i = 0; i < n && src[i] != '='; i++) {
        int v = b64val(src[i]);
        if (v < 0) continue;
        acc = acc << 6 | static_cast<unsigned>(v);
        if (++got == 4) {
            dst[o++] = static_cast<char>(acc >> 16);
            dst[o++] = static_cast<char>(acc >> 8);
            dst[o++] = static_cast<char>(acc);
            acc = 0;
            got = 0;
        }
    }
    if (got) {
        // a short last group gives three bytes as if padded with zeros; the
        // ones past the characters consumed are zero and would end the text
        // anyway, so only those are written and the decoding stays in place
        acc <<= 6 * (4 - got);
        const char tail[3] = {static_cast<char>(acc >> 16), static_cast<char>(acc >> 8),
                              static_cast<char>(acc)};
        for (int k = 0; k < got; k++)
            dst[o++] = tail[k];
    }
    return o;
}

} // namespace

void reset_charsubst() {
    charsubst_state().charsubst = switches().charsets.c_str();
}

void advance_charsubst() {
    if (!charsubst_state().charsubst || !*charsubst_state().charsubst) reset_charsubst();
    if (charsubst_state().charsubst && *charsubst_state().charsubst &&
        !*++charsubst_state().charsubst)
        reset_charsubst();
}

const char* current_charsubst() {
    switch (mode()) {
    case 'a':
        return switches().verbose ? "[ISO->ASCII] " : "[A] ";
    case 'm':
        return switches().verbose ? "[ISO->monosp] " : "[M] ";
    case 't':
        return switches().verbose ? "[TeX->ISO] " : "[T] ";
    default:
        return "";
    }
}

int putsubstchar(int c, int room, bool show) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (mode()) {
    case 'a':
    case 'm': {
        char one[2] = {static_cast<char>(b), 0};
        std::string out = Latin1toASCII(one, *charsubst_state().charsubst == 'm' ? 1 : 2);
        int n = static_cast<int>(out.size());
        if (n > room) return -1;
        if (show)
            for (int i = 0; i < n; i++)
                putchr(out[i]);
        return n;
    }
    case 't':
        if (b == '\\' || b == '"') {
            int r = 0;
            if (charsubst_state().texchar && (b == '\\' || charsubst_state().texchar != '\\')) {
                if (show) putchr(charsubst_state().texchar);
                r = 1;
            }
            charsubst_state().texchar = static_cast<char>(b);
            return r;
        }
        if (charsubst_state().texchar == '\\') {
            charsubst_state().texchar = 0;
            if (show) putchr('\\');
            if (room == 1) return -2;
            if (show) putchr(b);
            return 2;
        }
        if (charsubst_state().texchar == '"') {
            charsubst_state().texchar = 0;
            unsigned char t = b >= 32 && b < 128 ? tex_char(b) : 0;
            if (t) {
                if (show) putchr(t);
                return 1;
            }
            if (show) putchr('"');
            if (room == 1) return -2;
            if (show) putchr(b);
            return 2;
        }
        [[fallthrough]];
    default:
        if (show) putchr(b);
        return 1;
    }
}

std::string strcharsubst(const char* src) {
    char m = mode();
    if (m == 'a' || m == 'm') return Latin1toASCII(src, m == 'm' ? 1 : 2);
    return src;
}

std::string Latin1toASCII(const char* src, int column) {
    std::string out;
    for (; *src; src++) {
        unsigned char c = static_cast<unsigned char>(*src);
        if (c < 160)
            out += static_cast<char>(c);
        else if (const char* t = iso_text(c, column))
            out += t;
    }
    return out;
}

void decode_qp(char* text) {
    size_t n = strlen(text);
    text[qp_span(text, n, text)] = 0;
}

void decode_b64(char* text) {
    size_t n = strlen(text);
    text[b64_span(text, n, text)] = 0;
}

// An encoded word at s: its decoded text (up to a NUL, line ends as blanks)
// into `word` and the length it took; 0 when s starts none.
static size_t encoded_word(const char* s, std::string& word) {
    if (s[0] != '=' || s[1] != '?') return 0;
    const char* q = strchr(s + 2, '?');
    if (!q) return 0;
    char enc = upper(q[1]);
    if ((enc != 'Q' && enc != 'B') || q[2] != '?') return 0;
    const char* body = q + 3;
    const char* end = strstr(body, "?=");
    if (!end) return 0;
    word.assign(body, end);
    for (char& c : word)
        if (c == '_') c = ' ';
    size_t m = enc == 'Q' ? qp_span(word.data(), word.size(), word.data())
                          : b64_span(word.data(), word.size(), word.data());
    // decoded text ends at its first NUL
    word.resize(strnlen(word.data(), m));
    // a decoded line end would start a header line of its own (a forged
    // Bcc:, an address cut short)
    for (char& c : word)
        if (c == '\n' || c == '\r') c = ' ';
    return static_cast<size_t>(end + 2 - s);
}

void decode_1522(char* text) {
    char* out = text;
    const char* s = text;
    std::string word;
    while (*s) {
        if (size_t n = encoded_word(s, word)) {
            // the decoded text is never longer than the word, so `out`
            // never passes `s`
            memmove(out, word.data(), word.size());
            out += word.size();
            s += n;
            continue;
        }
        *out++ = *s++;
    }
    *out = 0;
}

std::string decode_header(const char* text) {
    if (!utf8_display()) {
        std::string t = text;
        decode_1522(t.data());
        return t.c_str();
    }
    // each encoded word and each stretch of raw text is converted on its
    // own: one may be UTF-8 and the other Latin-1
    std::string out, raw, word;
    for (const char* s = text; *s;) {
        if (size_t n = encoded_word(s, word)) {
            out += display_text(raw) + display_text(word);
            raw.clear();
            s += n;
            continue;
        }
        raw += *s++;
    }
    return out + display_text(raw);
}

} // namespace vonk
