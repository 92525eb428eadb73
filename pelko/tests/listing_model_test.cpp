// The listing parser, its dates and the system types.
#include "ftp_engine.h"
#include "listing_model.h"
#include "site_manager.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The parser turns listing dates into local time, so the cases below need a known zone. The
// fixture sets one before each case, and its two static helpers build the "today" handed to the
// parser and split the result back into calendar fields.
class Listing : public ::testing::Test {
  protected:
    void SetUp() override {
        // TZ belongs to the whole process; tzset makes the C library reread it, so a zone left by
        // an earlier case does not carry over.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // The year is written in full but the month counts from 0, as in tm_mon: Now(2026, 7) is 10
    // August 2026. The day is the 10th in each case.
    static std::tm Now(int year, int month) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month;
        t.tm_mday = 10;
        return t;
    }
    static std::tm Local(std::time_t t) {
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }
};

// Directories gain a trailing slash and report size 0 whatever the line says. Links also report 0
// and lose the " -> target" part. One row has a single owner column instead of owner and group,
// another a size of 5368709120, which does not fit in 32 bits, and a CRLF that must not end up in
// the name.
TEST_F(Listing, ReadsEntriesOfLongFormatLines) {
    struct Case {
        const char* line;
        const char* name;
        long long size;
        bool dir, link;
    } cases[] = {
        {"drwxr-xr-x   2 ftp      ftp          1024 Jan  5 10:30 pub", "pub/", 0, true, false},
        {"-rw-r--r--   1 ftp      ftp          4711 Dec 24  1998 file name.txt", "file name.txt",
         4711, false, false},
        {"lrwxrwxrwx   1 root     root           11 Mar  3 09:00 lib -> usr/lib", "lib", 0, false,
         true},
        {"-rw-r--r--   1 owner  2048 Feb 10 12:00 x", "x", 2048, false, false},
        {"-rw-r--r--   1 ftp ftp 5368709120 Jun 30  2020 big.iso\r\n", "big.iso", 5368709120LL,
         false, false},
        {"-rw-r--r--   1 ftp ftp 7 Jul 4 2001 one", "one", 7, false, false},
        // Blanks in names are the name's: one blank ends the time or year.
        {"-rw-r--r--   1 ftp ftp 7 Jul  4  2001  leading blank", " leading blank", 7, false, false},
        {"-rw-r--r--   1 ftp ftp 7 Jul  4 10:30   two", "  two", 7, false, false},
        {"-rw-r--r--   1 ftp ftp 7 Jul  4 10:30 trailing ", "trailing ", 7, false, false},
        {"-rw-r--r--   1 ftp ftp 7 Jul  4 10:30 inner  double", "inner  double", 7, false, false},
        {"drwxr-xr-x   2 ftp ftp 7 Jul  4 10:30  sub", " sub/", 0, true, false},
        {"lrwxrwxrwx   1 ftp ftp 7 Jul  4 10:30  ln -> t", " ln", 0, false, true},
    };
    for (const auto& c : cases) {
        FileEntry e;
        ASSERT_TRUE(ParseListLine(c.line, e)) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
        EXPECT_EQ(e.isDir, c.dir) << c.line;
        EXPECT_EQ(e.isLink, c.link) << c.line;
    }
}

// A name is later used as a path, so one holding a slash is refused as a whole and not shortened
// to its last part. The rest fail for want of a part: no known month, no name after the time, or
// no date at all.
TEST_F(Listing, RefusesLinesThatAreNoEntriesOrUnsafeNames) {
    const char* refused[] = {
        "total 12",
        "short",
        "drwxr-xr-x   2 ftp ftp 1024 Jan  5 10:30 .",
        "drwxr-xr-x   2 ftp ftp 1024 Jan  5 10:30 ..",
        "-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30 ../../etc/passwd",
        "-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30 /etc/passwd",
        "-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30 a/b",
        "-rw-r--r--   1 ftp ftp 1024 Xyz  5 10:30 a",
        "-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30",
        "-rw-r--r--   1 ftp ftp 1024",
    };
    for (const char* line : refused) {
        FileEntry e;
        EXPECT_FALSE(ParseListLine(line, e)) << line;
    }
    FileEntry e;
    // The length 44 is given because a plain literal would end at the NUL. It counts 42 characters
    // up to and including "a", then the NUL and "b", so the parser really sees the embedded zero.
    std::string withNul("-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30 a\0b", 44);
    EXPECT_FALSE(ParseListLine(withNul, e));
    // Nothing after a line end inside the line reaches the name, where it
    // would become a second command.
    ASSERT_TRUE(ParseListLine("-rw-r--r--   1 ftp ftp 1024 Jan  5 10:30 a\rDELE b", e));
    EXPECT_EQ(e.name, "a");
}

