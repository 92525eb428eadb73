// Name, address and subject compression and the spinner.  The thread
// database stores these short names and the own-postings check compares
// against them, so every rule here is exact.
#include "cmpr.h"

#include "sw.h"
#include "term.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vonk {

namespace {

// Shortens the author and subject texts of a message to fit a column, and draws a small progress
// mark. An author goes through compress_from_text, which blanks control characters, asks
// extract_name for a display name, gives that to compress_name or, when there is none, the text to
// compress_address, and pads the result. A subject goes through compress_subj_text, while
// get_subject_start finds where reply prefixes end. Widths are display columns through len and
// cut, except in compress_address, which counts bytes. setspin and spin share one SpinnerState,
// and spin writes nothing until setspin(2) or setspin(3) has set a mode.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && is_space(s[b]))
        b++;
    while (e > b && is_space(s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

void rtrim(std::string& s) {
    while (!s.empty() && is_space(s.back()))
        s.pop_back();
}

// in columns: a name in UTF-8 takes fewer than its bytes
int len(const std::string& s) {
    return text_width(s);
}

std::string cut(const std::string& s, int width) {
    return s.substr(0, fit_width(s, width));
}

// No word in the result is empty, whatever the spacing, so compress_name can read m[0] and
// last.back() without a length test.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i]))
            i++;
        size_t b = i;
        while (i < s.size() && !is_space(s[i]))
            i++;
        if (i > b) w.push_back(s.substr(b, i - b));
    }
    return w;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

bool quoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

} // namespace

std::string extract_name(const std::string& from) {
    size_t b = 0;
    while (b < from.size() && is_space(from[b]))
        b++;
    std::string s = from.substr(b);
    size_t op = s.find('('), cp = s.rfind(')'), lt = s.find('<');
    std::string name;
    // A name in parentheses is taken when there is no '<' or the '<' lies inside them: "joe@site
    // (Joe Doe)" gives "Joe Doe", while "Joe (work) <joe@site>" goes on to the '<' branch. Without
    // a '<', a missing ')' lets the name run to the end.
    if (op != std::string::npos &&
        (lt == std::string::npos || (op < lt && cp != std::string::npos && lt < cp))) {
        size_t p = op + 1;
        while (p < s.size() && is_space(s[p]))
            p++;
        size_t end = cp != std::string::npos && cp >= p ? cp : s.size();
        if (p == end) return "";
        name = s.substr(p, end - p);
    } else if (lt != std::string::npos) {
        if (lt == 0) return "";
        name = s.substr(0, lt);
    } else {
        return "";
    }
    if (!name.empty() && name[0] == '"') {
        size_t p = 1;
        while (p < name.size() && is_space(name[p]))
            p++;
        name = name.substr(p);
        size_t q = name.rfind('"');
        if (q != std::string::npos) name.resize(q);
    }
    return name;
}

// Tries shorter forms in a fixed order and returns the first that fits. "Mary Alice Stone" gives
// "Mary A Stone" at 12 columns, "Mary Stone" at 11, "M A Stone" at 9, "M Stone" at 7 and "M Ston"
// at 6.
std::string compress_name(const std::string& in, int max) {
    std::string s = trim(in);
    for (;;) {
        if (s.empty() || len(s) <= max) return s;
        for (size_t i = 1; i < s.size(); i++) {
            char c = s[i];
            if (c == ',' || c == ';' || c == '(' || c == '@' ||
                (c == '-' && i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == ' '))) {
                s.resize(i);
                break;
            }
        }
        std::vector<std::string> w;
        // Trailing words that end in '.' or hold a digit, such as "Jr." or "3rd", are dropped one
        // by one until the rest fits, another kind of word is last, or a single word is left,
        // which is cut to size.
        for (;;) {
            rtrim(s);
            if (len(s) <= max) return s;
            w = words(s);
            if (w.size() <= 1) return cut(s, max);
            const std::string& last = w.back();
            bool digit = false;
            for (char c : last)
                digit |= is_digit(c);
            if (last.back() != '.' && !digit) break;
            s.resize(s.rfind(last));
        }
        std::string first = w.front(), last = w.back(), middle;
        for (size_t i = 1; i + 1 < w.size(); i++)
            middle = join(middle, w[i]);
        auto whole = [&] { return join(join(first, middle), last); };
        if (len(whole()) <= max) return whole();
        if (len(middle) > 1 && len(join(middle, last)) <= max) {
            // An initial in front gives way to a full middle name: "J. Edgar Stone" at 11 columns
            // becomes "Edgar Stone". A quoted middle replaces the first name whatever that is.
            bool initial = (first.size() == 1 && is_letter(first[0])) ||
                           (first.size() == 2 && is_letter(first[0]) && first[1] == '.');
            bool middle_initial = middle.size() >= 2 && is_letter(middle[0]) && middle[1] == '.';
            if ((initial && !middle_initial) || quoted(middle)) return join(middle, last);
        }
        if (len(join(middle, last)) > max && quoted(middle)) {
            if (len(middle) > max) {
                s = middle.substr(1, middle.size() - 2);
                continue;
            }
            return middle;
        }
        if (!middle.empty()) {
            std::string init;
            for (const std::string& m : words(middle))
                if (is_letter(m[0])) init = join(init, std::string(1, m[0]));
            middle = init;
        }
        if (len(whole()) <= max) return whole();
        if (!middle.empty() && len(join(first, last)) <= max) return join(first, last);
        // the initial: the first character whole
        first.resize(std::max<size_t>(1, utf8_display() ? utf8_char_len(first, 0) : 1));
        if (len(whole()) <= max) return whole();
        middle.clear();
        // the initial may take two columns on a UTF-8 terminal
        if (len(whole()) > max && max >= 2) last = cut(last, std::max(0, max - len(first) - 1));
        return whole();
    }
}

