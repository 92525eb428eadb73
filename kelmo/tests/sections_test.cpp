/*
 * Checks the text of the Files, Keyboard, Pointer, Device and Screen sections for given probe
 * lines. The lines go through assignLine into a Var, the builders turn that into pieces, and the
 * joined text is compared whole or by counting marked lines. CreateDeviceSection has to run before
 * CreateScreenSection on the same Var, because it sets the driver that the Screen builder reads;
 * the Screen tests keep that order.
 */
#include "Sections.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {
std::string join(const Pieces& p) {
    std::string s;
    for (const auto& x : p)
        s += x;
    return s;
}
// The Init filled by the lines is dropped unless the caller passes initOut, so lines such as
// LANGUAGE have no effect on a test that ignores it.
Var probe(std::initializer_list<const char*> lines, Init* initOut = nullptr) {
    Var var = defaultVar();
    Init init;
    for (const char* l : lines)
        assignLine(l, var, init);
    if (initOut) *initOut = init;
    return var;
}
// Moves on by one character after a hit, so overlapping matches would count too; what must not be
// empty, or the count would run over the positions of s.
int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        ++n;
    return n;
}
} // namespace

// A language with its own font directory adds one path to the standard eight and puts it ahead of
// the 100dpi fonts. "ja" has no table entry and ends up with the same list as "en".
TEST(Sections, FilesFontPathsByLanguage) {
    struct Case {
        const char* lang;
        const char* first;
        int lines;
    } cases[] = {
        {"en", "/usr/X11R6/lib/X11/fonts/75dpi:unscaled", 8},
        {"ru", "/usr/X11R6/lib/X11/fonts/cyrillic", 9},
        {"it", "/usr/X11R6/lib/X11/fonts/latin1/75dpi", 9},
        {"ja", "/usr/X11R6/lib/X11/fonts/75dpi:unscaled", 8},
    };
    for (const auto& c : cases) {
        Init init;
        init.lang = c.lang;
        std::string s = join(CreateFilesSection(defaultVar(), init));
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(count(s, "FontPath"), c.lines);
        EXPECT_NE(s.find(std::string("  FontPath  \t\"") + c.first + "\"\n"), std::string::npos);
        EXPECT_LT(s.find(c.first), s.find("fonts/100dpi:unscaled"));
    }
}

// A name in brackets in GEOMETRY becomes the XkbModel, while a bare one is written as Geometry. In
// en_US(pc105)+de(nodeadkeys) the part after "+" supplies both layout and variant. Without "+",
// de(nodeadkeys) gives a variant but no layout, and us(pc101) adds no line, so a keyboard model in
// the brackets is not taken for a variant.
TEST(Sections, KeyboardRules) {
    struct Case {
        std::vector<const char*> lines;
        std::string body;
    } cases[] = {
        {{}, "  Protocol  \tStandard\n  XkbRules  \txfree86\n"},
        {{"GEOMETRY=pc(pc105)"},
         "  Protocol  \tStandard\n  XkbRules  \txfree86\n"
         "  XkbModel  \t\"pc105\"\n"},
        {{"GEOMETRY=pc105"},
         "  Protocol  \tStandard\n  XkbRules  \txfree86\n"
         "  Geometry  \tpc105\n"},
        {{"SYMBOLS=en_US(pc105)+de(nodeadkeys)"},
         "  Protocol  \tStandard\n  XkbRules  \txfree86\n"
         "  XkbVariant  \t\"nodeadkeys\"\n  XkbLayout  \t\"de\"\n"},
        {{"SYMBOLS=us(pc101)"}, "  Protocol  \tStandard\n  XkbRules  \txfree86\n"},
        {{"SYMBOLS=de(nodeadkeys)"},
         "  Protocol  \tStandard\n  XkbRules  \txfree86\n"
         "  XkbVariant  \t\"nodeadkeys\"\n"},
        {{"KBDPROT=Xqueue", "XKBRULES=\"x\""}, "  Protocol  \tXqueue\n  XkbRules  \t\"x\"\n"},
    };
    for (const auto& c : cases) {
        Var var = defaultVar();
        Init init;
        for (const char* l : c.lines)
            assignLine(l, var, init);
        EXPECT_EQ(join(CreateKeyboardSection(var)),
                  "Section \"Keyboard\"\n" + c.body + "EndSection\n");
    }
}

// MOUSEPROT counts only together with a MOUSEDEVICE; alone it leaves the "Auto" protocol and
// /dev/mouse. Mouse options split at "," and then ":", and one without a value is written with an
// empty string.
TEST(Sections, PointerFallsBackToAuto) {
    struct Case {
        std::vector<const char*> lines;
        std::string body;
    } cases[] = {
        {{}, "  Protocol  \t\"Auto\"\n  Device  \t\"/dev/mouse\"\n"},
        {{"MOUSEPROT=PS/2"}, "  Protocol  \t\"Auto\"\n  Device  \t\"/dev/mouse\"\n"},
        {{"MOUSEDEVICE=\"/dev/psaux\"", "MOUSEPROT=PS/2",
          "MOUSEOPT=Emulate3Buttons:on,ChordMiddle"},
         "  Protocol  \t\"PS/2\"\n  Device  \t\"/dev/psaux\"\n"
         "  Emulate3Buttons  \t\"on\"\n  ChordMiddle  \t\"\"\n"},
    };
    for (const auto& c : cases) {
        Var var = defaultVar();
        Init init;
        for (const char* l : c.lines)
            assignLine(l, var, init);
        EXPECT_EQ(join(CreatePointerSection(var)),
                  "Section \"Pointer\"\n" + c.body + "EndSection\n");
    }
}

