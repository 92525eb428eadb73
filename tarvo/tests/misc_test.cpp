// Password masking, local-file helpers, the string sort, log line formats
// and host/user cache entries.
#include "diag_log.h"
#include "host_cache.h"
#include "local_files.h"
#include "password_mask.h"
#include "quoted_command.h"
#include "test_support.h"
#include "wildcard.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace tarvo;
using tarvo_test::TempHome;

// mask_password gives a value that tests false when it refuses its input, and unmask_password
// turns the masked bytes back into text that ends in a zero byte. Two calls in one run must agree,
// so masked values can be compared with each other.
TEST(PasswordMask, StableWithinTheRunAndReversible) {
    auto a = mask_password("hunter2"), b = mask_password("hunter2");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // A password holds at most 100 characters, so index 100 is the place after the longest one,
    // and it stays zero in the masked form too.
    EXPECT_EQ((*a)[100], 0);
    // The length 7 is given outright because masked bytes may include a zero. With both strings
    // seven long, find can only hit at position 0, so this asks whether the bytes are simply the
    // password.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data()), 7).find("hunter2"),
              std::string::npos);
    auto clear = unmask_password(*a);
    EXPECT_STREQ(reinterpret_cast<const char*>(clear.data()), "hunter2");
    // The limit is inclusive: 100 characters are masked, 101 are refused rather than cut short.
    EXPECT_TRUE(mask_password(std::string(100, 'x')));
    EXPECT_FALSE(mask_password(std::string(101, 'x')));
    // An empty password is a valid value and must not be confused with the refusal above.
    auto empty = mask_password("");
    ASSERT_TRUE(empty);
    EXPECT_STREQ(reinterpret_cast<const char*>(unmask_password(*empty).data()), "");
}

// A free name comes back unchanged. A taken one gets the lowest free suffix, from ".1" up to
// ".99", and after that there is no result.
TEST(LocalFiles, UniqueNames) {
    TempHome home;
    std::string f = home.path("f");
    EXPECT_EQ(unique_local_name(f), f);
    home.write("f", "x");
    home.write("f.1", "x");
    EXPECT_EQ(unique_local_name(f), f + ".2");
    // "f" and "f.1" exist already, so filling 2 to 99 takes every name the search may offer. The
    // call below then has to give up instead of going on to "f.100".
    for (int i = 2; i <= 99; ++i)
        home.write("f." + std::to_string(i), "x");
    EXPECT_FALSE(unique_local_name(f));
}