std::string compress_address(const std::string& in, int max) {
    std::string s = trim(in);
    if (s.size() >= 2 && s.front() == '<' && s.back() == '>') s = s.substr(1, s.size() - 2);
    size_t m = max < 0 ? 0 : static_cast<size_t>(max);
    if (s.size() <= m) return s;
    if (s.find(' ') != std::string::npos) return s.substr(0, m);
    size_t at = s.find('@');
    if (at == std::string::npos) at = s.size();
    size_t bang = s.rfind('!', at == 0 ? 0 : at - 1);
    if (bang != std::string::npos && bang >= at) bang = std::string::npos;
    size_t from = bang == std::string::npos ? 0 : bang + 1;
    size_t pct = s.find('%', from);
    if (pct != std::string::npos && pct >= at) pct = std::string::npos;
    // When a '!' path is too long, the bytes just before the '@' are kept: "alpha!beta!joe@site"
    // at 10 has its '@' at 14, so start is 4 and the result is "a!beta!joe". With a '%' after the
    // last '!', a part of at least m bytes between '!' and '@' is shown from its own start
    // instead. Addresses without '!' or '%' keep their front.
    size_t start = 0;
    if (pct != std::string::npos) {
        if (bang != std::string::npos && at - (bang + 1) >= m)
            start = bang + 1;
        else if (at >= m)
            start = at - m;
    } else if (bang != std::string::npos && at >= m) {
        start = at - m;
    }
    return s.substr(start, m);
}

std::string compress_from_text(const std::string& from, int width) {
    std::string s = from;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    std::string name = extract_name(s);
    std::string r = !name.empty() ? compress_name(name, width) : compress_address(s, width);
    if (r.empty()) r = "NO NAME";
    return pad_to_width(r, width < 0 ? 0 : width);
}

