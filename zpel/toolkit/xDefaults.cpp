// Reading, looking up and expanding the defaults table (see xDefaults.h).
#include "xDefaults.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

static xDefaults* processDefaults = nullptr;
static QByteArray lastExpanded;

char strtoc(const char* text, char** end) {
    const char* p = text;
    if (*p != '\\') {
        if (end) *end = const_cast<char*>(*p ? p + 1 : p);
        return *p;
    }
    ++p;
    int base;
    if (*p == 'x' || *p == 'X') {
        base = 16;
        ++p;
    } else if (*p == '0') {
        base = 8;
    } else if (std::isdigit(static_cast<unsigned char>(*p))) {
        base = 10;
    } else {
        char c = *p;
        if (end) *end = const_cast<char*>(*p ? p + 1 : p);
        return c;
    }
    unsigned value = 0;
    for (;; ++p) {
        int c = static_cast<unsigned char>(*p), digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            break;
        if (digit >= base) break;
        value = (value * unsigned(base) + unsigned(digit)) & 0xffffffu;
    }
    if (end) *end = const_cast<char*>(p);
    return char(value & 0xff);
}

xDefaults::xDefaults() {
    if (!processDefaults) processDefaults = this;
}

xDefaults::~xDefaults() {
    if (processDefaults == this) processDefaults = nullptr;
}

xDefaults* xDefaults::instance() {
    return processDefaults;
}

void xDefaults::load(FILE* file, const char** builtinLines) {
    for (; builtinLines && *builtinLines; ++builtinLines)
        addLine(*builtinLines);
    if (!file) return;
    // std::string: appending byte by byte to a QByteArray costs a call each.
    std::string line;
    bool escape = false;
    char chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        for (size_t i = 0; i < got; ++i) {
            const unsigned char c = static_cast<unsigned char>(chunk[i]);
            if (c == 255) continue;
            if (escape) {
                if (c == '\r') continue;
                escape = false;
                // A backslash at the end of a text line joins the next one.
                if (c == '\n') continue;
                line += '\\';
                line += char(c);
                continue;
            }
            if (c == '\n') {
                addLine(QByteArray(line.data(), int(line.size())));
                line.clear();
            } else if (c == '\\') {
                escape = true;
            } else if (c != '\r') {
                line += char(c);
            }
        }
    }
}

void xDefaults::addLine(const char* line) {
    addLine(QByteArray(line ? line : ""));
}

void xDefaults::addLine(const QByteArray& line) {
    xDefltEntry e = parseLine(line);
    setEntry(e.tag, e.value);
}

static bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}

xDefltEntry xDefaults::parseLine(const QByteArray& line) {
    const char* p = line.constData();
    const char* end = p + line.size();
    auto stop = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
    while (p < end && isBlank(*p))
        ++p;
    xDefltEntry e;
    e.tag = QByteArray("");
    e.value = QByteArray("");
    std::string tag;
    while (p < end && !stop(*p) && *p != '=' && !isBlank(*p))
        tag += char(std::toupper(static_cast<unsigned char>(*p++)));
    while (p < end && isBlank(*p))
        ++p;
    if (p >= end || *p != '=') return e;
    ++p;
    while (p < end && isBlank(*p))
        ++p;
    std::string value;
    value.reserve(size_t(end - p));
    for (; p < end && !stop(*p); ++p) {
        const char next = p + 1 < end ? p[1] : '\0';
        if ((*p == '$' || *p == '\\') && next == '$') {
            value.append("$$", 2);
            ++p;
        } else if ((*p == '%' || *p == '\\') && next == '%') {
            value.append("$%", 2);
            ++p;
        } else {
            value += *p;
        }
    }
    e.tag = QByteArray(tag.data(), int(tag.size()));
    e.value = QByteArray(value.data(), int(value.size()));
    return e;
}

// Tags are stored upper-case; most keys already are, and need no copy.
static QByteArray upper(const QByteArray& key) {
    for (char c : key)
        if (std::islower(static_cast<unsigned char>(c))) return key.toUpper();
    return key;
}

const xDefltEntry* xDefaults::findEntry(const QByteArray& key) const {
    auto it = index_.constFind(upper(key));
    return it == index_.constEnd() ? nullptr : &entries_[*it];
}

void xDefaults::setEntry(const QByteArray& tag, const QByteArray& value) {
    QByteArray key = upper(tag);
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[*it].value = value;
        return;
    }
    index_.insert(key, entries_.size());
    entries_.push_back(xDefltEntry{key, value});
}

void xDefaults::set(const char* tag, const char* value) {
    setEntry(QByteArray(tag ? tag : ""), QByteArray(value ? value : ""));
}

