// The site list and options files, byte for byte.
#include "general_settings.h"
#include "local_side.h"
#include "scratch_dir.h"
#include "site_manager.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty home directory of its own. HOME points into the scratch directory, so
// SitelistPath and OptionsPath resolve below it, and the site list, which is shared by the whole
// process, is emptied before and after, so no test sees another's records.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("HOME", dir_.c_str(), 1);
        FreeSiteList();
    }
    void TearDown() override { FreeSiteList(); }
    // Reads in binary and returns the whole content, NUL bytes included; a file that cannot be
    // opened gives an empty string.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::binary) << data;
    }
    static SiteRecord Site(const char* nick, const char* host = "h") {
        SiteRecord r;
        SetField(r.nickname, nick);
        SetField(r.host, host);
        return r;
    }
    // Must stay declared before dir_, whose initializer calls scratch_.path(): members are
    // initialized in order of declaration.
    zarntest::ScratchDir scratch_{"pelko-files"};
    std::string dir_ = scratch_.path();
};

// A literal with its inner NUL bytes (but not the one that ends it).
template <std::size_t N> std::string Raw(const char (&lit)[N]) {
    // The length is passed because the constructor from a bare pointer would stop at the first
    // NUL. Raw("a\0b") has N = 4 and gives 3 bytes.
    return std::string(lit, N - 1);
}

// Four bytes, lowest first, whatever the byte order of the host: Word(104) is 68 00 00 00 in hex.
// These are the integers of both file formats.
std::string Word(std::uint32_t v) {
    return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

TEST_F(Files, SettingsPathsMakeAPrivateDirectory) {
    auto path = SitelistPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, dir_ + "/.pelko/sitelist");
    EXPECT_EQ(*OptionsPath(), dir_ + "/.pelko/options");
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/.pelko").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Without HOME there is no path at all, rather than one relative to the current directory.
    // SetUp sets HOME again for the next test.
    unsetenv("HOME");
    EXPECT_FALSE(SitelistPath());
}

TEST_F(Files, SitesAreKeptInByteOrderWithoutDuplicates) {
    EXPECT_TRUE(InsertSite(Site("zeta")));
    EXPECT_TRUE(InsertSite(Site("Alpha")));
    EXPECT_TRUE(InsertSite(Site("beta")));
    // The nickname alone is the key: a second "beta" with another host is refused, and the lookup
    // below still finds host "h".
    EXPECT_FALSE(InsertSite(Site("beta", "other")));
    std::vector<std::string> order;
    // NextSite(true) starts at the front and NextSite(false) moves on; a null pointer ends the
    // walk.
    for (const SiteRecord* s = NextSite(true); s; s = NextSite(false))
        order.push_back(s->nickname);
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    SiteRecord r;
    ASSERT_TRUE(FindSite("beta", r));
    EXPECT_STREQ(r.host, "h");
    EXPECT_TRUE(RemoveSite("beta"));
    EXPECT_FALSE(RemoveSite("beta"));
    EXPECT_FALSE(FindSite("beta", r));
}

TEST_F(Files, SiteListBytesAndPrivateMode) {
    std::string path = *SitelistPath();
    ASSERT_TRUE(WriteSiteList(path));
    // An empty list still has a header of 5 bytes: the version word 104 and one zero marker byte.
    EXPECT_EQ(Bytes(path), Word(104) + std::string(1, '\0'));

    SiteRecord r = Site("home", "ftp.example.org");
    r.systemType = 2;
    SetField(r.login, "me");
    SetField(r.password, "pw");
    SetField(r.port, "2121");
    InsertSite(r);
    ASSERT_TRUE(WriteSiteList(path));
    // A record is the system type as a word, then seven strings, each ended by a NUL: login,
    // password, host, directory, a fifth one that is empty here, nickname and port. The literal is
    // split before 2121 because "\02121" would be read as the octal escape \021 followed by "21".
    std::string want = Word(104) + std::string(1, '\0') + Word(2) +
                       Raw("me\0pw\0ftp.example.org\0\0\0home\0"
                           "2121\0");
    EXPECT_EQ(Bytes(path), want);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The file holds passwords in plain bytes, so only its owner may read it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Empties the list in memory, so that what is found below can only come from the file.
    FreeSiteList();
    EXPECT_EQ(ReadSiteList(path), 1);
    SiteRecord back;
    ASSERT_TRUE(FindSite("home", back));
    EXPECT_EQ(back.systemType, 2);
    EXPECT_STREQ(back.password, "pw");
    EXPECT_STREQ(back.directory, "");
    EXPECT_STREQ(back.port, "2121");
}

