// Support routines of install: modes, path names, numbers, word matching,
// backup names and directory path creation.
#include "argmatch.h"
#include "backupfile.h"
#include "makepath.h"
#include "modechange.h"
#include "pathname.h"
#include "scratch_dir.h"
#include "xstrtol.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace install;
namespace fs = std::filesystem;

namespace {

struct ModeCase {
    const char* text;
    mode_t start;
    int want; // -1: invalid
};

TEST(ModeCompile, OctalAndSymbolicTable) {
    const ModeCase cases[] = {
        {"755", 0, 0755},   {"4755", 0, 04755},  {"0", 0777, 0},
        {"7777", 0, 07777}, {"u+x", 0, 0100},    {"u=rwx,go=rx", 0, 0755},
        {"a+s", 0, 06000},  {"o=u", 0750, 0757}, {"u,g+x", 0, 0010},
        {"a=r", 0, 0444},   {"=", 0777, 0},      {"ug+w,o-r", 0444, 0660},
        {"+t", 0, 01000},   {"g=o", 0705, 0755}, {"a-x", 0777, 0666},
        {"a+X", 0, 0},      {"a+X", 0100, 0111}, {"u+r,u+w", 0, 0600},
        {"8", 0, -1},       {"10000", 0, -1},    {"", 0, -1},
        {"u", 0, -1},       {",", 0, -1},        {"rw", 0, -1},
        {"u+q", 0, -1},     {"o=rwu", 0, -1},    {"u+x,", 0, 0100},
        {"a+x;", 0, -1},    {"0778", 0, -1},
    };
    for (const ModeCase& c : cases) {
        std::vector<mode_change> changes;
        mode_status status = mode_compile(c.text, changes);
        if (c.want < 0) {
            EXPECT_EQ(status, mode_status::invalid) << "'" << c.text << "'";
            continue;
        }
        ASSERT_EQ(status, mode_status::ok) << "'" << c.text << "'";
        EXPECT_EQ(mode_adjust(c.start, changes), static_cast<mode_t>(c.want))
            << "'" << c.text << "' from " << std::oct << c.start;
    }
}

TEST(ModeCompile, CapitalXKeepsExecuteForDirectories) {
    std::vector<mode_change> changes;
    ASSERT_EQ(mode_compile("a+X", changes), mode_status::ok);
    EXPECT_EQ(mode_adjust(S_IFDIR | 0600, changes), 0711u);
}

TEST(ModeCompile, RandomTextsNeverEscapeThePermissionBits) {
    const char alphabet[] = "ugoa+-=rwxXst,01234567 8";
    unsigned seed = 17;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        seed = seed * 1103515245 + 12345;
        int length = static_cast<int>((seed >> 16) % 12);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245 + 12345;
            text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        std::vector<mode_change> changes;
        if (mode_compile(text, changes) != mode_status::ok) continue;
        EXPECT_FALSE(changes.empty()) << text;
        EXPECT_EQ(mode_adjust(0777, changes) & ~07777u, 0u) << text;
    }
}

TEST(PathName, Table) {
    const std::pair<const char*, const char*> dirs[] = {
        {"a", "."},    {"/", "/"},  {"a/b", "a"},       {"/a", "/"},
        {"a//b", "a"}, {"a/", "a"}, {"/a/b/c", "/a/b"}, {"//a", "/"},
    };
    for (auto& [path, want] : dirs)
        EXPECT_EQ(dir_name(path), want) << path;

    EXPECT_STREQ(last_component("a/b/c"), "c");
    EXPECT_STREQ(last_component("c"), "c");
    EXPECT_STREQ(last_component("a/"), "");

    EXPECT_EQ(path_join("d", "f"), "d/f");
    EXPECT_EQ(path_join("d/", "f"), "d/f");
    EXPECT_EQ(path_join("d", "/f"), "d/f");
    EXPECT_EQ(path_join("d/", "/f"), "d/f");

    for (auto [in, want] : {std::pair{"a///", "a"}, {"/", "/"}, {"///", "/"}, {"a/b/", "a/b"}}) {
        std::string path = in;
        strip_trailing_slashes(path);
        EXPECT_EQ(path, want) << in;
    }
}

