// Tables for the program's pure parts: URLs, pane rows and sorting, the
// local listing and the window size.
#include "connect_url.h"
#include "general_settings.h"
#include "listing_model.h"
#include "local_side.h"
#include "scratch_dir.h"
#include "transfer_queue.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the client's pure functions against tables of inputs and expected results, and its local
// listing against real files in a scratch directory. Cases that depend on the time zone or locale
// set the environment first. Functions that end the program run in a child process, so neither
// their exit nor their changes to the environment reach the other tests. The listing tests share a
// fixture that moves into the scratch directory and back again.
void MainWindowSize(int screenWidth, int screenHeight, int& width, int& height);
// The window's (its header brings X's macros, which gtest's do not bear).
void LoadOptionsOrExit(Options& options);
void SaveOptionsOrExit(const Options& options);
std::string CurrentDirOrExit();

namespace {

// The result tells the kinds apart: 1 for a host with or without a directory, 2 when a file is
// named, 0 for a refusal. The text after the last slash is the file, so "/pub/" is a directory,
// while "/pub" gives an empty directory and the file "pub".
TEST(ParseFtpUrl, Table) {
    // A null text means the matching optional must hold no value, which differs from an empty one:
    // "u:@host" has an empty password, and "host/pub" an empty directory. A port of -1 means that
    // none was given.
    struct Case {
        const char* text;
        int result;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* directory;
        const char* file;
    };
    const Case cases[] = {
        {"ftp://host/pub/", 1, nullptr, nullptr, "host", -1, "/pub/", nullptr},
        {"ftp://host:2121/pub/README", 2, nullptr, nullptr, "host", 2121, "/pub", "README"},
        {"ftp://host/pub", 2, nullptr, nullptr, "host", -1, "", "pub"},
        {"ftp://host", 1, nullptr, nullptr, "host", -1, nullptr, nullptr},
        // The first "@" ends the login part.
        {"ftp://u:p@w@host/", 1, "u", "p", "w@host", -1, "/", nullptr},
        {"ftp://u:@host", 1, "u", "", "host", -1, nullptr, nullptr},
        {"ftp://host/a%20b/", 1, nullptr, nullptr, "host", -1, "/a%20b/", nullptr},
        {"ftp://host:65535", 1, nullptr, nullptr, "host", 65535, nullptr, nullptr},
        {"ftp://host:1/x/y", 2, nullptr, nullptr, "host", 1, "/x", "y"},
        // Refused: not a URL, user without password, ports outside 1-65535.
        {"ftp://", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"http://host/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://user@host/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://host:123456/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://host:0/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://host:65536", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://host:21x/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
        {"ftp://host:/", 0, nullptr, nullptr, "", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FtpUrl url;
        int result = ParseFtpUrl(c.text, url);
        ASSERT_EQ(result, c.result);
        // For a refused URL only the result counts; the fields are not looked at.
        if (result == 0) continue;
        EXPECT_EQ(url.user.has_value(), c.user != nullptr);
        if (c.user) {
            EXPECT_EQ(*url.user, c.user);
        }
        if (c.password) {
            EXPECT_EQ(*url.password, c.password);
        }
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.directory.has_value(), c.directory != nullptr);
        if (c.directory) {
            EXPECT_EQ(*url.directory, c.directory);
        }
        EXPECT_EQ(url.file.has_value(), c.file != nullptr);
        if (c.file) {
            EXPECT_EQ(*url.file, c.file);
        }
    }
}

TEST(ListRowText, Columns) {
    // Row dates are shown in local time, so the zone is fixed; otherwise the expected date would
    // depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    FileEntry dot{"./", 0, true, false, 0};
    // The name column is 28 characters and a blank: "./" plus 27 spaces makes 29. The kind or size
    // then takes nine, which is why the checks below start at 29. A time of 0 leaves the date
    // blank.
    EXPECT_EQ(ListRowText(dot, false), "./" + std::string(27, ' ') + "<DIR>    " + "  " + "   ");
    FileEntry link{"lib", 0, false, true, 0};
    EXPECT_EQ(ListRowText(link, false).substr(29, 9), "<LINK>   ");
    // A name of exactly 28 characters still fits uncut. 365 days after the epoch is midnight on 1
    // January 1971.
    FileEntry file{std::string(28, 'a'), 1234, false, false, 86400 * 365};
    EXPECT_EQ(ListRowText(file, false),
              std::string(28, 'a') + " " + "     1234" + "  Jan 01 1971 12:00AM   ");
    // 5 times 2^32 is 21474836480, eleven digits in a column of nine: the column grows and no
    // digit is lost.
    FileEntry big{"huge", std::int64_t(5) << 32, false, false, 0};
    EXPECT_EQ(ListRowText(big, false).substr(29, 11), "21474836480");
    // Forty characters are cut to 25 and "...", which fills the 28 again. With the flag set, the
    // whole name is kept and a tab follows it in place of the padding.
    std::string longName(40, 'n');
    FileEntry longer{longName, 7, false, false, 0};
    EXPECT_EQ(ListRowText(longer, false), std::string(25, 'n') + "... " + "        7" + "     ");
    EXPECT_EQ(ListRowText(longer, true), longName + "\t" + "        7" + "      ");
}

// One character beyond Latin-1 becomes a single "?", though the euro sign has three bytes, while
// invalid bytes give one "?" each. The escape byte is replaced too, so only the harmless "[1m"
// after it remains.
TEST(ListRowText, Utf8NamesInAUtf8Locale) {
    struct Case {
        const char* locale;
        std::string name, shown;
    } cases[] = {
        {"C.UTF-8", "caf\xc3\xa9", "caf\xe9"}, // Latin-1 letters as the fonts have them
        {"de_DE.utf8",
         "\xe2\x82\xac"
         "5",
         "?5"}, // beyond Latin-1
        {"en_US.UTF-8",
         "a\xff\xc3"
         "b",
         "a??b"}, // bytes that are no UTF-8
        {"C.UTF-8",
         "\xc0\xaf\x1b"
         "[1m",
         "?"
         "?"
         "?[1m"},                            // an overlong "/", an escape
        {"C", "caf\xc3\xa9", "caf\xc3\xa9"}, // elsewhere the bytes as they are
    };
    const char* old = std::getenv("LC_ALL");
    // Copied, because the pointer from getenv may no longer hold once setenv changes the variable.
    std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(DisplayName(c.name), c.shown) << c.locale << " " << c.name;
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    // columns follow the characters shown, not the bytes
    FileEntry e{"\xc3\xa9t\xc3\xa9", 1, false, false, 0};
    // Five bytes show as three characters, so 25 spaces fill the column to 28 and one more
    // separates it. The thirtieth character is the leading blank of the right-aligned size.
    EXPECT_EQ(ListRowText(e, false).substr(0, 30), "\xe9t\xe9" + std::string(26, ' ') + " ");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// Names and times are chosen so that each order differs: by time, c (10), a (20), b (30) give
// "cab" in mode 2 and "bac" reversed in mode 3. Mode 7 has to sort like 3.
TEST(SortEntries, ModesKeepTheFirstTwo) {
    auto make = [] {
        return std::vector<FileEntry>{{"./", 0, true, false, 0},
                                      {"../", 0, true, false, 0},
                                      {"b", 0, false, false, 30},
                                      {"a", 0, false, false, 20},
                                      {"c", 0, false, false, 10}};
    };
    const struct {
        int mode;
        const char* order;
    } cases[] = {{0, "abc"}, {1, "cba"}, {2, "cab"}, {3, "bac"}, {7, "bac"}};
    for (const auto& c : cases) {
        // A new list for every mode, so that no case starts from the order the one before it left.
        auto entries = make();
        SortEntries(entries, c.mode);
        std::string got;
        for (std::size_t i = 2; i < entries.size(); ++i)
            got += entries[i].name;
        EXPECT_EQ(got, c.order) << c.mode;
        EXPECT_EQ(entries[0].name, "./");
        EXPECT_EQ(entries[1].name, "../");
    }
    // The second argument adds the reversing bit to the sort key: 2 and 1 make 3, 0 and 1 make 1.
    EXPECT_EQ(SortMode(2, 1), 3);
    EXPECT_EQ(SortMode(0, 1), 1);
}

// A domain of "(none)" counts as no domain at all; any other is appended straight to the host
// name.
TEST(AnonPassword, DomainJoinedWithoutDot) {
    EXPECT_EQ(AnonPasswordText("ann", "box", "(none)"), "ann@box");
    EXPECT_EQ(AnonPasswordText("ann", "box", "example.org"), "ann@boxexample.org");
}

// Each row holds the screen's width and height, then the window's. Widths of 800 and 640 give nine
// tenths, 720 and 576, while 1024 stops at 900. Heights of 768 and 600 both give 600, and 480
// gives 432.
TEST(MainWindowSize, Screens) {
    const int cases[][4] = {{1024, 768, 900, 600}, {800, 600, 720, 600}, {640, 480, 576, 432}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        MainWindowSize(c[0], c[1], w, h);
        EXPECT_EQ(w, c[2]);
        EXPECT_EQ(h, c[3]);
    }
}

// Seconds are always two digits, and hours appear only from 3600 on: 3725 is one hour, two minutes
// and five seconds. The word stays "hours" even for one.
TEST(Progress, EtaTexts) {
    const std::pair<long, const char*> cases[] = {
        {0, "0:00"},           {9, "0:09"}, {10, "0:10"}, {125, "2:05"}, {3725, "1 hours 2:05"},
        {7260, "2 hours 1:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(EtaText(seconds), text) << seconds;
}

// Complete means a good end and at least as many bytes moved as the size says. A bad end spoils
// even a full count, and an empty file is complete with nothing moved.
TEST(Progress, ShortTransferIsIncompleteWhateverTheReply) {
    struct {
        bool badEnd;
        std::int64_t moved, size;
        bool complete;
    } cases[] = {
        {false, 10485760, 20971520, false}, // half, then 226
        {false, 20971520, 20971520, true},
        {false, 25, 20, true}, // grew meanwhile
        {true, 20, 20, false},
        {false, 0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferComplete(c.badEnd, c.moved, c.size), c.complete)
            << c.badEnd << " " << c.moved << "/" << c.size;
}

TEST(Progress, FiguresPastFourGiB) {
    TransferProgress p;
    const std::int64_t gib = std::int64_t(1) << 30;
    p.totalBytes = 6 * gib;
    p.resumeOffset = 4 * gib;
    // 1 GiB of this run in 1024 s: 1024 k/second; 1 GiB left of the file.
    ProgressFigures f = ComputeProgress(p, 5 * gib, 6 * gib, 5 * gib, 1000, 2024);
    EXPECT_EQ(f.fileScale, 83);
    EXPECT_EQ(f.totalScale, 83);
    EXPECT_EQ(f.fileRemaining, std::to_string(gib));
    EXPECT_EQ(f.speed, "1024.00 k/second");
    EXPECT_EQ(f.fileEta, "17:04");
    EXPECT_EQ(f.totalEta, "17:04");
    // No time passed: the rate is the kilobytes themselves; nothing done, no ETA.
    p.resumeOffset = 0;
    f = ComputeProgress(p, 0, 0, 0, 50, 50);
    // A file size of 0 gives no percentage to compute, and -1 says so.
    EXPECT_EQ(f.fileScale, -1);
    EXPECT_EQ(f.speed, "0.00 k/second");
    EXPECT_TRUE(f.fileEta.empty());
}

// The window ends the program where the library returns the failure, with
// the message and status it always had.
TEST(EndingTheProgram, NoOptionsFileOrWorkingDirectory) {
    // EXPECT_EXIT runs the block in a child process, so HOME stays set for the rest of the tests.
    // The pattern is matched against the standard error output.
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            Options o;
            LoadOptionsOrExit(o);
        },
        testing::ExitedWithCode(1), "^error getting config file\n$");
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            SaveOptionsOrExit(Options{});
        },
        testing::ExitedWithCode(1), "^error getting config file\n$");
    zarntest::ScratchDir scratch{"pelko-gone"};
    const std::string gone = scratch.path() + "/gone";
    // Removing the directory the process stands in leaves it without a working directory to
    // report. Exit status 3 shows that the setup failed or the function returned, and cannot be
    // mistaken for the expected 1.
    EXPECT_EXIT(
        {
            if (mkdir(gone.c_str(), 0700) == 0 && chdir(gone.c_str()) == 0 &&
                rmdir(gone.c_str()) == 0)
                CurrentDirOrExit();
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "");
}

// Gives each test an empty scratch directory as the working directory, so files can be made by
// their bare names.
class LocalListing : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // Moves out before the members are destroyed, so the scratch directory is not the current one
    // when its object goes.
    void TearDown() override { std::filesystem::current_path(old_); }
    // The size of the text is the size the listing should report. A failed assertion here ends
    // only this helper, not the test that called it.
    static void Touch(const char* name, const char* text) {
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text, std::strlen(text)), ssize_t(std::strlen(text)));
        close(fd);
    }
    zarntest::ScratchDir scratch_{"pelko-local"};
    // Built from scratch_, which must therefore stay declared ahead of it: members are initialised
    // in the order of declaration.
    std::filesystem::path dir_ = scratch_.path(), old_;
};