// The output is compared in full: first the text from the month's third letter on, then the error
// line with the whole date text. A change to either message breaks this case.
TEST_F(Listing, AnUnknownMonthIsReported) {
    FileEntry e;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ParseListLine("-rw-r--r-- 1 u g 1024 Jux  5 10:30 a", e));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "x  5 10:30 a\nerror getting time Jux  5 10:30 a\n");
}

TEST_F(Listing, DatesWithTimeTakeThisOrLastYear) {
    std::time_t t;
    const char* name;
    // A line with a time carries no year, so the parser compares months. Seen from August 2026,
    // September would still lie ahead and becomes 2025; seen from October, further down, the same
    // text is 2026.
    ASSERT_TRUE(ParseListDate("Sep 15 08:00 f", t, name, Now(2026, 7)));
    std::tm tm = Local(t);
    EXPECT_EQ(tm.tm_year + 1900, 2025);
    EXPECT_EQ(tm.tm_mon, 8);
    EXPECT_EQ(tm.tm_mday, 15);
    EXPECT_EQ(tm.tm_hour, 8);
    EXPECT_STREQ(name, "f");
    ASSERT_TRUE(ParseListDate("Sep 15 08:00 f", t, name, Now(2026, 9)));
    EXPECT_EQ(Local(t).tm_year + 1900, 2026);

    ASSERT_TRUE(ParseListDate("Jan  5 10:30 pub", t, name, Now(2026, 3)));
    tm = Local(t);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 5);
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_EQ(tm.tm_min, 30);

    // A line with a year has no time, so the hour comes out as midnight. The blank inside the name
    // must survive.
    ASSERT_TRUE(ParseListDate("Dec 24  1998 file name.txt", t, name, Now(2026, 3)));
    tm = Local(t);
    EXPECT_EQ(tm.tm_year + 1900, 1998);
    EXPECT_EQ(tm.tm_mday, 24);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_STREQ(name, "file name.txt");
}

// In Berlin July runs on summer time and January does not. A parser that fixed tm_isdst at 0 would
// read 10:30 in July as winter time and give back 11:30. The December "today" makes sure its own
// winter setting is not copied to the file's date.
TEST_F(Listing, SummerDatesKeepTheirHour) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::time_t t;
    const char* name;
    for (const char* text : {"Jul  4 10:30 f", "Jan  4 10:30 f", "Jul  4  2001 f"}) {
        ASSERT_TRUE(ParseListDate(text, t, name, Now(2026, 11))) << text;
        std::tm tm = Local(t);
        // Index 9 is the colon in "Jul  4 10:30 f" but a digit of the year in "Jul  4  2001 f", so
        // it tells which rows expect hour 10 and which midnight.
        EXPECT_EQ(tm.tm_hour, text[9] == ':' ? 10 : 0) << text;
        EXPECT_EQ(tm.tm_mday, 4) << text;
    }
    setenv("TZ", "UTC", 1);
    tzset();
}

// Servers usually pad the day to two columns. Here it is not padded, so everything after it sits
// one place further left and reading at fixed columns would go wrong.
TEST_F(Listing, SingleDigitDayAfterOneBlankIsThatDay) {
    std::time_t t;
    const char* name;
    ASSERT_TRUE(ParseListDate("Jan 5 10:30 pub", t, name, Now(2026, 3)));
    std::tm tm = Local(t);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 5);
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_STREQ(name, "pub");
}

TEST_F(Listing, EveryMonthIsKnown) {
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        std::string text = std::string(months[m]) + " 10  2000 n";
        std::time_t t;
        const char* name;
        ASSERT_TRUE(ParseListDate(text.c_str(), t, name, Now(2026, 0))) << text;
        EXPECT_EQ(Local(t).tm_mon, m) << text;
    }
}

// The two dot entries are put in front, then the entries follow in the reverse of the text's
// order: a, .profile, b becomes b, .profile, a. The total line, the empty line and the garbage
// leave no entry. Hiding drops .profile but keeps "./" and "../".
TEST_F(Listing, ReadListingKeepsReverseOrderAndHidesDotFiles) {
    const char* text = "total 3\n"
                       "-rw-r--r-- 1 u g 1 Jan  1  2000 a\n"
                       "\r\n"
                       "-rw-r--r-- 1 u g 2 Jan  1  2000 .profile\n"
                       "drwxr-xr-x 2 u g 9 Jan  1  2000 b\n"
                       "garbage line here\n";
    for (int type = 0; type <= 5; ++type) {
        for (bool hide : {false, true}) {
            // Each pass opens a new stream because ReadListing reads it to the end. Mode "r" never
            // writes to the buffer, which is why the const_cast on a literal is acceptable.
            FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
            auto entries = ReadListing(f, type, hide);
            std::fclose(f);
            // An unsupported system gives no list at all, which callers can tell apart from an
            // empty directory.
            if (type == kSysUnsupported) {
                EXPECT_FALSE(entries);
                continue;
            }
            ASSERT_TRUE(entries) << type;
            std::vector<std::string> names;
            for (const auto& e : *entries)
                names.push_back(e.name);
            std::vector<std::string> want = {"./", "../", "b/"};
            if (!hide) want.push_back(".profile");
            want.push_back("a");
            EXPECT_EQ(names, want) << "type " << type;
            EXPECT_TRUE((*entries)[0].isDir);
            EXPECT_EQ((*entries)[1].time, 0);
        }
    }
}