TEST_F(Files, ReadingKeepsTheFirstOfDuplicatesAndReportsTrailingBytes) {
    std::string path = dir_ + "/list";
    std::string site1 = Word(0) + Raw("a\0b\0host1\0\0\0same\0\0");
    std::string site2 = Word(0) + Raw("a\0b\0host2\0\0\0same\0\0");
    Put(path, Word(104) + std::string(1, '\0') + site1 + site2 + "xy");
    testing::internal::CaptureStdout();
    // The result counts the records read, not those kept: two are read, but the list holds only
    // the first "same".
    EXPECT_EQ(ReadSiteList(path), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "not at end of file, sitelist fatal\n");
    ASSERT_EQ(Sites().size(), 1u);
    EXPECT_STREQ(Sites()[0].host, "host1");

    Put(path, Word(104) + std::string(1, '\1') + site1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadSiteList(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "non null marker in sitelist file\n");
    // The list held host1 from the read above, so a read that fails at the header still discards
    // the earlier records.
    EXPECT_TRUE(Sites().empty());

    EXPECT_EQ(ReadSiteList(dir_ + "/missing"), 0);
}

// A file that cannot be read whole keeps its bytes through the next Add
// and Write: in a backup (beside a larger one, under another name), with a
// problem text for the window to show.
TEST_F(Files, DamagedSiteListSurvivesTheNextWrite) {
    std::string path = *SitelistPath();
    std::string good = Word(104) + std::string(1, '\0') + Word(0) + Raw("u\0p\0h1\0\0\0one\0\0") +
                       Word(0) + Raw("u\0p\0h2\0\0\0two\0\0");
    // Each case damages the same good file of 41 bytes: a header of 5 and two records of 18. The
    // cut by 6 bytes takes the end of the second record from the NUL of its fifth string onward,
    // so the first record is still whole.
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem; // the start of the text
    } cases[] = {
        {"marker not 0", Word(104) + std::string(1, '\1') + good.substr(5),
         "non null marker in sitelist file"},
        {"cut inside a record", good.substr(0, good.size() - 6),
         "not at end of file, sitelist fatal"},
        {"0 bytes", "", "the sitelist file is empty"},
        {"version word 0", Word(0) + good.substr(4),
         "not at end of file, sitelist file may be from older version"},
        {"junk after good records", good + "junk", "not at end of file, sitelist fatal"},
    };
    for (bool larger_backup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (larger_backup ? ", larger backup" : ""));
            // Copies left by the case before would let this one pass without writing its own.
            fs::remove(path + ".bad");
            // Twice the good file is 82 bytes, more than the longest damaged one (45), so this
            // backup is the larger in each case.
            std::string backup = larger_backup ? good + good : "";
            if (larger_backup)
                Put(path + ".bak", backup);
            else
                fs::remove(path + ".bak");
            Put(path, c.bytes);
            testing::internal::CaptureStdout();
            ReadSiteList(path);
            testing::internal::GetCapturedStdout();
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // allows the text to go on.
            EXPECT_EQ(SiteListProblem().rfind(c.problem, 0), 0u) << SiteListProblem();
            InsertSite(Site("added"));
            ASSERT_TRUE(WriteSiteList(path));
            // An existing larger .bak is not replaced; the damaged bytes then go to .bad beside
            // it.
            std::string kept = larger_backup ? path + ".bad" : path + ".bak";
            EXPECT_EQ(Bytes(kept), c.bytes);
            EXPECT_NE(SiteListProblem().find("a copy is kept as " + kept), std::string::npos)
                << SiteListProblem();
            if (larger_backup) {
                EXPECT_EQ(Bytes(path + ".bak"), backup);
            }
            FreeSiteList();
        }
    }
    // A file read whole has no problem.
    Put(path, good);
    EXPECT_EQ(ReadSiteList(path), 2);
    EXPECT_EQ(SiteListProblem(), "");
}

