// The leaf elements of AnyAgent's syntax language: runs of characters,
// numbers, booleans, addresses and names at the cursor.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "AnyAgent.h"
#include "AnyAgentSyntax.h"
#include "Z2Log.h"

namespace {
const char* const component = "anyagent";

// The bounds test lets callers probe past the end of the line. The cast is needed because isdigit
// is undefined for a negative char.
bool isDigitAt(const std::string& s, size_t p) {
    return p < s.size() && isdigit(static_cast<unsigned char>(s[p]));
}
bool isAlphaAt(const std::string& s, size_t p) {
    return p < s.size() && isalpha(static_cast<unsigned char>(s[p]));
}

// The run at pos of bytes in chars (or, negated, of bytes not in chars).
size_t runLength(const std::string& s, size_t pos, const std::string& chars, bool negated) {
    size_t end = negated ? s.find_first_of(chars, pos) : s.find_first_not_of(chars, pos);
    return (end == std::string::npos ? s.size() : end) - pos;
}

// A run of no bytes gives an empty string, not Null, so callers that need at least one byte test
// the length first.
ZSLValue run(AnyAgentCursor& cursor, const std::string& chars, bool negated) {
    const std::string& s = *cursor.line;
    size_t n = runLength(s, cursor.pos, chars, negated);
    ZSLString answer(s.substr(cursor.pos, n));
    cursor.pos += n;
    return answer;
}

// At least one byte is required unless quiet, when an empty string is a success.
ZSLValue separator(AnyAgentCursor& cursor, const std::string& chars, bool quiet) {
    if (runLength(*cursor.line, cursor.pos, chars, false) == 0 && !quiet)
        return ZSLValue(ZSLNull());
    return run(cursor, chars, false);
}

// A leading "^" negates the set: "^:" on "host:80" takes "host". An empty run fails whether or not
// the parse is quiet, except when no characters are given: "" then succeeds with nothing, and "^"
// alone takes the rest of the line, line feed included.
ZSLValue string(AnyAgentCursor& cursor, const std::string& parameter) {
    bool negated = !parameter.empty() && parameter[0] == '^';
    std::string chars = negated ? parameter.substr(1) : parameter;
    if (runLength(*cursor.line, cursor.pos, chars, negated) == 0 && !chars.empty())
        return ZSLValue(ZSLNull());
    return run(cursor, chars, negated);
}

// Quiet suppresses the message only; the result is a failure in both cases.
ZSLValue fail(bool quiet, int number, const char* text) {
    if (!quiet) logMessage(3, component, number, "%s", text);
    return ZSLValue(ZSLNull());
}

// Unsigned decimal digits only, so "-5" fails at the sign.
ZSLValue number(AnyAgentCursor& cursor, bool quiet) {
    const std::string& s = *cursor.line;
    if (!isDigitAt(s, cursor.pos)) return fail(quiet, 205, "*** not a number");
    int64_t v = 0;
    for (; isDigitAt(s, cursor.pos); ++cursor.pos) {
        int digit = s[cursor.pos] - '0';
        // Too large a number sticks at INT64_MAX while its remaining digits are still taken. The
        // test comes before the multiplication, which would overflow: for digit 7 the limit is
        // 922337203685477580, which still fits exactly, and for digit 8 it is one less.
        v = v > (INT64_MAX - digit) / 10 ? INT64_MAX : v * 10 + digit;
    }
    return ZSLInteger(v);
}

// There is no prefix: "1F" gives 1 * 16 + 15 = 31, but "0x1F" gives 0 and stops at the "x".
ZSLValue hexval(AnyAgentCursor& cursor, bool quiet) {
    const std::string& s = *cursor.line;
    auto isHex = [&](size_t p) {
        return p < s.size() && isxdigit(static_cast<unsigned char>(s[p]));
    };
    if (!isHex(cursor.pos)) return fail(quiet, 206, "*** not a hex value");
    uint64_t v = 0;
    for (; isHex(cursor.pos); ++cursor.pos) {
        char c = s[cursor.pos];
        int digit = isdigit(static_cast<unsigned char>(c)) ? c - '0' : tolower(c) - 'a' + 10;
        // Unsigned, so that more than 16 digits wrap and keep the low 64 bits. Sixteen "f" digits
        // come out as -1 after the conversion to a signed value.
        v = v * 16 + static_cast<uint64_t>(digit);
    }
    return ZSLInteger(static_cast<int64_t>(v));
}

// Lower case only, and the word need not end there: "none" gives false and leaves "ne" for the
// next element.
ZSLValue boolean(AnyAgentCursor& cursor, bool quiet) {
    const std::string& s = *cursor.line;
    if (s.compare(cursor.pos, 3, "yes") == 0) {
        cursor.pos += 3;
        return ZSLBoolean(true);
    }
    if (s.compare(cursor.pos, 2, "no") == 0) {
        cursor.pos += 2;
        return ZSLBoolean(false);
    }
    return fail(quiet, 204, "*** not a bool");
}

// Takes digits, an optional dot and more digits, without a sign. A failure here is not logged,
// quiet or not.
ZSLValue floating(AnyAgentCursor& cursor, bool tracing) {
    const std::string& s = *cursor.line;
    if (tracing) logMessage(0, component, 49, "parseFloat (%s)", s.c_str() + cursor.pos);
    if (!isDigitAt(s, cursor.pos) && (cursor.pos >= s.size() || s[cursor.pos] != '.'))
        return ZSLValue(ZSLNull());
    size_t start = cursor.pos;
    while (isDigitAt(s, cursor.pos))
        ++cursor.pos;
    if (cursor.pos < s.size() && s[cursor.pos] == '.') ++cursor.pos;
    while (isDigitAt(s, cursor.pos))
        ++cursor.pos;
    // The conversion reads from the start as far as it can, which may be
    // past the cursor (an exponent).
    float f = 0;
    // A lone "." passes the test above but converts to nothing, and so gives 0.
    if (sscanf(s.c_str() + start, "%f", &f) != 1) f = 0;
    return ZSLFloat(static_cast<double>(f));
}

ZSLValue ip4Number(AnyAgentCursor& cursor) {
    const std::string& s = *cursor.line;
    int64_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (!isDigitAt(s, cursor.pos)) {
            logMessage(3, component, 201, "parseIp4Number not starting with digit");
            return ZSLVoid();
        }
        long long v = 0;
        // The cap keeps a long run of digits from overflowing and lets the value fit the int in
        // the message below.
        for (; isDigitAt(s, cursor.pos); ++cursor.pos)
            v = std::min<long long>(v * 10 + (s[cursor.pos] - '0'), INT_MAX);
        if (v > 255) {
            logMessage(3, component, 202, "parseIp4Number bad value %d", static_cast<int>(v));
            return ZSLVoid();
        }
        address = address * 256 + v;
        // No dot is looked for after the fourth part, so "10.0.0.1.5" leaves ".5" unread.
        if (part == 3) break;
        if (cursor.pos >= s.size() || s[cursor.pos] != '.') {
            logMessage(3, component, 203, "parseIp4Number no dot, %d", part);
            return ZSLVoid();
        }
        ++cursor.pos;
    }
    return ZSLInteger(address);
}

