// Conversion, string and system builtins: tointeger, tofloat, tostring,
// topath, crypt, substring, findfirstnotof, tolower, toascii, filterchars,
// sformat, sleep and z2log.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <crypt.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "ZSLBuiltins.h"
#include "ZSLDispatch.h"
#include "ZSLLog.h"

namespace {
// Implements the conversion, text and system builtins behind one switch on the builtin's code. The
// chosen function tests the argument kinds itself, and where they do not fit it returns the null
// value made here, which is distinct from the void that a handled call gives when it has no
// result. The accessors below cast without a check, so those kind tests have to come first. Texts
// are handled byte by byte, independent of locale and encoding.
ZSLValue notHandled() {
    return ZSLValue(ZSLNull());
}

// The reference points into the value's representation, so the value must outlive its use.
const std::string& str(const ZSLValue& v) {
    return static_cast<ZSLStringRep*>(v.rep())->value();
}
int64_t integer(const ZSLValue& v) {
    return static_cast<ZSLIntegerRep*>(v.rep())->value();
}
// Keeps the lower 32 bits: -1 becomes 4294967295 and 4294967296 becomes 0. Callers that want a
// signed number cast the result back to int32_t.
uint32_t low32(const ZSLValue& v) {
    return static_cast<uint32_t>(integer(v));
}

bool oneString(const ZSLTermRep* t) {
    return t->size() == 1 && t->at(0)->isString();
}
bool twoStrings(const ZSLTermRep* t) {
    return t->size() == 2 && t->at(0)->isString() && t->at(1)->isString();
}

ZSLValue tointeger(const ZSLTermRep* t) {
    if (t->size() != 1) return notHandled();
    const ZSLValue& v = t->at(0);
    if (v->isInteger()) return v;
    if (v->isFloat()) {
        double d = static_cast<ZSLFloatRep*>(v.rep())->value();
        // Not a number gives 0; beyond the range, the nearest end of it.
        if (std::isnan(d)) return ZSLInteger(int64_t(0));
        // As a double this constant rounds up to 2^63, one more than INT64_MAX, so the test must
        // include equality. Converting a double outside the range would be undefined; what passes
        // both tests is cut towards zero, -2.7 to -2.
        if (d >= 9223372036854775807.0) return ZSLInteger(INT64_MAX);
        if (d <= -9223372036854775808.0) return ZSLInteger(INT64_MIN);
        return ZSLInteger(static_cast<int64_t>(d));
    }
    // Follows the integer's own text constructor, so a string without a leading number gives 0 and
    // is not refused.
    if (v->isString()) return ZSLInteger(new ZSLIntegerRep(str(v).c_str()));
    return notHandled();
}

ZSLValue tofloat(const ZSLTermRep* t) {
    if (t->size() != 1) return notHandled();
    const ZSLValue& v = t->at(0);
    if (v->isFloat()) return v;
    if (v->isInteger()) return ZSLFloat(static_cast<double>(integer(v)));
    if (v->isString()) return ZSLFloat(new ZSLFloatRep(str(v).c_str()));
    return notHandled();
}

constexpr int maxPrecision = 1074;

ZSLValue tostring(const ZSLTermRep* t) {
    if (t->size() != 2 || !t->at(0)->isFloat() || !t->at(1)->isInteger()) return notHandled();
    double d = static_cast<ZSLFloatRep*>(t->at(0).rep())->value();
    // A negative precision reaches printf as if none were given, which means six digits.
    int precision = static_cast<int32_t>(low32(t->at(1)));
    // A double has at most 1074 digits after the point (its smallest
    // subnormal); more would only add zeros, and printf cannot write texts
    // beyond 2 GB at all.  So the precision is cut to that.
    if (precision > maxPrecision) precision = maxPrecision;
    // The first pass writes nothing and only measures the text, since a large double with many
    // digits has no small fixed bound.
    int n = snprintf(nullptr, 0, "%.*f", precision, d);
    if (n < 0) return ZSLString("");
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The size was measured just above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
    snprintf(s.data(), s.size(), "%.*f", precision, d);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Takes off the extra byte that snprintf needed for its terminator.
    s.resize(n);
    return ZSLString(std::move(s));
}

ZSLValue topath(const ZSLTermRep* t) {
    if (t->size() != 1) return notHandled();
    if (t->at(0)->isPath()) return t->at(0);
    if (t->at(0)->isString()) return ZSLPath(str(t->at(0)).c_str());
    return notHandled();
}

// Returns null only for unfitting arguments; when the system cannot produce a hash the failure is
// logged and the result is void.
ZSLValue cryptText(const ZSLTermRep* t) {
    if (!oneString(t)) return notHandled();
    // A fresh random salt of the system's preferred method on every call,
    // never one fixed salt for every password.
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, salt, sizeof salt)) {
        ZSL_LOG(3, 40, "crypt(): no salt: %s", strerror(errno));
        return ZSLVoid();
    }
    auto data = std::make_unique<crypt_data>();
    // crypt_r expects its work area zeroed before the first use. The structure is large, so it
    // lives on the heap and not on the stack.
    memset(data.get(), 0, sizeof(crypt_data));
    const char* hash = crypt_r(str(t->at(0)).c_str(), salt, data.get());
    // Failure may show as a null pointer or as a text beginning with '*', which no real hash does,
    // so both are tested.
    if (!hash || hash[0] == '*') {
        ZSL_LOG(3, 40, "crypt(): cannot encrypt: %s", strerror(errno));
        return ZSLVoid();
    }
    return ZSLString(hash);
}