TEST_F(Files, OverlongStringsAreCutToTheirFields) {
    std::string path = dir_ + "/list";
    std::string nick(400, 'n');
    Put(path, Word(104) + std::string(1, '\0') + Word(0) + Raw("l\0p\0h\0d\0c\0") + nick +
                  std::string(1, '\0') + "123456789" + std::string(1, '\0'));
    EXPECT_EQ(ReadSiteList(path), 1);
    ASSERT_EQ(Sites().size(), 1u);
    // 400 characters are cut to 249 and the port's nine to five. That the port comes out as
    // "12345" also shows that the reader consumes the rest of an overlong string, and does not
    // take it for the next field.
    EXPECT_EQ(std::string(Sites()[0].nickname), std::string(249, 'n'));
    EXPECT_STREQ(Sites()[0].port, "12345");
}

TEST_F(Files, OlderFormatIsBackedUpReadAndRewritten) {
    std::string path = *SitelistPath();
    std::string old;
    for (const char* nick : {"three", "one", "two"}) {
        // An older record is a fixed block of 1536 bytes with no file header. The strings from
        // login on sit 255 bytes apart: 4, 259, 514, 769, 1024 (left zero here) and 1279 for the
        // nickname; the port follows 250 bytes later, at 1529.
        std::string rec(1536, '\0');
        rec.replace(0, 4, Word(3));
        rec.replace(4, 4, "user");
        rec.replace(259, 6, "secret");
        rec.replace(514, 4, "host");
        rec.replace(769, 4, "/pub");
        rec.replace(1279, std::strlen(nick), nick);
        rec.replace(1529, 2, "21");
        old += rec;
    }
    Put(path, old);
    EXPECT_EQ(ReadSiteList(path), 3);
    // The backup must equal the old file byte for byte, as the write below replaces the original
    // with the new format.
    EXPECT_EQ(Bytes(path + ".bak"), old);
    ASSERT_EQ(Sites().size(), 3u);
    // The records were put in as three, one, two; reading sorts them, so "one" comes first.
    EXPECT_STREQ(Sites()[0].nickname, "one");
    EXPECT_EQ(Sites()[0].systemType, 3);
    EXPECT_STREQ(Sites()[0].password, "secret");
    EXPECT_STREQ(Sites()[0].directory, "/pub");
    EXPECT_STREQ(Sites()[0].port, "21");
    ASSERT_TRUE(WriteSiteList(path));
    EXPECT_EQ(Bytes(path).substr(0, 5), Word(104) + std::string(1, '\0'));
    FreeSiteList();
    EXPECT_EQ(ReadSiteList(path), 3);

    Put(path, old + "partial");
    testing::internal::CaptureStdout();
    // The 7 stray bytes are too few for a record: they are reported, and the three before them
    // still count.
    EXPECT_EQ(ReadSiteList(path), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "not at end of file, sitelist file may be from older version\n");
}

TEST_F(Files, FailedWriteLeavesTheOldFileAndSaysSo) {
    std::string sub = dir_ + "/ro";
    fs::create_directory(sub);
    std::string path = sub + "/sitelist";
    Put(path, "old");
    InsertSite(Site("x"));
    // Only the directory is made read-only, not the file in it. A writer that truncated the file
    // in place would still succeed and lose "old", so the checks below also rule that out.
    chmod(sub.c_str(), 0500);
    if (access(sub.c_str(), W_OK) == 0) { // root writes anywhere: use a missing directory
        chmod(sub.c_str(), 0700);
        EXPECT_FALSE(WriteSiteList(dir_ + "/none/sitelist"));
        return;
    }
    EXPECT_FALSE(WriteSiteList(path));
    EXPECT_EQ(Bytes(path), "old");
    // Write permission is given back so that the scratch directory can be emptied.
    chmod(sub.c_str(), 0700);
}

