// Date parser: a tokenizer with word tables and a parser for the date
// grammar (times, zones, dates and relative items).
#include "parsedate.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

namespace vonk {

namespace {

// Turns date text into seconds since 1970. A Parser first cuts the text into tokens with date_lex,
// where LookupWord sorts the words, then reads them item by item into a State. parsedate turns
// down a State with two dates or two times, has Convert reckon the fields as UTC seconds, and adds
// the relative seconds and then the relative months. Bad syntax or an impossible field gives
// false, or -1 from the one-argument form.
enum Tok {
    tEOF,
    tERR,
    tDAY,
    tDAYZONE,
    tMERIDIAN,
    tMONTH,
    tMONTH_UNIT,
    tSEC_UNIT,
    tSNUMBER,
    tUNUMBER,
    tZONE,
    tCOLON,
    tSLASH,
    tCOMMA,
    tOTHER,
};

enum Meridian { MERam, MERpm, MER24 };
// A daylight zone word sets DSTon, a standard or numeric zone DSToff. DSTmaybe stays when the text
// names no zone, and Convert then asks the local time rules.
enum DstMode { DSTon, DSToff, DSTmaybe };

// What value holds depends on type: the number itself, a month from 1, a zone's minutes west of
// UTC, a unit's size, a Meridian, or the character of a tOTHER.
struct Token {
    Tok type;
    long value;
};

struct Word {
    const char* name;
    Tok type;
    long value;
};

// Full names in lower case; LookupWord matches abbreviations by their first three letters. Months
// count from 1 to index DaysNormal. date() drops the weekday's number, so a weekday that does not
// fit the date is no error.
const Word MonthDayTable[] = {
    {"january", tMONTH, 1},  {"february", tMONTH, 2},  {"march", tMONTH, 3},
    {"april", tMONTH, 4},    {"may", tMONTH, 5},       {"june", tMONTH, 6},
    {"july", tMONTH, 7},     {"august", tMONTH, 8},    {"september", tMONTH, 9},
    {"october", tMONTH, 10}, {"november", tMONTH, 11}, {"december", tMONTH, 12},
    {"sunday", tDAY, 0},     {"monday", tDAY, 1},      {"tuesday", tDAY, 2},
    {"wednesday", tDAY, 3},  {"thursday", tDAY, 4},    {"friday", tDAY, 5},
    {"saturday", tDAY, 6},
};

// Months vary in length, so years and months are counted in months and the other units in seconds.
// Plurals are left out because LookupWord takes off a final "s".
const Word UnitsTable[] = {
    {"year", tMONTH_UNIT, 12}, {"month", tMONTH_UNIT, 1}, {"week", tSEC_UNIT, 604800},
    {"day", tSEC_UNIT, 86400}, {"hour", tSEC_UNIT, 3600}, {"minute", tSEC_UNIT, 60},
    {"min", tSEC_UNIT, 60},    {"second", tSEC_UNIT, 1},  {"sec", tSEC_UNIT, 1},
};

// Minutes west of UTC, negative to the east. A tDAYZONE entry carries the standard offset, and
// Convert takes off the daylight hour: "edt" is 300 like "est" but ends up four hours from UTC.
const Word TimezoneTable[] = {
    {"gmt", tZONE, 0},        {"ut", tZONE, 0},         {"utc", tZONE, 0},
    {"cut", tZONE, 0},        {"z", tZONE, 0},          {"wet", tZONE, 0},
    {"bst", tDAYZONE, 0},     {"nst", tZONE, 210},      {"ndt", tDAYZONE, 210},
    {"ast", tZONE, 240},      {"adt", tDAYZONE, 240},   {"est", tZONE, 300},
    {"edt", tDAYZONE, 300},   {"cst", tZONE, 360},      {"cdt", tDAYZONE, 360},
    {"mst", tZONE, 420},      {"mdt", tDAYZONE, 420},   {"pst", tZONE, 480},
    {"pdt", tDAYZONE, 480},   {"yst", tZONE, 540},      {"ydt", tDAYZONE, 540},
    {"akst", tZONE, 540},     {"akdt", tDAYZONE, 540},  {"hst", tZONE, 600},
    {"hast", tZONE, 600},     {"hadt", tDAYZONE, 600},  {"ces", tDAYZONE, -60},
    {"cest", tDAYZONE, -60},  {"mezt", tDAYZONE, -60},  {"mez", tZONE, -60},
    {"cet", tZONE, -60},      {"met", tZONE, -60},      {"eet", tZONE, -120},
    {"msk", tZONE, -180},     {"msd", tDAYZONE, -180},  {"wast", tZONE, -480},
    {"wadt", tDAYZONE, -480}, {"hkt", tZONE, -480},     {"cct", tZONE, -480},
    {"jst", tZONE, -540},     {"kst", tZONE, -540},     {"kdt", tZONE, -540},
    {"cast", tZONE, -570},    {"cadt", tDAYZONE, -570}, {"east", tZONE, -600},
    {"eadt", tDAYZONE, -600}, {"nzst", tZONE, -720},    {"nzdt", tDAYZONE, -720},
};

template <size_t N> const Word* find_exact(const Word (&table)[N], const char* w) {
    for (const Word& e : table)
        if (strcmp(e.name, w) == 0) return &e;
    return nullptr;
}

// Expects lower case and writes into buff. The tables are tried in a fixed order: months and days,
// zones, units, units without a plural "s", then the word with its dots removed.
Token LookupWord(char* buff, int length) {
    (void)length;
    size_t len = strlen(buff);
    // "jan" and "jan." both count as abbreviations; other lengths must match the full name.
    bool abbrev = len == 3 || (len == 4 && buff[3] == '.');
    for (const Word& e : MonthDayTable) {
        if (abbrev ? strncmp(buff, e.name, 3) == 0 : strcmp(buff, e.name) == 0)
            return {e.type, e.value};
    }
    if (const Word* e = find_exact(TimezoneTable, buff)) return {e->type, e->value};
    if (const Word* e = find_exact(UnitsTable, buff)) return {e->type, e->value};
    if (len > 1 && buff[len - 1] == 's') {
        buff[len - 1] = '\0';
        const Word* e = find_exact(UnitsTable, buff);
        buff[len - 1] = 's';
        if (e) return {e->type, e->value};
    }
    // Squeezes the dots out in place, so that "a.m." is found as "am" and "e.s.t." as "est".
    bool dots = false;
    char* q = buff;
    for (char* p = buff; *p; p++) {
        if (*p == '.')
            dots = true;
        else
            *q++ = *p;
    }
    *q = '\0';
    if (strcmp(buff, "am") == 0) return {tMERIDIAN, MERam};
    if (strcmp(buff, "pm") == 0) return {tMERIDIAN, MERpm};
    if (dots)
        if (const Word* e = find_exact(TimezoneTable, buff)) return {e->type, e->value};
    // An unknown word passes for a zone at UTC. Right after a time it is accepted as such; where
    // item() expects a new item it fails the parse.
    return {tZONE, 0};
}

// Takes one token from p and moves p past it. Blanks, parenthesized comments and a sign with no
// digit behind it yield no token, so "5-Jan-2024" reads like "5 Jan 2024".
Token date_lex(const char*& p) {
    for (;;) {
        while (isspace(static_cast<unsigned char>(*p)))
            p++;
        // Comments may nest, and a backslash takes the next character out of the depth count. A
        // comment cut off by the end of the text or a CR, or holding a non-ASCII byte, is an
        // error.
        if (*p == '(') {
            int depth = 0;
            do {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c == '\0' || c == '\r' || c > 127) return {tERR, 0};
                if (c == '\\') {
                    p++;
                    unsigned char d = static_cast<unsigned char>(*p);
                    if (d == '\0' || d == '\r' || d > 127) return {tERR, 0};
                } else if (c == '(')
                    depth++;
                else if (c == ')')
                    depth--;
                p++;
            } while (depth > 0);
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (!c) return {tEOF, 0};
        bool sign = (c == '+' || c == '-');
        if (sign && !isdigit(static_cast<unsigned char>(p[1]))) {
            p++;
            continue;
        }
        if (sign || isdigit(c)) {
            bool neg = c == '-';
            if (sign) p++;
            long v = 0;
            for (; isdigit(static_cast<unsigned char>(*p)); p++)
                if (v < 100000000L) v = v * 10 + (*p - '0');
            return {sign ? tSNUMBER : tUNUMBER, neg ? -v : v};
        }
        if (isalpha(c)) {
            char buff[20];
            int n = 0;
            for (; isalpha(static_cast<unsigned char>(*p)) || *p == '.'; p++)
                if (n < 19) buff[n++] = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
            buff[n] = '\0';
            return LookupWord(buff, n);
        }
        p++;
        if (c == ':') return {tCOLON, 0};
        if (c == '/') return {tSLASH, 0};
        if (c == ',') return {tCOMMA, 0};
        return {tOTHER, c};
    }
}

// What the items have filled in so far. Fields not given keep their defaults: a date without a
// time means midnight UTC, less an hour if local daylight time is then in force.
struct State {
    long year = 0, month = 0, day = 0;
    // Minutes west of UTC, to be added to the written time: "-0500" is stored as 300.
    long timezone = 0;
    DstMode dst = DSTmaybe;
    long hour = 0, minutes = 0, seconds = 0;
    Meridian meridian = MER24;
    long rel_seconds = 0, rel_month = 0;
    int have_date = 0, have_time = 0, have_rel = 0;
};

const int DaysNormal[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Convert takes years from 1970 to 2038, where 2000 is a leap year too, so dividing by four is
// enough.
bool is_leap(long year) {
    // The table of leap years covers 1972 to 2036.
    return year >= 1972 && year <= 2036 && (year - 1972) % 4 == 0;
}

// Seconds since midnight, or -1 for fields out of range. Seconds of 60 and 61 pass and run over
// into the next minute.
long ToSeconds(long hours, long minutes, long seconds, Meridian m) {
    if (minutes < 0 || minutes > 59 || seconds < 0 || seconds > 61) return -1;
    if (m == MER24) {
        if (hours < 0 || hours > 23) return -1;
    } else {
        if (hours < 1 || hours > 12) return -1;
        // Twelve counts as zero before the pm shift: 12 am gives hour 0 and 12 pm gives hour 12.
        if (hours == 12) hours = 0;
        if (m == MERpm) hours += 12;
    }
    return (hours * 60L + minutes) * 60L + seconds;
}

// None when the fields are no date; a date east of Greenwich just after the
// epoch may well come out as -1.
std::optional<time_t> Convert(long month, long day, long year, long hours, long minutes,
                              long seconds, Meridian meridian, DstMode dst, long timezone) {
    // Short years are moved into range: 99 becomes 1999, while 24 becomes 1924 and then 2024. 69
    // ends as 2069 and is refused below.
    if (year < 0) year = -year;
    if (year < 100) year += 1900;
    if (year <= 1969) year += 100;
    if (year < 1970 || year > 2038 || month < 1 || month > 12) return std::nullopt;
    int mlen = DaysNormal[month] + (month == 2 && is_leap(year) ? 1 : 0);
    if (day < 1 || day > mlen) return std::nullopt;
    long tod = ToSeconds(hours, minutes, seconds, meridian);
    if (tod < 0) return std::nullopt;
    long days = day - 1;
    for (long m = 1; m < month; m++)
        days += DaysNormal[m] + (m == 2 && is_leap(year) ? 1 : 0);
    for (long y = 1970; y < year; y++)
        days += is_leap(y) ? 366 : 365;
    // West is positive, so the zone is added. Midnight on 2 February 1970 at "-0500" is 32 days
    // plus 300 minutes: 2764800 + 18000 = 2782800.
    time_t t = static_cast<time_t>(days) * 86400 + tod + timezone * 60;
    if (dst == DSTon)
        t -= 3600;
    else if (dst == DSTmaybe) {
        struct tm tmv;
        if (localtime_r(&t, &tmv) && tmv.tm_isdst > 0) t -= 3600;
    }
    return t;
}

// The distance from start to future, corrected by the difference of their local hours so that the
// clock reading is kept: if start falls at 10 and future at 11, an hour is taken off.
time_t DSTcorrect(time_t start, time_t future) {
    struct tm a, b;
    localtime_r(&start, &a);
    localtime_r(&future, &b);
    long sh = (a.tm_hour + 1) % 24, fh = (b.tm_hour + 1) % 24;
    return (future - start) + (sh - fh) * 3600L;
}

// Returns the seconds to add for a shift of months, not a new time. A day the target month lacks
// makes Convert fail and the result 0, so 31 January plus one month stays where it is.
time_t RelativeMonth(time_t start, long months, long timezone) {
    if (!months) return 0;
    struct tm tmv;
    localtime_r(&start, &tmv);
    // Months are counted from year 0 with January as 0, so a shift carries over the year: November
    // 2023 plus 3 is 24289, which splits into year 2024 and month 2.
    long m = 12L * (tmv.tm_year + 1900) + tmv.tm_mon + months;
    long year = m / 12;
    long month = m % 12 + 1;
    std::optional<time_t> t = Convert(month, tmv.tm_mday, year, tmv.tm_hour, tmv.tm_min, tmv.tm_sec,
                                      MER24, DSTmaybe, timezone);
    if (!t) return 0;
    return DSTcorrect(start, *t);
}

class Parser {
  public:
    // The list ends with a tEOF or tERR token and is never empty, which peek() and next() rely on.
    explicit Parser(const char* text) {
        const char* p = text;
        for (;;) {
            Token t = date_lex(p);
            toks.push_back(t);
            if (t.type == tEOF || t.type == tERR) break;
        }
    }

    bool parse() {
        while (peek().type != tEOF)
            if (!item()) return false;
        return true;
    }

    State s;

  private:
    std::vector<Token> toks;
    size_t pos = 0;

    const Token& peek(size_t ahead = 0) const {
        size_t i = pos + ahead;
        return i < toks.size() ? toks[i] : toks.back();
    }
    // Does not step past the closing token, so reading too far returns it again.
    Token next() { return toks[pos < toks.size() - 1 ? pos++ : pos]; }
    bool accept(Tok t) {
        if (peek().type != t) return false;
        pos++;
        return true;
    }

    // numeric zone: signed hhmm, +hhmm east of UTC
    bool numzone(long v, long& west) {
        // The digits are hhmm, not a count: 130 is 1 * 60 + 30 = 90 minutes, stored as -90 for
        // "+0130".
        long a = v < 0 ? -v : v;
        if (a > 9999 || a % 100 > 59) return false;
        long mins = (a / 100) * 60 + a % 100;
        west = v < 0 ? mins : -mins;
        return true;
    }

    // A leading number is ambiguous, so the token behind it decides: a slash or month makes it a
    // date, a unit a relative item, anything else a time.
    bool item() {
        const Token& t = peek();
        switch (t.type) {
        case tUNUMBER:
            switch (peek(1).type) {
            case tSLASH:
            case tMONTH:
                return date();
            case tSEC_UNIT:
            case tMONTH_UNIT:
                return relative();
            default:
                return time_and_zone();
            }
        case tSNUMBER:
            return relative();
        case tMONTH:
        case tDAY:
            return date();
        default:
            return false;
        }
    }

    // Items add up and may be negative: "2 weeks -1 day" gives 1209600 - 86400 seconds, and "1
    // year" gives 12 months.
    bool relative() {
        Token n = next();
        Token u = next();
        if (u.type == tSEC_UNIT)
            s.rel_seconds += n.value * u.value;
        else if (u.type == tMONTH_UNIT)
            s.rel_month += n.value * u.value;
        else
            return false;
        s.have_rel++;
        return true;
    }

    bool time_and_zone() {
        Token h = next();
        if (accept(tCOLON)) {
            if (peek().type != tUNUMBER) return false;
            s.hour = h.value;
            s.minutes = next().value;
            s.seconds = 0;
            if (accept(tCOLON)) {
                if (peek().type != tUNUMBER) return false;
                s.seconds = next().value;
            }
            if (peek().type == tMERIDIAN)
                s.meridian = static_cast<Meridian>(next().value);
            else if (peek().type == tSNUMBER) {
                s.meridian = MER24;
                s.dst = DSToff;
                if (!numzone(next().value, s.timezone)) return false;
            } else
                s.meridian = MER24;
        } else {
            // Without a colon, a number below 100 is an hour and a larger one is hhmm: 1430
            // becomes 14 and 30. Convert checks the ranges later.
            if (h.value < 100) {
                s.hour = h.value;
                s.minutes = 0;
            } else {
                s.hour = h.value / 100;
                s.minutes = h.value % 100;
            }
            s.seconds = 0;
            s.meridian = MER24;
            if (peek().type == tMERIDIAN) s.meridian = static_cast<Meridian>(next().value);
        }
        s.have_time++;
        return zone();
    }

    // an optional zone right after a time
    bool zone() {
        const Token& t = peek();
        if (t.type == tZONE) {
            long off = next().value;
            s.timezone = off;
            s.dst = DSToff;
            // Allows an offset behind a zone of value 0, as in "GMT+0200"; the offset then
            // replaces the zone.
            if (off == 0 && peek().type == tSNUMBER) return numzone(next().value, s.timezone);
            return true;
        }
        if (t.type == tDAYZONE) {
            s.timezone = next().value;
            s.dst = DSTon;
            return true;
        }
        if (t.type == tSNUMBER) {
            s.dst = DSToff;
            return numzone(next().value, s.timezone);
        }
        return true;
    }

    bool date() {
        Token a = next();
        s.have_date++;
        if (a.type == tDAY) {
            // A weekday needs the whole form "Mon, 5 Jan 2024", comma and year included.
            if (!accept(tCOMMA) || peek().type != tUNUMBER) return false;
            s.day = next().value;
            if (peek().type != tMONTH) return false;
            s.month = next().value;
            if (peek().type != tUNUMBER) return false;
            s.year = next().value;
            return true;
        }
        if (a.type == tMONTH) {
            if (peek().type != tUNUMBER) return false;
            s.month = a.value;
            s.day = next().value;
            // The year needs the comma. Without it the next number is left for item(), so "Jan 5
            // 10:30" reads 10:30 as the time.
            if (accept(tCOMMA)) {
                if (peek().type != tUNUMBER) return false;
                s.year = next().value;
            }
            return true;
        }
        // a is a number
        if (accept(tSLASH)) {
            if (peek().type != tUNUMBER) return false;
            long b = next().value;
            if (accept(tSLASH)) {
                if (peek().type != tUNUMBER) return false;
                long c = next().value;
                // A first number above 100 can be no month, so 2024/1/5 is read as year, month,
                // day and 1/5/24 as month, day, year.
                if (a.value > 100) {
                    s.year = a.value;
                    s.month = b;
                    s.day = c;
                } else {
                    s.month = a.value;
                    s.day = b;
                    s.year = c;
                }
            } else {
                s.month = a.value;
                s.day = b;
            }
            return true;
        }
        // N month [N]
        s.day = a.value;
        s.month = next().value;
        if (peek().type == tUNUMBER) s.year = next().value;
        return true;
    }
};

} // namespace

// Leaves when untouched on failure. Relative items alone are not enough: a date or a time must be
// there.
bool parsedate(const char* text, time_t& when) {
    if (!text) return false;
    Parser p(text);
    if (!p.parse()) return false;
    State& s = p.s;
    if (s.have_time > 1 || s.have_date > 1 || (!s.have_date && !s.have_time)) return false;
    std::optional<time_t> t = Convert(s.month, s.day, s.year, s.hour, s.minutes, s.seconds,
                                      s.meridian, s.dst, s.timezone);
    if (!t) return false;
    when = *t + s.rel_seconds;
    // The months are counted from the time already shifted by the relative seconds, so the order
    // of these two steps matters.
    when += RelativeMonth(when, s.rel_month, s.timezone);
    return true;
}

time_t parsedate(const char* text) {
    time_t t = 0;
    if (!parsedate(text, t)) return -1;
    // Here -1 means failure, so a date that really falls one second before the epoch is returned
    // as 0.
    return t == -1 ? 0 : t;
}

} // namespace vonk
