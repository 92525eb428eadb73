// Scalar kinds: constructors from text, equality, order and text forms.
#include "ZSLValue.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// Gives the scalar values their behaviour: construction from text, equality, a three-way order and
// a text form. The text forms append to a string the caller owns and never clear it, which lets a
// locale write its inner string between its own brackets. Orders answer with exactly -1, 0 or 1;
// strings, symbols and path components go through this helper, because std::string::compare
// promises only the sign of its result.
int sign(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

void zslAppendInteger(std::string& out, int64_t v) {
    char digits[24];
    out += zslIntegerText(v, digits);
}

void ZSLVoidRep::writeText(std::string& out) const {
    out += "nil";
}

// Only the exact text "true" gives true; "True", "1" and the empty text all give false.
ZSLBooleanRep::ZSLBooleanRep(const char* text)
    : ZSLValueRep(ZT_BOOLEAN), v_(strcmp(text, "true") == 0) {}
void ZSLBooleanRep::writeText(std::string& out) const {
    out += v_ ? "true" : "false";
}
bool ZSLBooleanRep::equal(const ZSLBoolean& other) const {
    return v_ == other->v_;
}
// False sorts before true.
int ZSLBooleanRep::compare(const ZSLBoolean& other) const {
    if (v_ == other->v_) return 0;
    return v_ ? 1 : -1;
}

ZSLIntegerRep::ZSLIntegerRep(const char* text) : ZSLValueRep(ZT_INTEGER), v_(0) {
    // A text that does not begin with a number gives 0.
    long long v = 0;
    // Leading blanks are skipped and reading stops at the first character that does not fit, so "
    // 12abc" gives 12.
    if (sscanf(text, "%lld", &v) == 1) v_ = v;
}
void ZSLIntegerRep::writeText(std::string& out) const {
    zslAppendInteger(out, v_);
}
bool ZSLIntegerRep::equal(const ZSLInteger& other) const {
    return v_ == other->v_;
}
int ZSLIntegerRep::compare(const ZSLInteger& other) const {
    return v_ < other->v_ ? -1 : (v_ > other->v_ ? 1 : 0);
}

// Like the integer form this takes the longest numeric beginning: "1.5x" gives 1.5, and a text
// without a number gives 0.
ZSLFloatRep::ZSLFloatRep(const char* text) : ZSLValueRep(ZT_FLOAT), v_(strtod(text, nullptr)) {}
void ZSLFloatRep::writeText(std::string& out) const {
    char buf[64];
    // The # flag keeps the decimal point and trailing zeros, so 1.0 is written as 1.00000000000000
    // and stays distinguishable from the integer 1. With 15 significant digits, sign and exponent
    // the text stays far below 64 characters, so n is the length really written.
    int n = snprintf(buf, sizeof buf, "%#.15g", v_);
    out.append(buf, n);
}
bool ZSLFloatRep::equal(const ZSLFloat& other) const {
    return v_ == other->v_;
}
int ZSLFloatRep::compare(const ZSLFloat& other) const {
    if (v_ == other->v_) return 0;
    if (v_ < other->v_) return -1;
    return 1;
}

void ZSLStringRep::writeText(std::string& out) const {
    out += '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v_.c_str());
    // Room for the text and its quotes; escapes take two or four characters and may still make the
    // string grow.
    out.reserve(out.size() + v_.size() + 2);
    for (; *p; ++p) {
        // Plain characters go over in runs: a long string is written a
        // character at a time otherwise.
        const unsigned char* run = p;
        while (*p >= 32 && *p < 128 && *p != '"' && *p != '\\')
            ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        // The run may have stopped at the terminator. Going on would write it as an escape and let
        // the loop step past the end of the buffer.
        if (!*p) break;
        unsigned char c = *p;
        switch (c) {
        case '\n':
            out += "\\n";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        if (c < 32 || c >= 128) {
            char buf[8];
            // Three octal digits are written even for small values, so a digit that follows in the
            // text cannot be taken for part of the escape: byte 1 becomes \001, byte 228 becomes
            // \344. The byte must be unsigned here, or values from 128 up would print as negative
            // numbers.
            snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}
bool ZSLStringRep::equal(const ZSLString& other) const {
    return v_ == other->v_;
}
int ZSLStringRep::compare(const ZSLString& other) const {
    return sign(v_.compare(other->v_));
}

ZSLTimeRep::ZSLTimeRep() : ZSLValueRep(ZT_TIME), v_(static_cast<int>(time(nullptr))) {}
void ZSLTimeRep::writeText(std::string& out) const {
    out += "#(2. Juni 1998 17:30:20)";
}
bool ZSLTimeRep::equal(const ZSLTime& other) const {
    return v_ == other->v_;
}

// Splits ".a.b" into "a" and "b". The root path "." and the empty text leave the list of
// components empty.
ZSLPathRep::ZSLPathRep(const char* dotted) : ZSLValueRep(ZT_PATH) {
    if (strcmp(dotted, ".") == 0 || *dotted == '\0') return;
    // The first character is skipped unseen, as the leading dot.
    const char* p = dotted + 1;
    for (;;) {
        const char* dot = strchr(p, '.');
        if (!dot) {
            components_.emplace_back(p);
            return;
        }
        components_.emplace_back(p, dot - p);
        p = dot + 1;
    }
}
void ZSLPathRep::writeText(std::string& out) const {
    if (components_.empty()) {
        out += '.';
        return;
    }
    for (const std::string& c : components_) {
        out += '.';
        out += c;
    }
}
// The empty path is a prefix of every path, and a path is a prefix of itself. The size test also
// keeps the index below within the other path.
bool ZSLPathRep::isPrefixOf(const ZSLPath& other) const {
    const ZSLPathRep* o = other.rep();
    if (components_.size() > o->components_.size()) return false;
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] != o->components_[i]) return false;
    return true;
}
// Drops the first n components: for .a.b.c and n = 1 the result is .b.c, and n at or beyond the
// length gives the empty path.
ZSLPath ZSLPathRep::subPath(int n) const {
    ZSLPath p;
    for (size_t i = n; i < components_.size(); ++i)
        p->append(components_[i]);
    return p;
}
bool ZSLPathRep::equal(const ZSLPath& other) const {
    return components_ == other->components_;
}
// Compares component by component, not as written text: .a.z comes before .a-b because "a" is less
// than "a-b", although '-' sorts before '.'. Where one path is the beginning of the other, the
// shorter comes first.
int ZSLPathRep::compare(const ZSLPath& other) const {
    const std::vector<std::string>& o = other->components_;
    size_t n = std::min(components_.size(), o.size());
    for (size_t i = 0; i < n; ++i) {
        int c = components_[i].compare(o[i]);
        if (c != 0) return sign(c);
    }
    if (components_.size() == o.size()) return 0;
    return components_.size() < o.size() ? -1 : 1;
}

void ZSLSymbolRep::writeText(std::string& out) const {
    if (quoted_) out += '`';
    out += name_;
}
// Quoting does not count: a quoted and an unquoted symbol of the same name are equal, and the
// order below agrees.
bool ZSLSymbolRep::equal(const ZSLSymbol& other) const {
    return name_ == other->name_;
}
int ZSLSymbolRep::compare(const ZSLSymbol& other) const {
    return sign(name_.compare(other->name_));
}

ZSLLocaleRep::ZSLLocaleRep(const ZSLString& text) : ZSLValueRep(ZT_LOCALE), text_(text) {}
void ZSLLocaleRep::writeText(std::string& out) const {
    out += "_(";
    text_->writeText(out);
    out += ')';
}
ZSLString ZSLLocaleRep::value() const {
    return ZSLString(static_cast<ZSLStringRep*>(text_.rep()));
}
bool ZSLLocaleRep::equal(const ZSLLocale& other) const {
    return static_cast<ZSLStringRep*>(text_.rep())->value() ==
           static_cast<ZSLStringRep*>(other->text_.rep())->value();
}
