// Date parser: header dates to seconds, and the texts that are not dates.
#include "parsedate.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

using namespace vonk;

namespace {

class VonkDate : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(VonkDate, Table) {
    const std::pair<const char*, long> cases[] = {
        {"Mon, 12 Jan 1998 10:20:30 GMT", 884600430},
        {"12 Jan 98 10:20 GMT", 884600400},
        {"12 Jan 98 10:20 -0500", 884600400 + 5 * 3600},
        {"12 Jan 98 10:20 +0130", 884600400 - 90 * 60},
        {"12 Jan 1998 10:20 EST", 884600400 + 5 * 3600},
        {"12 Jan 1998 10:20 EDT", 884600400 + 4 * 3600},
        {"12 Jan 1998 10:20 MET", 884600400 - 3600},
        {"12 Jan 1998 10:20 GMT+0100", 884600400 - 3600},
        {"Jan 12, 1998", 884563200},
        {"january 12", 947635200}, // no year: 0 becomes 1900, then 2000
        {"1/12/98", 884563200},
        {"1998/1/12", 884563200},
        {"12 Jan 05", 1105488000},
        {"12 jan 1998 10:20 pm", 884600400 + 12 * 3600},
        {"12 jan 1998 12:00 a.m.", 884563200},
        {"12 Jan 1998 1020", 884600400},
        {"12 Jan 1998 10:20 foo", 884600400}, // unknown word after a time: zone 0
        {"(comment) Mon, 12 Jan (x (nested)) 1998 10:20:30 GMT", 884600430},
        {"12 Jan 1998 +1 day", 884563200 + 86400},
        {"12 Jan 1998 -2 hours", 884563200 - 7200},
        {"12 Jan 1998 2 months", 889660800},
        {"sep 1 1998", -1}, // "month N N": the year becomes a second time (19:98)
        {"1 sep 1998", 904608000},
        {"29 Feb 2000", 951782400},
        {"31 Dec 2038", 2177366400},
    };
    for (auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(static_cast<long>(parsedate(text)), want);
    }
}

TEST_F(VonkDate, Invalid) {
    const char* cases[] = {
        "10:20",                      // a time alone
        "12 Jan 2039",                // outside 1970-2038
        "12:60 12 Jan 1998",          // minutes
        "Feb 30 1998",                // day of month
        "29 Feb 1999",                // not a leap year
        "13/1/98",                    // month
        "(unclosed Mon, 12 Jan 1998", // comment not closed
        "foo 12 Jan 1998 10:20",      // unknown word before any time
        "12 Jan 1998 10:20 11:30",    // two times
        "12 Jan 1998 13 Feb 1998",    // two dates
        "",                           // nothing
        "Mon 12 Jan 1998",            // a weekday needs its comma
        "12 Jan 1998 25:00",          // hour
        "12 Jan 1998 13:00 pm",       // 12-hour clock
        "12 Jan 1998 10:20 +9960",    // numeric zone minutes
        "(bad \r) 12 Jan 1998",       // carriage return inside a comment
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsedate(text), -1);
    }
    EXPECT_EQ(parsedate(nullptr), -1);
}

TEST_F(VonkDate, MinusOneBecomesZero) {
    // one second before the epoch is -1, which would read as "not a date"
    EXPECT_EQ(parsedate("1 Jan 1970 -1 second"), 0);
}

TEST_F(VonkDate, TheFlagTellsMinusOneFromNoDate) {
    const struct {
        const char* text;
        bool ok;
        long when;
    } cases[] = {
        {"1 Jan 1970 -1 second", true, -1},
        {"1 Jan 1970 00:59:59 +0100", true, -1}, // -1 straight from the fields
        {"1 Jan 1970 00:00:00 GMT", true, 0},
        {"10:20", false, 42},
        {"Feb 30 1998", false, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        time_t t = 42;
        EXPECT_EQ(parsedate(c.text, t), c.ok);
        EXPECT_EQ(static_cast<long>(t), c.when);
    }
    time_t t = 42;
    EXPECT_FALSE(parsedate(nullptr, t));
    EXPECT_EQ(parsedate("1 Jan 1970 00:59:59 +0100"), 0);
}

} // namespace