TEST_F(Files, FirstLoadCreatesDefaultOptions) {
    Options o;
    // Cleared first, so that the 0x02 expected below must come from the load.
    o.flags = 0;
    std::string error;
    ASSERT_TRUE(LoadOptions(o, error)) << error;
    EXPECT_EQ(o.flags, 0x02u);
    EXPECT_EQ(o.networkTimeout, 30);
    // The options file is 12 bytes: version word 100, the flags and the timeout in seconds.
    EXPECT_EQ(Bytes(*OptionsPath()), Word(100) + Word(2) + Word(30));
}

TEST_F(Files, OptionsRoundTrip) {
    Options o;
    o.flags = kOptRTMode | kOptHideLocalDot | kOptNoCrop;
    o.networkTimeout = 45;
    std::string error;
    ASSERT_TRUE(SaveOptions(o, error)) << error;
    EXPECT_EQ(Bytes(*OptionsPath()), Word(100) + Word(0x29) + Word(45));
    Options back;
    ASSERT_TRUE(LoadOptions(back, error)) << error;
    EXPECT_EQ(back.flags, 0x29u);
    EXPECT_EQ(back.networkTimeout, 45);
}

// Every failure comes back with the message the program ends with, and the
// options in memory stay as they were.
TEST_F(Files, OptionsFailuresReturnTheirMessage) {
    // Taken while HOME is still set; the lambdas use it by reference.
    const std::string path = *OptionsPath();
    const std::string missing = dir_ + "/none/options";
    struct Case {
        const char* what;
        std::function<bool(Options&, std::string&)> call;
        std::string message;
    };
    const Case cases[] = {
        {"foreign version",
         [&](Options& o, std::string& e) {
             Put(path, Word(101) + Word(2) + Word(30));
             return LoadOptions(o, e);
         },
         "version mismatch of options file"},
        {"short file",
         [&](Options& o, std::string& e) {
             // Eight of the 12 bytes: version and flags are there, the timeout is not. The flags
             // must not reach the caller's options either.
             Put(path, Word(100) + Word(2));
             return LoadOptions(o, e);
         },
         "could not read options file " + path},
        {"no file to read", [&](Options& o, std::string& e) { return ReadOptions(missing, o, e); },
         "could not read options file " + missing},
        {"no directory to write in",
         [&](Options& o, std::string& e) { return WriteOptions(missing, o, e); },
         "could not create options file " + missing},
        {"load without HOME",
         [](Options& o, std::string& e) {
             unsetenv("HOME");
             return LoadOptions(o, e);
         },
         "error getting config file"},
        {"save without HOME",
         [](Options& o, std::string& e) {
             unsetenv("HOME");
             return SaveOptions(o, e);
         },
         "error getting config file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two cases unset HOME, so it is set again for each case.
        setenv("HOME", dir_.c_str(), 1);
        Options o;
        // Values that differ from the 2 and 30 in the files above, so that a partly filled result
        // would show.
        o.flags = 0x3f;
        o.networkTimeout = 7;
        std::string error;
        EXPECT_FALSE(c.call(o, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(o.flags, 0x3fu);
        EXPECT_EQ(o.networkTimeout, 7);
    }
}

TEST_F(Files, CurrentDirIsNoneWhenTheDirectoryIsGone) {
    const std::string gone = dir_ + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    // The working directory belongs to the process: it is saved here and restored at the end, or
    // later tests would run in a removed directory.
    const std::string back = *CurrentDir();
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    EXPECT_FALSE(CurrentDir());
    ASSERT_EQ(chdir(back.c_str()), 0);
    EXPECT_EQ(CurrentDir(), back);
}

} // namespace
