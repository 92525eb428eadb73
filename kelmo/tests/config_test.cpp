/*
 * Feeds probe-file lines to assignLine on top of the defaults and checks which section value or
 * Init field they end up in. withLines applies the lines in the given order, so a later line can
 * replace what an earlier one set. AssignConfig itself runs here just for a file that cannot be
 * opened, and speachtype is checked as a plain table.
 */
#include "Config.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {
Var withLines(std::initializer_list<const char*> lines, Init& init) {
    Var var = defaultVar();
    for (const char* l : lines)
        assignLine(l, var, init);
    return var;
}
} // namespace

TEST(AssignConfig, CleaningAndPrefixRules) {
    Init init;
    // The value is the second field of a split at "=": CONFIG=/tmp/a=b gives /tmp/a, while MAXDAC=
    // and MAXDAC==135 give nothing and leave the default 80-300, as does the lower-case key.
    // MOUSEPROTOCOL and VSYNCX count because they begin with a known key.
    Var var =
        withLines({"#", "#comment", "", "RESOLUTION = 1024x768@60, 70 ", "MAXDAC=", "MAXDAC==135",
                   "maxdac=1", "MOUSEPROTOCOL=PS/2", "VSYNCX=50-90", " #SERVER=x", "SERVER\t=VGA16",
                   "CONFIG=/tmp/a=b", "SYMBOLS=us", "HSYNC=30-64\r"},
                  init);
    EXPECT_EQ(var.get("Screen", "Modes"), "1024x768@60,70");
    EXPECT_EQ(var.get("Comment", "MaxDAC"), "80-300");
    EXPECT_EQ(var.get("Pointer", "Protocol"), "PS/2");
    EXPECT_EQ(var.get("Monitor", "VertRefresh"), "50-90");
    EXPECT_EQ(var.get("Comment", "Server"), "VGA16"); // a tab after the key is still a prefix match
    EXPECT_EQ(init.xconfig, "/tmp/a");
    EXPECT_EQ(var.get("Keyboard", "Symbols"), "us");
    EXPECT_EQ(var.get("Monitor", "HorizSync"), "30-64\r"); // only blanks go
}

TEST(AssignConfig, LaterLinesWinAndLanguageGoesToInit) {
    Init init;
    Var var = withLines({"MAXDAC=100", "MAXDAC=135", "LANGUAGE=ru", "COLORDEPTH=16"}, init);
    EXPECT_EQ(var.get("Comment", "MaxDAC"), "135");
    EXPECT_EQ(init.lang, "ru");
    EXPECT_EQ(var.get("Screen", "DefaultColorDepth"), "16");
}

TEST(AssignConfig, MissingFileGivesErrno) {
    Var var = defaultVar();
    Init init;
    init.config = "/nonexistent-dir/rc.mervo";
    EXPECT_EQ(AssignConfig(var, init), ENOENT);
}

TEST(Speachtype, Table) {
    EXPECT_EQ(speachtype("de"), "/usr/X11R6/lib/X11/fonts/75dpi:unscaled");
    EXPECT_EQ(speachtype("br"), "/usr/X11R6/lib/X11/fonts/latin1/75dpi");
    EXPECT_EQ(speachtype("cs"), "/usr/X11R6/lib/X11/fonts/latin2/75dpi");
    EXPECT_EQ(speachtype("el"), "/usr/X11R6/lib/X11/fonts/latin7/75dpi");
    EXPECT_EQ(speachtype("ru"), "/usr/X11R6/lib/X11/fonts/cyrillic");
    // A language outside the table gives no path, which leaves the Files section with its standard
    // list.
    EXPECT_EQ(speachtype("ja"), std::nullopt);
}
