// Path merging and splitting for every server type.
#include "remote_path.h"
#include "server_types.h"

#include <gtest/gtest.h>

using namespace tarvo;

// Checks the functions that join, split and convert remote path names, mostly through tables of
// literal inputs and expected results. A system code selects the path syntax; the splitters turn a
// path into a list of links, and links_to_path joins such a list again. Merging and splitting are
// meant to be inverse to each other, so several examples appear in both directions. The last test
// fixes what bad input gives: an empty list, an empty string or false. The tests need no
// connection and share no state.
TEST(RemotePath, MergeTable) {
    struct Case {
        int system;
        const char* dir;
        const char* rel;
        const char* merged;
    } cases[] = {
        {SYS_UNIX, "/", "a", "/a"},
        {SYS_UNIX, "/usr/", "b", "/usr/b"},
        {SYS_UNIX, "/usr//lib/", "x/y", "/usr/lib/x/y"},
        {SYS_UNIX, "rel", "f", "rel/f"},
        {SYS_MAC, "/Disk/Folder", "f", "/Disk/Folder/f"},
        {SYS_NT, "/", "a", "//a"},
        {SYS_NT, "D:", "a", "D:/a"},
        {SYS_NT, "/pub", "a", "//pub/a"},
        {SYS_DOS, "D:\\", "a", "D:\\a"},
        {SYS_DOS, "D:\\dir", "f", "D:\\dir\\f"},
        {SYS_DOS, "D:", "f", "D:\\f"},
        {SYS_VMS, "DISK:[A]", "B.dir", "DISK:[A.B]"},
        {SYS_VMS, "DISK:[A]", "F.TXT;1", "DISK:[A]F.TXT;1"},
        {SYS_VMS, "NODE::DISK:[A.B]", "C.dir", "NODE::DISK:[A.B.C]"},
        {SYS_VMS, "DISK:[A]", "[.B.C]F.TXT", "DISK:[A.B.C]F.TXT"},
        {SYS_VMS, "DISK:", "[.A]", "DISK:[A]"},
    };
    // In the VMS rows the ending ".dir" decides where a name goes: "B.dir" is a directory and
    // moves inside the brackets, giving "DISK:[A.B]", while "F.TXT;1" stays behind them. A
    // relative part such as "[.B.C]F.TXT" brings its own levels, which are appended to those of
    // the base.
    for (const auto& c : cases)
        EXPECT_EQ(merge_paths(c.system, c.dir, c.rel), c.merged)
            << system_name(c.system) << " " << c.dir << " + " << c.rel;
}