TEST(Xstrtol, ResultsAndBases) {
    long v = 0;
    const char* end = nullptr;
    EXPECT_EQ(xstrtol("12abc", 0, &v, &end), LONGINT_OK);
    EXPECT_EQ(v, 12);
    EXPECT_STREQ(end, "abc");
    EXPECT_EQ(xstrtol("0x1f", 0, &v), LONGINT_OK);
    EXPECT_EQ(v, 31);
    EXPECT_EQ(xstrtol("017", 0, &v), LONGINT_OK);
    EXPECT_EQ(v, 15);
    EXPECT_EQ(xstrtol("  -5", 10, &v), LONGINT_OK);
    EXPECT_EQ(v, -5);
    EXPECT_EQ(xstrtol("abc", 0, &v), LONGINT_INVALID);
    EXPECT_EQ(xstrtol("", 0, &v), LONGINT_INVALID);
    EXPECT_EQ(xstrtol("99999999999999999999999", 10, &v), LONGINT_OVERFLOW);
}

TEST(Argmatch, ExactPrefixAmbiguous) {
    const char* const words[] = {"never", "simple", "nil", "existing", "t", "numbered"};
    EXPECT_EQ(argmatch("never", words, 6), 0);
    EXPECT_EQ(argmatch("ne", words, 6), 0);
    EXPECT_EQ(argmatch("n", words, 6), -2);
    EXPECT_EQ(argmatch("e", words, 6), 3);
    EXPECT_EQ(argmatch("s", words, 6), 1);
    EXPECT_EQ(argmatch("nu", words, 6), 5);
    EXPECT_EQ(argmatch("t", words, 6), 4);
    EXPECT_EQ(argmatch("", words, 6), -2);
    EXPECT_EQ(argmatch("x", words, 6), -1);
    EXPECT_EQ(argmatch("nevers", words, 6), -1);
}

TEST(BackupWords, SelectTypes) {
    EXPECT_EQ(get_version("version control type", nullptr), numbered_existing);
    EXPECT_EQ(get_version("version control type", ""), numbered_existing);
    EXPECT_EQ(get_version("version control type", "s"), simple);
    EXPECT_EQ(get_version("version control type", "never"), simple);
    EXPECT_EQ(get_version("version control type", "e"), numbered_existing);
    EXPECT_EQ(get_version("version control type", "nil"), numbered_existing);
    EXPECT_EQ(get_version("version control type", "t"), numbered);
    EXPECT_EQ(get_version("version control type", "nu"), numbered);
}

// A bad word is reported and gives none; the program ends with status 2
// (the command-line test checks that end).
TEST(BackupWords, BadWordsAreReportedAndGiveNone) {
    const struct {
        const char* word;
        const char* message;
    } cases[] = {{"n", "ambiguous version control type `n'"},
                 {"bogus", "invalid version control type `bogus'"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        auto type = get_version("version control type", c.word);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(type) << c.word;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

class TempDir : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_) != nullptr, true);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        old_umask_ = umask(0);
        simple_backup_suffix = "~";
    }
    void TearDown() override {
        umask(old_umask_);
        EXPECT_EQ(chdir(old_cwd_), 0);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::all, ec);
        for (auto& entry : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    static void touch(const std::string& name) { std::ofstream(name) << "x"; }
    static mode_t mode_of(const std::string& name) {
        struct stat st;
        return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    zarntest::ScratchDir scratch_{"install-support"};
    std::string dir_ = scratch_.path();
    char old_cwd_[4096];
    mode_t old_umask_ = 022;
};

using BackupName = TempDir;

TEST_F(BackupName, NumberedAfterHighestIgnoringOthers) {
    for (const char* name : {"f", "f.~1~", "f.~9~", "f.~2x~", "f.~3~.bak", "f.~~", "g.~50~"})
        touch(name);
    EXPECT_EQ(find_backup_file_name("f", numbered), "f.~10~");
    EXPECT_EQ(find_backup_file_name("f", numbered_existing), "f.~10~");
    EXPECT_EQ(find_backup_file_name("f", simple), "f~");
    EXPECT_EQ(find_backup_file_name("h", numbered), "h.~1~");
    EXPECT_EQ(find_backup_file_name("h", numbered_existing), "h~");
    simple_backup_suffix = ".orig";
    EXPECT_EQ(find_backup_file_name("h", numbered_existing), "h.orig");
}

TEST_F(BackupName, InSubdirectoryAndHugeNumbers) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    touch("sub/f.~0099~");
    touch("sub/f.~99999999999999999999999~");
    EXPECT_EQ(find_backup_file_name("sub/f", numbered), "sub/f.~100000000000000000000000~");
    touch("f.~0099~");
    EXPECT_EQ(find_backup_file_name("f", numbered), "f.~100~");
}