ZSLValue substring(const ZSLTermRep* t) {
    if ((t->size() != 2 && t->size() != 3) || !t->at(0)->isString() || !t->at(1)->isInteger() ||
        (t->size() == 3 && !t->at(2)->isInteger()))
        return notHandled();
    const std::string& s = str(t->at(0));
    // A negative index turns into a very large one here, so the single test below catches it too.
    uint32_t p = low32(t->at(1));
    // An index equal to the size is allowed and gives the empty string. Beyond that, substr would
    // throw.
    if (p > s.size()) {
        ZSL_LOG(3, 32, "Substring index %ld out of range",
                static_cast<long>(static_cast<int32_t>(p)));
        return ZSLString("");
    }
    // Without a third argument the rest of the string is taken. A length reaching past the end is
    // cut by substr: "hello" from 3 with length 10 gives "lo".
    size_t length = t->size() == 3 ? low32(t->at(2)) : std::string::npos;
    return ZSLString(s.substr(p, length));
}

// Gives the zero-based byte position: "aab" with the set "a" gives 2. Void means that every
// character belongs to the set, which holds for an empty text too.
ZSLValue findfirstnotof(const ZSLTermRep* t) {
    if (!twoStrings(t)) return notHandled();
    size_t p = str(t->at(0)).find_first_not_of(str(t->at(1)));
    if (p == std::string::npos) return ZSLVoid();
    return ZSLInteger(static_cast<int64_t>(p));
}

// Changes only A to Z; bytes of multibyte characters pass through unchanged.
ZSLValue tolowerText(const ZSLTermRep* t) {
    if (!oneString(t)) return notHandled();
    std::string s = str(t->at(0));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ZSLString(std::move(s));
}

// Drops bytes with the high bit set and puts nothing in their place, so a UTF-8 character outside
// ASCII vanishes whole.
ZSLValue toascii(const ZSLTermRep* t) {
    if (!oneString(t)) return notHandled();
    std::string s;
    for (char c : str(t->at(0)))
        if (!(static_cast<unsigned char>(c) & 0x80)) s += c;
    return ZSLString(std::move(s));
}

// Keeps the characters found in the set, with their order and repetitions: "banana" with "an"
// gives "anana". An empty set gives an empty string.
ZSLValue filterchars(const ZSLTermRep* t) {
    if (!twoStrings(t)) return notHandled();
    const std::string& set = str(t->at(1));
    std::string s;
    for (char c : str(t->at(0)))
        if (set.find(c) != std::string::npos) s += c;
    return ZSLString(std::move(s));
}