// The function reports whether a local file can be written, and may change the file's mode to make
// it so. Its first argument picks the host named in the log line when it fails.
TEST(LocalFiles, Writable) {
    TempHome home;
    tarvo_test::fresh_state();
    EXPECT_TRUE(ensure_local_writable(0, home.path("new")));
    home.write("ro", "x");
    ::chmod(home.path("ro").c_str(), 0400);
    // The owner's write bit is added to the read-only file: 0400 becomes 0600, and group and
    // others still get nothing.
    EXPECT_TRUE(ensure_local_writable(0, home.path("ro")));
    struct stat st;
    ::stat(home.path("ro").c_str(), &st);
    // Root can write whatever the mode bits say, so the mode need not change there and is checked
    // for ordinary users only.
    if (::geteuid() != 0) {
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The name is new, but so is its directory. That makes this a failure, unlike "new" above,
    // whose directory exists.
    EXPECT_FALSE(ensure_local_writable(1, home.path("missing/new")));
    EXPECT_NE(log_text().find("Right host: (Local) " + home.path("missing/new") +
                              " - No such file or directory\n"),
              std::string::npos)
        << log_text();
}

// Negative, zero or positive, as sort_strings expects. std::string compares its characters as
// unsigned bytes here and in operator<, so both sorts below follow the same order.
static int by_bytes(const std::string& a, const std::string& b) {
    return a.compare(b);
}

// std::sort serves as the reference. The fixed seed gives the same input on each run, and the
// lengths cover the empty list, a single string, a few very short lists and longer ones.
TEST(SortStrings, MatchesAnOrdinarySort) {
    std::mt19937 gen(7);
    for (size_t n : {0u, 1u, 2u, 4u, 5u, 17u, 300u}) {
        std::vector<std::string> v;
        // Only 50 different values exist, so the list of 300 has at least 250 repeats and tests
        // how equal strings are handled. They sort as text: "10" comes before "9".
        for (size_t i = 0; i < n; ++i)
            v.push_back(std::to_string(gen() % 50));
        auto expected = v;
        std::sort(expected.begin(), expected.end());
        sort_strings(v, v.size(), by_bytes);
        EXPECT_EQ(v, expected) << n;
    }
    std::vector<std::string> sorted(200, "a");
    // Makes 200 different strings: i = 25 gives "z", i = 26 gives "aa" and i = 27 gives "bb". They
    // are not in order yet, since "aa" belongs before "z", hence the sort that follows.
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = std::string(1 + i / 26, 'a' + i % 26);
    std::sort(sorted.begin(), sorted.end());
    auto copy = sorted;
    sort_strings(copy, copy.size(), by_bytes); // already sorted: the worst case for this pivot
    EXPECT_EQ(copy, sorted);
}

// The first argument selects the prefix: 0 is the left host, 1 the right host, and 2 leaves the
// host out. The log gathers all lines, so each comparison covers every call since the log was last
// cleared.
TEST(DiagLog, LineFormats) {
    TempHome home;
    tarvo_test::fresh_state();
    // log_local_error takes its reason from errno, so errno is set directly before each call,
    // where nothing else can overwrite it.
    errno = ENOENT;
    log_local_error(0, "");
    errno = EACCES;
    log_local_error(2, "Opening");
    // A number the system has no text for is logged as the number itself. The empty text in the
    // first call, by contrast, drops the " - " as well.
    errno = 9999;
    log_local_error(1, "odd");
    EXPECT_EQ(log_text(), "Left host:  (Local) No such file or directory\n"
                          "(Local) Opening - Permission denied\n"
                          "Right host: (Local) odd - errno = 9999\n");
    clear_log_text();
    log_reply(0, "250 ok\n");
    // From here on replies carry the "<-- " mark. The reply logged just before, at the normal
    // level, has none. A reply brings its own newline, while log_command adds one.
    pref(PREF_Diagnostics).value = DIAG_DEBUG;
    log_reply(1, "250 ok\n");
    log_command(1, "USER bob");
    EXPECT_EQ(log_text(), "Left host:  250 ok\nRight host: <-- 250 ok\nRight host: --> USER bob\n");
    // The text is cut right after "pass", found in any mix of case, so the rest of the word and
    // the argument are both dropped.
    EXPECT_EQ(hide_secret("SITE PaSsWd x"), "SITE PaSs");
    for (int i = 0; i < 2; ++i) { // a new file, then one an older save left at 0644
        EXPECT_TRUE(write_log_file(home.path("saved.log")));
        EXPECT_EQ(home.read("saved.log"), log_text());
        struct stat st {};
        ASSERT_EQ(::stat(home.path("saved.log").c_str(), &st), 0);
        // The second pass is the stricter one: the mode given when opening a file counts only when
        // the file is created, so an existing 0644 file has to be narrowed separately. The mask
        // 07777 also covers the set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        ::chmod(home.path("saved.log").c_str(), 0644);
    }
    EXPECT_FALSE(write_log_file(home.path("no/such/dir.log")));
}

// An entry is the host, three blanks and the user in parentheses. The host may itself contain a
// blank before a port, so the split cannot be made at the first blank. An empty host, an empty
// user or a missing user part gives -1.
TEST(HostCache, EntriesAndAnonymousUsers) {
    std::string host, user;
    EXPECT_EQ(parse_host_user_entry("ftp.x.org 2121   (bob)", &host, &user), 0);
    EXPECT_EQ(host, "ftp.x.org 2121");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(parse_host_user_entry("   (bob)", &host, &user), -1);
    EXPECT_EQ(parse_host_user_entry("host   ()", &host, &user), -1);
    EXPECT_EQ(parse_host_user_entry("host", &host, &user), -1);
    // The names count in lower case only, either alone or followed by "@". A longer word such as
    // "ftpuser" is an ordinary user.
    for (const char* u : {"anonymous", "ftp", "anonymous@x", "ftp@y"})
        EXPECT_TRUE(is_anonymous_user(u));
    for (const char* u : {"Anonymous", "ftpuser", "bob"})
        EXPECT_FALSE(is_anonymous_user(u));
    TempHome home;
    tarvo_test::fresh_state();
    add_to_cache("a.org", "bob");
    add_to_cache("b.org", "ftp");
    add_to_cache("a.org", "bob");
    // The flag chooses between the two groups: false lists named users, true the anonymous ones.
    // Adding the same pair twice leaves one entry.
    EXPECT_EQ(host_user_entries(false), (std::vector<std::string>{"a.org   (bob)"}));
    EXPECT_EQ(host_user_entries(true), (std::vector<std::string>{"b.org   (ftp)"}));
}

// Order of use, trimming, the host limit and lowered sizes.
TEST(HostCache, UseTrimAndLoweredSizes) {
    TempHome home;
    tarvo_test::fresh_state();
    add_to_cache(CACHE_DIRECTORY, "h", "A");
    add_to_cache(CACHE_DIRECTORY, "h", "B");
    add_to_cache(CACHE_DIRECTORY, "h", "A");
    // Using "A" again moves it to the front instead of storing it twice. With false the list runs
    // from the latest use to the oldest.
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "h", false), (std::vector<std::string>{"A", "B"}));
    add_to_cache(CACHE_DIRECTORY, "h", "a");
    // With true the list is sorted by bytes, so capitals come first. By use it would have been
    // "a", "A", "B". The two spellings of the letter are separate entries.
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "h", true),
              (std::vector<std::string>{"A", "B", "a"}));
    EXPECT_TRUE(retrieve_cache(CACHE_WILDCARD, "h", false).empty());
    EXPECT_TRUE(retrieve_cache(CACHE_DIRECTORY, "other", false).empty());

    clear_cache();
    for (int i = 0; i < 15; ++i)
        add_to_cache(CACHE_DIRECTORY, "h", "/d" + std::to_string(i));
    // Lowering the size removes nothing by itself: all 15 entries can still be read. The next add
    // trims the list to 5, which keeps the new entry and the four latest before it.
    pref(PREF_Directory_Cache_Size).value = 5;
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "h", false).size(), 15u);
    add_to_cache(CACHE_DIRECTORY, "h", "/new");
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "h", false),
              (std::vector<std::string>{"/new", "/d14", "/d13", "/d12", "/d11"}));

    clear_cache();
    // With room for one host, adding the second drops the first together with all its kinds, so
    // its quoted command is gone as well as its user.
    pref(PREF_Host_Cache_Size).value = 1;
    add_to_cache(CACHE_USER, "first", "bob");
    add_to_cache(CACHE_QUOTE, "first", "SITE x");
    add_to_cache(CACHE_USER, "second", "amy");
    EXPECT_EQ(retrieve_hostuser_cache(false), (std::vector<std::string>{"second   (amy)"}));
    EXPECT_TRUE(retrieve_cache(CACHE_QUOTE, "first", false).empty());
}