// The caller measures the name first; a length of 0 means there is none and leaves the cursor in
// place.
ZSLValue name(AnyAgentCursor& cursor, size_t length, bool quiet, int number, const char* text) {
    if (length == 0) return fail(quiet, number, text);
    ZSLString answer(cursor.line->substr(cursor.pos, length));
    cursor.pos += length;
    return answer;
}
} // namespace

size_t hostnameLength(const std::string& s, size_t pos) {
    if (!isAlphaAt(s, pos)) return 0;
    size_t p = pos + 1;
    while (p < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[p]);
        // A dot is taken only when a letter follows: "db1.x." gives 5 and leaves the last dot, and
        // "host.1" gives 4.
        if (isalpha(c) || isdigit(c) || c == '_' || (c == '.' && isAlphaAt(s, p + 1)))
            ++p;
        else
            break;
    }
    return p - pos;
}

// An underscore ends the name, unlike in a host name: "bob_1" gives 3.
size_t usernameLength(const std::string& s, size_t pos) {
    if (!isAlphaAt(s, pos)) return 0;
    size_t p = pos + 1;
    while (p < s.size() && isalnum(static_cast<unsigned char>(s[p])))
        ++p;
    return p - pos;
}

// The reference leads into the term's own string or to the static empty one, so it must not
// outlive the term.
const std::string& syntaxCharacters(const ZSLTermRep* term) {
    static const std::string none;
    if (term->size() < 1 || !term->at(0)->isString()) return none;
    return static_cast<ZSLStringRep*>(term->at(0).rep())->value();
}