const char* xDefaults::value(const char* tag) const {
    const xDefltEntry* e = findEntry(QByteArray(tag ? tag : ""));
    return e ? e->value.constData() : nullptr;
}

const char* xDefaults::get(const char* tag, bool expand) const {
    const xDefltEntry* e = findEntry(QByteArray(tag ? tag : ""));
    if (!e) return nullptr;
    if (!expand) return e->value.constData();
    lastExpanded = expandEntry(e->value, e->tag);
    return lastExpanded.constData();
}

bool xDefaults::get(const QByteArray& tag, QByteArray& out, bool expand) const {
    const xDefltEntry* e = findEntry(tag);
    if (!e) return false;
    out = expand ? expandEntry(e->value, e->tag) : e->value;
    return true;
}

// The patterns of the expansion, matched by hand: a macro is "$", a letter
// or "_", then letters, digits and "_" ($[a-zA-Z_]+[a-zA-Z0-9_]*); a number
// escape is "\" and digits; a hexadecimal one "\", "x" or "X" and hex digits.
static bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
static bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The first macro at or after from: its start and length, or -1.
static int findMacro(const QByteArray& s, int from, int& length) {
    for (int i = std::max(from, 0); i + 1 < s.size(); ++i) {
        if (s[i] != '$' || !identStart(s[i + 1])) continue;
        int j = i + 2;
        while (j < s.size() && identChar(s[j]))
            ++j;
        length = j - i;
        return i;
    }
    return -1;
}

// The first escape at or after from (hex: with x or X), its length, or -1.
static int findEscape(const QByteArray& s, int from, bool hex, int& length) {
    for (int i = std::max(from, 0); i + 1 < s.size(); ++i) {
        if (s[i] != '\\') continue;
        int j = i + 1;
        if (hex) {
            if (s[j] != 'x' && s[j] != 'X') continue;
            ++j;
            int k = j;
            while (k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k])))
                ++k;
            if (k == j) continue;
            length = k - i;
        } else {
            int k = j;
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                ++k;
            if (k == j) continue;
            length = k - i;
        }
        return i;
    }
    return -1;
}

// Replaces the first escape by its character until none is left; a
// character of code 0 removes the sequence.  Only the character at the
// replaced place changed, so a new first match can start no earlier than
// the byte before it: the scan goes on from there.
static void decodeEscapes(QByteArray& s, bool hex) {
    int length = 0;
    for (int at = findEscape(s, 0, hex, length); at >= 0; at = findEscape(s, at - 1, hex, length)) {
        // strtoc reads no further than the match's own digits.
        char c = strtoc(s.constData() + at, nullptr);
        s.replace(at, length, c ? QByteArray(1, c) : QByteArray());
    }
}

// The value without the macro at `at` and every later one.
static QByteArray withoutMacros(const QByteArray& s, int at, int length) {
    QByteArray kept;
    int from = 0;
    for (int m = at; m >= 0; m = findMacro(s, from, length)) {
        kept += s.mid(from, m - from);
        from = m + length;
    }
    return kept + s.mid(from);
}

QByteArray xDefaults::expandEntry(const QByteArray& value, const QByteArray& self) const {
    QByteArray s = value;
    const QByteArray selfKey = upper(self);
    int length = 0, at = findMacro(s, 0, length);
    // Each pass starts again where the first match can be now: an inserted
    // value is expanded in turn, and a "$" just before it may join it.
    int done = 0;
    for (; at >= 0 && done < maxExpansions; ++done) {
        // The name, terminated for getenv, in a buffer of its own (no
        // allocation for the usual short names).
        char small[64];
        std::string big;
        char* name = small;
        if (length > int(sizeof small)) {
            big.resize(size_t(length));
            name = big.data();
        }
        std::memcpy(name, s.constData() + at + 1, size_t(length - 1));
        name[length - 1] = '\0';
        const QByteArray key = QByteArray::fromRawData(name, length - 1);
        const xDefltEntry* e =
            !selfKey.isEmpty() && upper(key) == selfKey ? nullptr : findEntry(key);
        if (e) {
            s.replace(at, length, e->value);
        } else if (const char* env = std::getenv(name)) {
            s.replace(at, length, QByteArray(env));
        } else {
            // An unknown name takes every macro still in the value with it.
            s = withoutMacros(s, at, length);
            break;
        }
        at = findMacro(s, at - 1, length);
    }
    // Defaults that name each other in a ring stop at the limit: what is
    // left of their names is dropped, never passed on as text.
    if (done == maxExpansions && at >= 0) s = withoutMacros(s, at, length);
    decodeEscapes(s, false);
    decodeEscapes(s, true);
    return s;
}

xDefaults::ValueFilter xDefaults::setValueFilter(ValueFilter filter) {
    ValueFilter old = filter_;
    filter_ = filter;
    return old;
}