const char* get_subject_start(const char* s) {
    while (*s > 0 && *s <= ' ')
        s++;
    // Each round takes one prefix, "Re:" or "Re^2:" in either case, so "Re: Re^2: disk" returns a
    // pointer to "disk". "Report" lacks the ':' and stays. The pointer leads into the caller's
    // text and is valid only as long as that is.
    for (;;) {
        if (lower(s[0]) != 'r' || lower(s[1]) != 'e') break;
        const char* p = s + 2;
        if (*p == '^') {
            p++;
            while (is_digit(*p))
                p++;
        }
        if (*p != ':') break;
        p++;
        while (is_space(*p))
            p++;
        s = p;
    }
    return s;
}

std::string compress_subj_text(const std::string& subject, bool marked, int width) {
    std::string s = (marked ? ">" : "") + subject;
    for (size_t i = 1; (i = s.find('(', i)) != std::string::npos; i++) {
        size_t w = i + 1;
        while (w < s.size() && is_space(s[w]))
            w++;
        const char* p = s.c_str() + w;
        bool was = lower(p[0]) == 'w' && lower(p[1]) == 'a' && lower(p[2]) == 's' &&
                   (p[3] == ':' || p[3] == ' ');
        bool re = lower(p[0]) == 'r' && lower(p[1]) == 'e' &&
                  ((p[2] == ':' && p[3] == ' ') || (p[2] == '^' && p[3] && p[4] == ':'));
        if (was || re) {
            s.resize(w - 1);
            break;
        }
    }
    if (width < 0) width = 0;
    if (len(s) <= width) return s;
    if (!switches().unbroken_subjects && s.find(' ') != std::string::npos) {
        int over = len(s) - width;
        // where a break falls is counted in columns, as the width is
        auto column = [&s](size_t at) { return len(s.substr(0, at)); };
        size_t last = s.rfind(' ');
        size_t bp = last;
        if (last > 0) {
            size_t second = s.rfind(' ', last - 1);
            if (second != std::string::npos && column(second) >= over + 12) bp = second;
        }
        // The head gets column(bp) - over - 3 columns, so this test leaves it at least 9. With 40
        // columns for a width of 30, over is 10; a break at column 30 leaves a tail of 9 and a
        // head of 17, and with the dots the result takes 29.
        if (column(bp) >= over + 12) {
            std::string tail = s.substr(bp + 1);
            return cut(s, width - 1 - 3 - len(tail)) + "..." + tail;
        }
    }
    return cut(s, width);
}

static SpinnerState the_spinner;
SpinnerState& spinner_state() {
    return the_spinner;
}
static const char spinchars[] = "|/-\\";

// Calls with 2 or 3 nest: only the first resets the counters, and the spinner runs until as many
// calls with 1 have come. 0 stops it at once, whatever the level.
void setspin(int how) {
    switch (how) {
    case 2:
    case 3:
        if (!spinner_state().spin_level++) {
            spinner_state().spin_count = 1;
            spinner_state().spin_place = 1;
        }
        spinner_state().spin_mode = how;
        break;
    case 1:
        if (spinner_state().spin_level > 0 && --spinner_state().spin_level) break;
        [[fallthrough]];
    default:
        spinner_state().spin_level = 0;
        // spin_count starts at 1, so a higher value means spin was called; only then is spin_char
        // written over the mark.
        if (spinner_state().spin_count > 1 && spinner_state().spin_mode) {
            putchr(spinner_state().spin_char);
            putchr('\b');
            fflush(stdout);
        }
        spinner_state().spin_count = 0;
        spinner_state().spin_mode = 0;
        break;
    }
}

void spin(int every) {
    if (!spinner_state().spin_mode || (spinner_state().spin_mode == 3 && !switches().bkgnd_spinner))
        return;
    if (every <= 0) every = 1;
    // As the count starts at 1, with every at 10 the tenth call is the first to draw. The
    // backspace after the bar keeps the cursor on it, so the next draw overwrites it.
    if (spinner_state().spin_count++ % every) return;
    if (spinner_state().spin_mode == 2) {
        putchr('.');
    } else {
        putchr(spinchars[spinner_state().spin_place++ % 4]);
        putchr('\b');
    }
    fflush(stdout);
}

bool inbackground() {
    return spinner_state().spin_mode == 3;
}

} // namespace vonk