// "odd@" is a plain file whose name ends like a link mark, and must be listed as a file with its
// full name. Directories gain a slash, links do not, and both show size 0; a link whose target is
// missing is listed all the same.
TEST_F(LocalListing, KindsComeFromTheEntries) {
    Touch("x.tar", "12345");
    Touch("odd@", "ab");
    Touch(".profile", "p");
    ASSERT_EQ(mkdir("docs", 0755), 0);
    ASSERT_EQ(symlink("x.tar", "lib"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    DirState state;
    auto entries = ListDir(dir_.string(), state);
    ASSERT_TRUE(entries);
    std::string got;
    for (const FileEntry& e : *entries)
        got += e.name + (e.isDir ? ":d" : e.isLink ? ":l" : ":f") + std::to_string(e.size) + " ";
    EXPECT_EQ(got, "./:d0 ../:d0 .profile:f1 dangling:l0 docs/:d0 lib:l0 odd@:f2 x.tar:f5 ");
    // Of the eight entries only ".profile" goes; "./" and "../" stay in front, so index 2 is now
    // the first real name.
    state.hideDotFiles = 1;
    entries = ListDir(dir_.string(), state);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 7u);
    EXPECT_EQ((*entries)[2].name, "dangling");
    state.sorting = 1;
    // The path "." gives no listing, although the working directory itself exists.
    EXPECT_FALSE(ListDir(".", state));
}

TEST_F(LocalListing, LongNamesKeptHiddenAndEmptyLinesDropped) {
    std::string lines = "a\n" + std::string(300, 'l') + "\n.hidden\n\nlast";
    // The stream reads straight from the string's buffer, so the string has to outlive it.
    FILE* in = fmemopen(lines.data(), lines.size(), "r");
    std::vector<std::string> got;
    ReadLsLines(in, true, got);
    std::fclose(in);
    // The hidden name and the empty line are gone, the 300 characters arrive in one piece, and
    // "last" counts although no newline ends it.
    EXPECT_EQ(got, (std::vector<std::string>{"a", std::string(300, 'l'), "last"}));
    // the longest name a directory holds is listed with its size
    std::string longest(255, 'n');
    Touch(longest.c_str(), "abc");
    auto entries = ListDir(dir_.string(), DirState{});
    ASSERT_TRUE(entries);
    // The two directory entries and the one file.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[2].name, longest);
    EXPECT_EQ((*entries)[2].size, 3);
}

} // namespace