TEST_F(BackupName, LongBaseGetsOneTilde) {
    std::string base(252, 'b');
    EXPECT_EQ(find_backup_file_name(base, numbered), base + "~");
    std::string longest(255, 'c');
    EXPECT_EQ(find_backup_file_name("d/" + longest, simple), "d/" + longest.substr(0, 254) + "~");
    std::string fits(254, 'e');
    EXPECT_EQ(find_backup_file_name(fits, simple), fits + "~");
}

using MakePath = TempDir;

TEST_F(MakePath, ParentsWithoutWriteGetModeAtTheEnd) {
    EXPECT_EQ(make_path("a/b/c", 0500, 0500, -1, -1, nullptr), 0);
    EXPECT_EQ(mode_of("a"), 0500u);
    EXPECT_EQ(mode_of("a/b"), 0500u);
    EXPECT_EQ(mode_of("a/b/c"), 0500u);
}

TEST_F(MakePath, ModesOwnersAndExistingDirectories) {
    EXPECT_EQ(make_path("x/y/z/", 0750, 0711, 4242, -1, nullptr), 0);
    EXPECT_EQ(mode_of("x"), 0711u);
    EXPECT_EQ(mode_of("x/y/z"), 0750u);
    struct stat st;
    ASSERT_EQ(stat("x/y/z", &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    ASSERT_EQ(stat("x", &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    // An existing directory gets owner and mode too.
    EXPECT_EQ(make_path("x/y/z", 0700, 0700, -1, 4343, nullptr), 0);
    ASSERT_EQ(stat("x/y/z", &st), 0);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(MakePath, SetIdBitsSurviveOwnerChange) {
    EXPECT_EQ(make_path("s/t", 02775, 02775, 0, 4242, nullptr), 0);
    EXPECT_EQ(mode_of("s"), 02775u);
    EXPECT_EQ(mode_of("s/t"), 02775u);
}

TEST_F(MakePath, FileInTheWay) {
    ASSERT_EQ(mkdir("a", 0755), 0);
    touch("a/b");
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_path("a/b/c", 0755, 0755, -1, -1, nullptr), 1);
    EXPECT_EQ(make_path("a/b", 0755, 0755, -1, -1, nullptr), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("`a/b' exists but is not a directory\n"), std::string::npos) << err;
    EXPECT_EQ(mode_of("a"), 0755u);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(fs::path(here), fs::canonical(dir_)) << "working directory not restored";
}

TEST_F(MakePath, DotAndDotDotAtTheEnd) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_path("x/./y/..", 0755, 0755, -1, -1, "creating directory `%s'"), 0);
    EXPECT_EQ(make_path("p/q/.", 0755, 0755, -1, -1, nullptr), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_directory("x/y"));
    EXPECT_TRUE(fs::is_directory("p/q"));
    EXPECT_NE(err.find("creating directory `x'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("creating directory `x/./y/..'\n"), std::string::npos) << err;
}

TEST_F(MakePath, AbsolutePathAndVerbose) {
    std::string target = dir_ + "/abs/one/two";
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_path(target.c_str(), 0755, 0755, -1, -1, "creating directory `%s'"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_NE(err.find("creating directory `" + dir_ + "/abs'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("creating directory `" + target + "'\n"), std::string::npos) << err;
}

} // namespace