// With no server named, two Screen sections are written, SVGA and Accel, with four Display
// subsections apiece, hence 8 Modes lines.
TEST(Sections, DeviceAndScreenByServerKind) {
    {
        Var var = probe({});
        std::string dev = join(CreateDeviceSection(var));
        EXPECT_EQ(dev, "Section \"Device\"\n  Identifier  \t\"Primary-Card\"\n"
                       "  VendorName  \t\"auto-detected\"\n  BoardName  \t\"auto-detected\"\n"
                       "EndSection\n");
        Pieces scr = CreateScreenSection(var);
        std::string s = join(scr);
        EXPECT_EQ(count(s, "Section \"Screen\""), 2);
        EXPECT_EQ(count(s, "  Driver  \t\"SVGA\"\n"), 1);
        EXPECT_EQ(count(s, "  Driver  \t\"Accel\"\n"), 1);
        EXPECT_EQ(count(s, "    Modes  \t\"640x480\" \n"), 8);
        EXPECT_EQ(count(s, "  DefaultColorDepth  \t8\n"), 2);
        EXPECT_EQ(scr.back(), "EndSection\n\n");
    }
    // VGA16FBDEV contains both server names, so it checks that VGA16 is matched ahead of fbdev.
    // This kind has one screen with a single Display of depth 4.
    for (const char* server : {"XF86_VGA16", "VGA16FBDEV"}) {
        Var var = probe({});
        Init init;
        assignLine(std::string("SERVER=") + server, var, init);
        std::string dev = join(CreateDeviceSection(var));
        EXPECT_NE(dev.find("  Chipset \t\"generic\"\n"), std::string::npos);
        std::string s = join(CreateScreenSection(var));
        EXPECT_EQ(count(s, "Section \"Screen\""), 1);
        EXPECT_EQ(count(s, "  Driver  \t\"VGA16\"\n"), 1);
        EXPECT_EQ(count(s, "    Depth  \t4\n"), 1);
        EXPECT_EQ(count(s, "  SubSection \"Display\""), 1);
    }
    {
        // The lower-case xf86_fbdev shows that the server name is matched without regard to case.
        // The frame buffer gets one screen, whose four displays name the mode "default" instead of
        // a resolution.
        Var var = probe({"SERVER=xf86_fbdev", "MEMORY=4096", "COLORDEPTH=16"});
        std::string dev = join(CreateDeviceSection(var));
        EXPECT_EQ(dev.find("Chipset"), std::string::npos);
        EXPECT_NE(dev.find("  Videoram  \t4096\n"), std::string::npos);
        std::string s = join(CreateScreenSection(var));
        EXPECT_EQ(count(s, "  Driver  \t\"fbdev\"\n"), 1);
        EXPECT_EQ(count(s, "    Modes  \t\"default\"\n"), 4);
        EXPECT_EQ(count(s, "  DefaultColorDepth  \t16\n"), 1);
    }
}

// Rates and quotes are cut away and the resolutions keep their order. A blank follows each name,
// so the line ends in a blank before the newline, and the same line appears in the 8 displays.
TEST(Sections, ModesLineFromResolutions) {
    struct Case {
        const char* line;
        const char* modes;
    } cases[] = {
        {"RESOLUTION=1024x768@60,70:800x600@60", "    Modes  \t\"1024x768\" \"800x600\" \n"},
        {"RESOLUTION=\"1280x1024@75\"", "    Modes  \t\"1280x1024\" \n"},
        {"RESOLUTION=640x480", "    Modes  \t\"640x480\" \n"},
    };
    for (const auto& c : cases) {
        Var var = probe({c.line});
        CreateDeviceSection(var);
        std::string s = join(CreateScreenSection(var));
        EXPECT_EQ(count(s, c.modes), 8) << c.line;
    }
}

TEST(Sections, DisplayOptionsOnlyAtDefaultDepth) {
    Var var = probe({"COLORDEPTH=16"});
    // Set directly rather than through assignLine, which would strip the blanks inside "1024 768".
    // The builder trims the blank after ":" and "," but keeps the inner one.
    var.display.set("Options", "Virtual: 1024 768, ViewPort:0 0");
    var["Screen"].set("Options", "a:b");
    CreateDeviceSection(var);
    std::string s = join(CreateScreenSection(var));
    // Two screens with one display of the default depth 16 apiece make 2; a count of 8 would mean
    // the options went into the other depths as well.
    EXPECT_EQ(count(s, "    Virtual  \t1024 768\n    ViewPort  \t0 0\n"), 2);
    EXPECT_EQ(count(s, "    Depth  \t16\n    Modes  \t\"640x480\" \n    Virtual"), 2);
    EXPECT_EQ(count(s, "  a  \tb\n"), 2);
}