TEST(RemotePath, SplitTable) {
    struct Case {
        int system;
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {SYS_UNIX, "/f", "/", "f"},
        {SYS_UNIX, "/usr/lib/x", "/usr/lib", "x"},
        {SYS_NT, "D:/f", "D:/", "f"},
        {SYS_DOS, "D:\\dir\\f", "D:\\dir", "f"},
        {SYS_DOS, "D:\\f", "D:\\", "f"},
        {SYS_VMS, "DISK:[A.B]F.TXT;1", "DISK:[A.B]", "F.TXT;1"},
        {SYS_VMS, "DISK:[A.B]", "DISK:[A]", "B.dir"},
    };
    // A root keeps its separator when a name is split off, so "D:\f" gives "D:\", but "D:\dir\f"
    // gives "D:\dir" without one. A VMS path that ends in a directory gives its last level back as
    // "B.dir", the form merge_paths takes for a directory.
    for (const auto& c : cases) {
        std::string dir, name;
        EXPECT_TRUE(parse_path(c.system, c.path, &dir, &name)) << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
    // The directory output may be null when a caller wants only the name.
    std::string only;
    EXPECT_TRUE(parse_path(SYS_UNIX, "/a/b", nullptr, &only));
    EXPECT_EQ(only, "b");
}

TEST(RemotePath, ComponentsOfEachSyntax) {
    EXPECT_EQ(unix_path_to_links("/usr//lib/"), (Links{"/", "usr", "lib"}));
    EXPECT_EQ(dos_path_to_links("C:\\a\\\\b"), (Links{"C:\\", "a", "b"}));
    EXPECT_EQ(dos_path_to_links("C:a"), (Links{"C:", "a"}));
    // Bracketed levels come out with ".dir" added, which keeps them apart from a file name such as
    // "F;2" when the links are joined again.
    EXPECT_EQ(vms_path_to_links("N::D:[A.B]F;2"), (Links{"N::", "D:", "A.dir", "B.dir", "F;2"}));
    EXPECT_EQ(vms_path_to_links("[.A]"), (Links{"A.dir"}));
    EXPECT_EQ(vms_path_to_links("F.TXT"), (Links{"F.TXT"}));
    EXPECT_EQ(path_to_links(SYS_MAC, "/x"), (Links{"/", "x"}));
}

TEST(RemotePath, DeepPathsAreNotLimited) {
    std::string path;
    for (int i = 0; i < 40; ++i)
        path += "/d" + std::to_string(i);
    Links links = unix_path_to_links(path);
    // Forty names and the leading "/" as a link of its own make 41.
    EXPECT_EQ(links.size(), 41u);
    EXPECT_EQ(links_to_path(SYS_UNIX, links), path);
    EXPECT_EQ(merge_paths(SYS_UNIX, path, "f"), path + "/f");
}

TEST(RemotePath, RelativeUnixPathsInEachSyntax) {
    // A directory path puts its last name inside the brackets and a file path leaves it outside,
    // hence the two functions. A file without directories gets no brackets.
    EXPECT_EQ(rel_dir_path_to_system(SYS_VMS, "a/b"), "[.a.b]");
    EXPECT_EQ(rel_file_path_to_system(SYS_VMS, "a/b/f"), "[.a.b]f");
    EXPECT_EQ(rel_file_path_to_system(SYS_VMS, "f"), "f");
    EXPECT_EQ(rel_dir_path_to_system(SYS_DOS, "a/b"), "a\\b");
    EXPECT_EQ(rel_file_path_to_system(SYS_DOS, "a/f"), "a\\f");
    EXPECT_EQ(rel_dir_path_to_system(SYS_UNIX, "a/b"), "a/b");
    EXPECT_EQ(rel_file_path_to_system(SYS_NT, "a/f"), "a/f");
}

TEST(RemotePath, EntryPath) {
    // A directory is turned into the name under which its parent lists it: B below [A] becomes
    // "D:[A]B.dir". Paths that already name an entry stay as they are.
    EXPECT_EQ(entry_path(SYS_VMS, "D:[A.B]"), "D:[A]B.dir");
    EXPECT_EQ(entry_path(SYS_VMS, "D:[A]F.TXT"), "D:[A]F.TXT");
    EXPECT_EQ(entry_path(SYS_VMS, "[.A]"), "A.dir");
    EXPECT_EQ(entry_path(SYS_VMS, "D:[A]X.dir"), "D:[A]X.dir");
    EXPECT_EQ(entry_path(SYS_UNIX, "/a/b"), "/a/b");
}

TEST(RemotePath, VmsMakeDirName) {
    struct {
        const char* typed;
        const char* made; // nullptr: refused
    } cases[] = {
        {"NEWDIR", "NEWDIR.dir"},   {"NEWDIR.dir", "NEWDIR.dir"},
        {"[.NEWDIR]", "[.NEWDIR]"}, {"[NEWDIR]", nullptr},
        {"[.]", nullptr},           {"[.A.B]", nullptr},
        {"[.AB", nullptr},
    };
    for (const auto& c : cases) {
        std::string made;
        bool ok = vms_make_dir_name(c.typed, &made);
        EXPECT_EQ(ok, c.made != nullptr) << c.typed;
        // The name is compared only when the call succeeded and the row expects success; a
        // mismatch between the two has been reported just above.
        if (ok && c.made) {
            EXPECT_EQ(made, c.made) << c.typed;
        }
    }
}

// Paths the splitters cannot read come back empty and are refused, so a
// server's odd reply fails the one operation.
TEST(RemotePath, MalformedPathsAreRefused) {
    const char* unsplittable[] = {"[A]", "DISK:[.A]", "DISK:[A", "DISK:[]", "DISK:[..]", ""};
    for (const char* path : unsplittable) {
        EXPECT_TRUE(vms_path_to_links(path).empty()) << path;
        EXPECT_EQ(merge_paths(SYS_VMS, path, "F.TXT"), "") << path;
        EXPECT_EQ(merge_paths(SYS_VMS, "DISK:[A]", path), "") << path;
        // entry_path hands an unreadable path back unchanged instead of emptying it.
        EXPECT_EQ(entry_path(SYS_VMS, path), path) << path;
    }
    EXPECT_TRUE(unix_path_to_links("").empty());
    EXPECT_TRUE(dos_path_to_links("").empty());
    EXPECT_EQ(merge_paths(SYS_UNIX, "", "a"), "");
    EXPECT_EQ(merge_paths(SYS_DOS, "D:\\", ""), "");
    EXPECT_EQ(vms_links_to_path(Links{"F.TXT", "G.TXT"}, 2), "");
    EXPECT_EQ(vms_links_to_path(Links{"D:", ""}, 2), "");
    struct Case {
        int system;
        const char* path;
    } unparsable[] = {
        {SYS_UNIX, "/"}, {SYS_UNIX, "f"}, {SYS_UNIX, ""}, {SYS_VMS, "[A]"}, {SYS_DOS, ""}};
    for (const Case& c : unparsable) {
        // The preset text shows that a failed parse leaves both outputs untouched, so a caller's
        // earlier values survive.
        std::string dir = "kept", name = "kept";
        EXPECT_FALSE(parse_path(c.system, c.path, &dir, &name)) << c.path;
        EXPECT_EQ(dir, "kept");
        EXPECT_EQ(name, "kept");
    }
}