// Replaces %1 to %9 with the arguments after the format and %% with a percent sign. Mistakes in
// the format are logged and the rest is still formatted: with the one argument 5, "%1/%2" gives
// "5/".
ZSLValue sformat(const ZSLTermRep* t) {
    if (t->size() < 1 || !t->at(0)->isString()) return notHandled();
    const std::string& format = str(t->at(0));
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= format.size()) {
            ZSL_LOG(2, 31, "%% in formatstring %s missing a number", zslLogText(t->at(0)).c_str());
            break;
        }
        // Consumes the character after the percent sign in every case, so an unknown one such as
        // in "%x" is dropped together with it.
        char next = format[++i];
        if (next == '%') {
            out += '%';
        } else if (next >= '1' && next <= '9') {
            // A single digit is read, so "%10" means argument 1 followed by a 0. Index 0 is the
            // format itself, which makes the digit usable directly as the index.
            int d = next - '0';
            if (d < t->size()) {
                const ZSLValue& arg = t->at(d);
                // Strings go in bare; their writeText would add quotes and escapes.
                if (arg->isString())
                    out += str(arg);
                else
                    arg->writeText(out);
            } else {
                ZSL_LOG(2, 30, "Illegal argument number %%%d in formatstring %s", d,
                        zslLogText(t->at(0)).c_str());
            }
        } else {
            ZSL_LOG(2, 31, "%% in formatstring %s missing a number", zslLogText(t->at(0)).c_str());
        }
    }
    return ZSLString(std::move(out));
}

ZSLValue sleepFor(const ZSLTermRep* t) {
    if (!t->at(0)->isInteger()) return notHandled();
    int64_t ms = integer(t->at(0));
    if (ms > 0) {
        // For 1500 ms this is 1 s and 500000000 ns; the nanosecond part has to stay below one
        // second or nanosleep refuses it.
        timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal ends nanosleep early with the remaining time stored in left, so the loop sleeps
        // on for just that rest.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    return ZSLVoid();
}

// The level is a path of one component, such as .warning. An unknown name or a longer path logs
// nothing, yet the call counts as handled and gives void.
ZSLValue z2log(const ZSLTermRep* t) {
    if (t->size() != 4 || !t->at(0)->isPath() || !t->at(1)->isString() || !t->at(2)->isInteger() ||
        !t->at(3)->isString())
        return notHandled();
    const ZSLPathRep* level = static_cast<ZSLPathRep*>(t->at(0).rep());
    // The position in this table is the level number passed to the logger, .error being 3, so the
    // order matters and the loop bound must match the count.
    static const char* const names[] = {"debug", "milestone", "warning",
                                        "error", "security",  "internal"};
    if (level->length() == 1) {
        for (int l = 0; l < 6; ++l) {
            if (level->component(0) != names[l]) continue;
            // The script's text goes in as an argument of "%s", so percent signs in it are not
            // read as format directives.
            logMessage(l, str(t->at(1)).c_str(), static_cast<int32_t>(low32(t->at(2))), "%s",
                       str(t->at(3)).c_str());
            break;
        }
    }
    return ZSLVoid();
}
} // namespace

namespace zslbuiltin {
// Entry point for these builtins; a code without a case here gives null, just as unfitting
// arguments do.
ZSLValue stringBuiltin(int code, const ZSLTermRep* t) {
    switch (code) {
    case DC_TOINTEGER:
        return tointeger(t);
    case DC_TOFLOAT:
        return tofloat(t);
    case DC_TOSTRING:
        return tostring(t);
    case DC_TOPATH:
        return topath(t);
    case DC_CRYPT:
        return cryptText(t);
    case DC_SUBSTRING:
        return substring(t);
    case DC_FINDFIRSTNOTOF:
        return findfirstnotof(t);
    case DC_TOLOWER:
        return tolowerText(t);
    case DC_TOASCII:
        return toascii(t);
    case DC_FILTERCHARS:
        return filterchars(t);
    case DC_SFORMAT:
        return sformat(t);
    case DC_SLEEP:
        return sleepFor(t);
    case DC_Z2LOG:
        return z2log(t);
    default:
        return notHandled();
    }
}
} // namespace zslbuiltin