// A kind out of range records and retrieves nothing; a second read over a
// cache in memory reads nothing.
TEST(HostCache, OutOfRangeKindsAndASecondRead) {
    TempHome home;
    tarvo_test::fresh_state();
    // The values just below and just above the valid kinds. The empty file text afterwards shows
    // that a refused add does not even leave a host line behind.
    for (int kind : {-1, NUM_CACHE_KINDS}) {
        add_to_cache(kind, "h", "x");
        EXPECT_TRUE(retrieve_cache(kind, "h", false).empty());
    }
    EXPECT_EQ(cache_file_text(), "");
    add_to_cache(CACHE_DIRECTORY, "h", "/pub");
    // The file names another host on purpose, so it is plain whether later contents came from
    // memory or from disk. Only after clear_cache does a read take the file.
    home.write(".tarvocache", "Host: other\n   Dir: /x\n");
    EXPECT_FALSE(read_cache_from_file());
    EXPECT_EQ(cache_file_text(), "Host: h\n   Dir: /pub\n");
    clear_cache();
    EXPECT_TRUE(read_cache_from_file());
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "other", false), (std::vector<std::string>{"/x"}));
}

// What is written reads back as the same cache; odd lines are skipped.
TEST(HostCache, FileWriteAndReadBack) {
    TempHome home;
    tarvo_test::fresh_state();
    add_to_cache(CACHE_DIRECTORY, "ftp.x.org 2121", "/pub");
    add_to_cache(CACHE_DIRECTORY, "ftp.x.org 2121", "/pub/a b");
    add_to_cache(CACHE_QUOTE, "ftp.x.org 2121", "SITE CHMOD 644 <>");
    add_to_cache(CACHE_WILDCARD, "local", "*.c");
    add_to_cache(CACHE_USER, "local", "bob");
    ASSERT_TRUE(write_cache());
    const std::string text = "Host: ftp.x.org 2121\n"
                             "   Dir: /pub\n"
                             "   Dir: /pub/a b\n"
                             "   Quote: SITE CHMOD 644 <>\n"
                             "Host: local\n"
                             "   Wildcard: *.c\n"
                             "   User: bob\n";
    EXPECT_EQ(home.read(".tarvocache"), text);
    struct stat st {};
    ASSERT_EQ(::stat(home.path(".tarvocache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    clear_cache();
    // The cache must be cleared first, or the read would leave memory as it was and the comparison
    // would prove nothing.
    read_cache_from_file();
    EXPECT_EQ(cache_file_text(), text);
    // The last "Dir" line in the file is the latest one used, so reading the lines in order
    // restores the order of use.
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "ftp.x.org 2121", false),
              (std::vector<std::string>{"/pub/a b", "/pub"}));

    clear_cache();
    // One blank or tab after the colon is a separator, and a second blank belongs to the value.
    // Lines before any host, with no value, with an unknown word, too long or without a final
    // newline are dropped, and reading goes on after them.
    home.write(".tarvocache", "   Dir: /before-any-host\n"
                              "Host: h\n"
                              "   Dir:  one blank kept\n"
                              "   Dir:\n"
                              "   Bogus: x\n"
                              "\tUser:\tamy\n"
                              "   Dir: " +
                                  std::string(300, 'x') +
                                  "\n"
                                  "   Dir: no newline");
    read_cache_from_file();
    EXPECT_EQ(retrieve_cache(CACHE_DIRECTORY, "h", false),
              (std::vector<std::string>{" one blank kept"}));
    EXPECT_EQ(retrieve_hostuser_cache(false), (std::vector<std::string>{"h   (amy)"}));

    clear_cache();
    ::setenv("HOME", home.path("no/such").c_str(), 1);
    read_cache_from_file();
    EXPECT_TRUE(retrieve_hostuser_cache(false).empty());
    // Gives the cache something to save, since the directory in HOME does not exist. A missing
    // file on reading just means an empty cache, but a failed write is reported and logged.
    add_to_cache(CACHE_USER, "h", "bob");
    EXPECT_FALSE(write_cache());
    EXPECT_NE(log_text().find("Unable to save cache."), std::string::npos);
}

// One command is made for each name, with only the first placeholder replaced, so "RNFR <> <>" and
// "a" give "RNFR a <>". Without a placeholder in the command, or with an empty one, the command is
// sent once as typed. Names with blanks go in unquoted.
TEST(QuotedCommand, ExpansionAndSecrets) {
    const std::vector<std::string> names{"a", "b c", "d"};
    struct {
        const char* command;
        const char* placeholder;
        std::vector<std::string> sent;
    } cases[] = {
        {"SITE CHMOD 644 <>", "<>", {"SITE CHMOD 644 a", "SITE CHMOD 644 b c", "SITE CHMOD 644 d"}},
        {"RNFR <> <>", "<>", {"RNFR a <>", "RNFR b c <>", "RNFR d <>"}},
        {"NOOP <>", "", {"NOOP <>"}},
        {"STAT", "<>", {"STAT"}},
        {"SITE %", "%", {"SITE a", "SITE b c", "SITE d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand_quoted_command(c.command, c.placeholder, names), c.sent) << c.command;
    EXPECT_TRUE(uses_placeholder("DELE <>", "<>"));
    EXPECT_FALSE(uses_placeholder("DELE <>", ""));
    // Only the first word counts, in any case and after leading blanks, and it must match in full:
    // "PASSWD" and a later "PASS" are not secret.
    for (const char* s : {"PASS x", "pass", " Acct 7"})
        EXPECT_TRUE(is_secret_command(s)) << s;
    for (const char* s : {"PASSWD x", "SITE PASS x", "", "USER pass"})
        EXPECT_FALSE(is_secret_command(s)) << s;
}

// Beyond the usual signs, the table fixes the edge cases: a leading dot needs a dot in the
// pattern, a dash at the start of a set is not a member of it, an unclosed set still matches one
// character, and "[]" matches none.
TEST(Wildcard, PatternTable) {
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.c", "*.c", true},    {".b.c", "*.c", false},   {".b.c", ".*", true},
        {"bx", "[a-c]x", true},  {"dx", "[a-c]x", false},  {"0x", "[a-c]x", false},
        {"a", "[-a]", true},     {"-", "[-a]", false},     {"ab", "a?", true},
        {"a", "a?", false},      {"abc", "a*c", true},     {"abd", "a*c", false},
        {"", "*", true},         {"", "", true},           {"a", "", false},
        {"b", "[ab", true},      {"bc", "[ab", false},     {"c", "[ab", false},
        {"x", "[]", false},      {"\xe1", "a", true}, // the name's top bit is cleared
        {"core", "c*r*", true},  {"READ.ME", "*.*", true}, {"z", "[a-cx-z]", true},
        {"abcbd", "*b*d", true}, {"abcbe", "*b*d", false}, {"aXbXc", "*X*X*c", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvo::wildcard_match(c.name, c.pattern), c.match)
            << c.name << " / " << c.pattern;
}

TEST(Wildcard, ManyStarsOnALongNameStayFast) {
    // each '*' is tried over the name once, not once per split of the earlier ones
    const std::string name(200, 'a');
    std::string pattern;
    for (int i = 0; i < 20; i++)
        pattern += "*a";
    // There is no "b" to find, so a matcher that went back over every split would try a vast
    // number of ways to place 20 letters among 200.
    EXPECT_FALSE(tarvo::wildcard_match(name, pattern + "*b"));
    // The first twenty stars match nothing, the last one takes the remaining 180 letters, and "b"
    // ends the name.
    EXPECT_TRUE(tarvo::wildcard_match(name + "b", pattern + "*b"));
    // a run of a million stars, and as many separated ones, need no stack
    EXPECT_TRUE(tarvo::wildcard_match("ab", std::string(1000000, '*') + "b"));
    std::string spread;
    for (int i = 0; i < 1000000; i++)
        spread += "*a";
    // The pattern asks for a million letters and the name has 200, so the answer is no.
    EXPECT_FALSE(tarvo::wildcard_match(name, spread));
}
