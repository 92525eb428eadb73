/*
 * Checks the text side of the client without an X display: program name to mode, arguments to
 * entries, entries to request bytes, and host and user to atom name.
 */
#include "Request.h"

#include <gtest/gtest.h>

using namespace polezeld;

TEST(Request, ModeByProgramName) {
    EXPECT_EQ(modeFromProgramName("/usr/local/bin/fzeld"), Mode::Fzeld);
    EXPECT_EQ(modeFromProgramName("cozeld-1.2"), Mode::Cozeld);
    EXPECT_EQ(modeFromProgramName("/opt/cozeld/polezeld"), Mode::Plain);
    EXPECT_EQ(modeFromProgramName("xfzeld"), Mode::Plain);
}

TEST(Request, EntriesAndText) {
    using E = std::vector<Entry>;
    EXPECT_EQ(buildEntries(Mode::Fzeld, {"a.txt", "/etc/motd"}, "/home/u"),
              (E{{"/home/u/a.txt"}, {"/etc/motd"}}));
    EXPECT_EQ(buildEntries(Mode::Fzeld, {"-buffer", "a", "b", "c"}, "/d"),
              (E{{"/d/a", "/d/b", "/d/c"}}));
    // The short -b opens a group as -buffer does, and the lone - closes it, so c becomes an entry
    // of its own.
    EXPECT_EQ(buildEntries(Mode::Fzeld, {"x", "-b", "a", "b", "-", "c"}, "/d"),
              (E{{"/d/x"}, {"/d/a", "/d/b"}, {"/d/c"}}));
    EXPECT_EQ(buildEntries(Mode::Fzeld, {"-bufferx"}, "/d"), (E{{"/d/-bufferx"}}));
    EXPECT_EQ(buildEntries(Mode::Cozeld, {"a", "b"}, "/d"), (E{{"/d/a"}}));
    EXPECT_EQ(buildEntries(Mode::Cozeld, {}, "/d"), E{});
    EXPECT_EQ(buildEntries(Mode::Plain, {"a"}, "/d"), E{});

    // Seven digits are padded to 12 columns. The length 27 is given because the literal would
    // otherwise end at its first zero byte.
    EXPECT_EQ(requestText(4194305, {{"/d/a", "/d/b"}, {"/e"}}),
              std::string("     4194305/d/a /d/b\0/e\0\0\0", 27));
    EXPECT_EQ(requestText(7, {}), std::string("           7\0\0", 14));
}

TEST(Request, ServerAtom) {
    EXPECT_EQ(serverAtomName("box", "ann"), "ZELD_SERVER_box_ann");
    EXPECT_EQ(serverAtomName("box", nullptr), "ZELD_SERVER_box");
    EXPECT_EQ(serverAtomName("", "ann"), "ZELD_SERVER_ann");
}