// The argument counts checked here are what let parseElement use at(0) and at(1) without looking
// at the size. A known name with a wrong count is AE_NONE, which parseData reports as an unknown
// term.
AnyAgentElement syntaxElement(const ZSLTermRep* term) {
    // Arguments needed: at least min, at most max (-1: any number).
    struct Shape {
        AnyAgentElement element;
        int min;
        int max;
    };
    static const std::unordered_map<std::string, Shape> elements = {
        {"Optional", {AE_OPTIONAL, 1, -1}},
        {"Continue", {AE_CONTINUE, 1, -1}},
        {"Choice", {AE_CHOICE, 1, -1}},
        {"Sequence", {AE_SEQUENCE, 1, -1}},
        {"List", {AE_LIST, 2, 2}},
        {"Tuple", {AE_TUPLE, 1, -1}},
        {"Var", {AE_VAR, 1, -1}},
        {"Name", {AE_NAME, 1, 1}},
        {"Value", {AE_VALUE, 1, 1}},
        {"Skip", {AE_SKIP, 0, -1}},
        {"Separator", {AE_SEPARATOR, 1, 1}},
        {"Whitespace", {AE_WHITESPACE, 0, -1}},
        {"String", {AE_STRING, 1, 1}},
        {"Or", {AE_OR, 2, 2}},
        {"Number", {AE_NUMBER, 0, -1}},
        {"Hexval", {AE_HEXVAL, 0, -1}},
        {"Boolean", {AE_BOOLEAN, 0, -1}},
        {"Float", {AE_FLOAT, 0, -1}},
        {"Ip4Number", {AE_IP4NUMBER, 0, -1}},
        {"Hostname", {AE_HOSTNAME, 0, -1}},
        {"Username", {AE_USERNAME, 0, -1}}};
    const std::string& name = term->name();
    int n = term->size();
    // Decided before the table, whose names all start with a capital, so a field name cannot clash
    // with an element.
    if (!name.empty() && islower(static_cast<unsigned char>(name[0])))
        return n == 1 ? AE_NAMED : AE_NONE;
    auto it = elements.find(name);
    if (it == elements.end()) return AE_NONE;
    const Shape& shape = it->second;
    if (n < shape.min || (shape.max >= 0 && n > shape.max)) return AE_NONE;
    return shape.element;
}

// The cursor must have a line, which parseData makes sure of before it gets here. String, Float
// and Ip4Number do not take quiet into account.
ZSLValue scanLeaf(AnyAgentElement element, const ZSLTermRep* term, AnyAgentCursor& cursor,
                  bool quiet, bool tracing) {
    switch (element) {
    case AE_SEPARATOR:
        return separator(cursor, syntaxCharacters(term), quiet);
    case AE_WHITESPACE:
        return separator(cursor, " \t", quiet);
    case AE_STRING:
        return string(cursor, syntaxCharacters(term));
    case AE_NUMBER:
        return number(cursor, quiet);
    case AE_HEXVAL:
        return hexval(cursor, quiet);
    case AE_BOOLEAN:
        return boolean(cursor, quiet);
    case AE_FLOAT:
        return floating(cursor, tracing);
    case AE_IP4NUMBER:
        return ip4Number(cursor);
    case AE_HOSTNAME:
        return name(cursor, hostnameLength(*cursor.line, cursor.pos), quiet, 207,
                    "*** bad hostname");
    case AE_USERNAME:
        return name(cursor, usernameLength(*cursor.line, cursor.pos), quiet, 208,
                    "*** bad username");
    default:
        return ZSLValue(ZSLNull());
    }
}