// The line is 280 characters with its newline, more than a 256-byte buffer would hold. The count
// of three is the two dot entries plus this file; a line split in two would cut the name or add an
// entry.
TEST_F(Listing, ALongLineIsOneEntryNotTwo) {
    std::string name(240, 'n');
    std::string text = "-rw-r--r-- 1 user group 5 Jan  1  2000 " + name + "\n";
    FILE* f = fmemopen(text.data(), text.size(), "r");
    auto entries = ReadListing(f, kSysUnix, false);
    std::fclose(f);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[2].name, name);
}

// Order and case both matter. "UNIX emulated by Windows_NT" is type 0 because UNIX is tried first,
// and lower-case "unix" matches nothing and falls to 5, as VMS does.
TEST(SystemTypes, SystReplyWordsInOrder) {
    struct Case {
        const char* reply;
        int type;
    } cases[] = {
        {"215 UNIX Type: L8\r\n", 0},        {"215 Windows_NT\r\n", 2},
        {"215 WAR-FTPD something\r\n", 3},   {"215 UNKNOWN Type: L8\r\n", 4},
        {"215 MACOS Peter's Server\r\n", 5}, {"215 VMS\r\n", 5},
        {"215 unix lower case\r\n", 5},      {"215 UNIX emulated by Windows_NT\r\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemType(c.reply), c.type) << c.reply;
    // Indexed by system type: 0, 3 and 4 can resume, while 1, 2 and 5 cannot.
    bool resume[] = {true, false, false, true, true, false};
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(CanResume(t), resume[t]) << t;
}

TEST(SystemTypes, NoConnectionGivesNoType) {
    int type = -1;
    // The text starts out filled so that the last check proves the call empties it on failure.
    std::optional<std::string> text = "x";
    EXPECT_FALSE(GetSystemType(type, text));
    EXPECT_FALSE(text);
}

// A doubled quote inside the path stands for one quote, and the first single quote ends it, so
// later quoted words are ignored. Type 5 is refused even when the reply is well formed, and each
// refusal leaves the directory empty.
TEST(Pwd, DirectoryIsTakenFromQuotes) {
    struct Case {
        const char* reply;
        int type;
        bool ok;
        const char* dir;
    } cases[] = {
        {"257 \"/home/ftp\" is the current directory\r\n", 0, true, "/home/ftp"},
        {"257 \"/a \"\"quoted\"\" dir\" is current\r\n", 0, true, "/a \"quoted\" dir"},
        {"257 \"/x\" created \"later\"\r\n", 0, true, "/x"},
        {"257 \"/open ended\r\n", 0, false, ""}, // cut, or never closed
        {"257 no quotes\r\n", 0, false, ""},
        {"257 \"/home\"\r\n", 4, true, "/home"},
        {"257 \"/home\"\r\n", 5, false, ""},
    };
    for (const auto& c : cases) {
        SiteRecord site;
        site.systemType = c.type;
        EXPECT_EQ(ParsePwd(c.reply, site), c.ok) << c.reply;
        EXPECT_STREQ(site.directory, c.dir) << c.reply;
    }
}

TEST(Pasv, PortComesFromTheLastTwoNumbers) {
    int port = 0;
    EXPECT_TRUE(ParsePasv("227 Entering Passive Mode (192,168,1,2,19,137)\r\n", port));
    // The port is the fifth number times 256 plus the sixth: 19 * 256 + 137 = 5001.
    EXPECT_EQ(port, 5001);
    EXPECT_TRUE(ParsePasv("227 =(127,0,0,1,0,21)", port));
    EXPECT_EQ(port, 21);
    // Refused in turn: no parentheses, five numbers, one above 255, a negative one, port 0, a
    // number too large for any integer type, and an empty last field.
    EXPECT_FALSE(ParsePasv("227 Entering Passive Mode 192,168,1,2,19,137\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,5)\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,300,1)\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,-1,1)\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,0,0)\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,99999999999999999999,1)\r\n", port));
    EXPECT_FALSE(ParsePasv("227 (1,2,3,4,5,)\r\n", port));
}

} // namespace
