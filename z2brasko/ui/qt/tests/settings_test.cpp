// The character set of the UI font, the keyboard map file and its messages,
// the checks of a front-end's keyboard entry and the mouse settings handed to a
// recording sink.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "QtGuiFixture.h"
#include "scratch_dir.h"

namespace {
struct RecordingSink : MouseSettingsSink {
    // The sink is handed to the gui as a unique_ptr, so the records go to a vector the test owns
    // and can still read. The vector has to live as long as settings are being sent.
    explicit RecordingSink(std::vector<MouseSettings>* out) : sent(out) {}
    void setMouseSettings(const MouseSettings& s) override { sent->push_back(s); }
    std::vector<MouseSettings>* sent;
};

class SettingsTest : public ZGuiQtTest {
  protected:
    // The map path is set before the gui is built because the constructor takes it. The file need
    // not exist yet: the tests write it later. `vector` points into the text of `words`, so
    // `words` must not change while the gui uses the arguments.
    void SetUp() override {
        map = dir + "/keyboard.zsl";
        words = {"qt"};
        vector = {words[0].data(), nullptr};
        argc = 1;
        gui = std::make_unique<ZGuiQt>(argc, vector.data(), map);
    }
    // Ends the gui while the scratch directory still exists, since the members are destroyed after
    // TearDown.
    void TearDown() override { gui.reset(); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // test reads the map.
    void writeMap(const std::string& text) { std::ofstream(map) << text; }
    zarntest::ScratchDir scratch{"z2qt-maps"};
    // Must stay below `scratch`: members are initialised in order of declaration and `dir` asks it
    // for its path.
    std::string dir = scratch.path(), map;
};
} // namespace

TEST_F(SettingsTest, CharsetTable) {
    // Names have to match exactly: lower case, a missing number or "02" for "2" all give 0. As ISO
    // 8859-1 is 0 too, that code is also the answer for a name that isn't known.
    const std::pair<const char*, int> codes[] = {
        {"ISO 8859-1", 0}, {"ISO 8859-2", 2}, {"ISO 8859-15", 15}, {"ISO 8859-16", 0},
        {"iso 8859-2", 0}, {"KOI8-R", 16},    {"SET 1", 17},       {"UNICODE", 22},
        {"", 0},           {"ISO 8859-", 0},  {"ISO 8859-02", 0}};
    for (auto [name, code] : codes)
        EXPECT_EQ(charsetCode(name), code) << name;
    // Before any call the gui already has the code of "UNICODE".
    EXPECT_EQ(gui->uiCharset(), 22);
    EXPECT_EQ(text(gui->SetCharset(ZSLString("UNICODE"))), "true");
    // Moves to 2 first, so that the fall to 0 on null below is a visible change.
    gui->SetCharset(ZSLString("ISO 8859-2"));
    EXPECT_EQ(gui->uiCharset(), 2);
    gui->SetCharset(ZSLValue(ZSLNull()));
    EXPECT_EQ(gui->uiCharset(), 0);
    gui->SetCharset(ZSLInteger(5));
    EXPECT_EQ(gui->uiCharset(), 0) << "no string is the empty name";
}

TEST_F(SettingsTest, KeyboardMapMessages) {
    // Spaced as text() prints a list, because the same string goes into the map file and is
    // compared with the answer.
    const std::string qt =
        "[\"\", \"evdev\", \"complete\", \"complete\", \"pc+us\", \"pc(pc104)\"]";
    // Each case gets one check further than the one before: no file, no syntax, no map, no such
    // model, an entry that is no list, a list of the wrong length, and a second entry that is no
    // map.
    struct Case {
        const char* file;
        const char* model;
        std::string message;
    } cases[] = {
        {nullptr, "us", "Can't open keyboard map file " + map},
        {"$[ \"us\" : ", "us", "Syntax error in keyboard map file " + map},
        {"[1]", "us", "Keyboard map file " + map + " is not a map"},
        {"$[\"de\" : 1]", "us", "No such keyboard model \"us\" in " + map},
        {"$[\"us\" : `desc(1)]", "us",
         "Syntax error in keyboard map file " + map + ": list expected"},
        {"$[\"us\" : [1]]", "us",
         "Syntax error in keyboard map file " + map + ": list must have 2 entries"},
        {"$[\"us\" : [1, [2]]]", "us",
         "Syntax error in keyboard map file " + map + ": UI map expected (qt, ncurses, ...)"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file; the case without a file depends on it.
        std::filesystem::remove(map);
        if (c.file) writeMap(c.file);
        UILogCatcher log;
        EXPECT_TRUE(ZGui::readKeyboardMap(ZSLString(c.model), "qt", map).isNull()) << c.file;
        // Searches all the texts, so other messages logged along the way don't matter.
        EXPECT_NE(std::find(log.texts.begin(), log.texts.end(), c.message), log.texts.end())
            << (c.file ? c.file : "no file") << ": " << (log.texts.empty() ? "" : log.texts[0]);
        // The operation logs the same and leaves the keyboard alone.
        EXPECT_EQ(text(gui->SetKeyboard(ZSLString(c.model))), "true");
    }
    writeMap("$[\"us\" : [\"US\", $[\"ncurses\" : 1, \"qt\" : " + qt + "]]]");
    EXPECT_EQ(text(ZGui::readKeyboardMap(ZSLString("us"), "qt", map)), qt);
    UILogCatcher quiet;
    // The model is found but its map has no "gtk" key: null again, this time without a message.
    EXPECT_TRUE(ZGui::readKeyboardMap(ZSLString("us"), "gtk", map).isNull());
    EXPECT_TRUE(quiet.texts.empty()) << "an absent front-end is no error";
}

TEST_F(SettingsTest, KeyboardSpecChecks) {
    // Model "a" has a number where the list belongs, "b" a list of five and "c" a full list of six
    // strings.
    writeMap("$[\"a\" : [0, $[\"qt\" : 7]], \"b\" : [0, $[\"qt\" : [1, 2, 3, 4, 5]]],"
             " \"c\" : [0, $[\"qt\" : [\"\", \"evdev\", \"complete\", \"complete\", \"pc+us\","
             " \"pc(pc104)\"]]]]");
    // With an empty DISPLAY no X server can be reached, so "c" passes the checks of its entry and
    // fails at the keyboard extension. The old value is copied because setenv may invalidate the
    // pointer getenv gave.
    const char* saved = getenv("DISPLAY");
    std::string kept = saved ? saved : "";
    setenv("DISPLAY", "", 1);
    struct Case {
        const char* model;
        const char* answer;
        const char* message;
    } cases[] = {
        {"a", "true", "Syntax error in qt keyboard spec: Parameter list expected"},
        {"b", "true", "Syntax error in qt keyboard spec: Expecting 6 parameters"},
        {"c", "false", "X keyboard extension not available -unable to set keyboard!\n"},
    };
    for (const Case& c : cases) {
        UILogCatcher log;
        // A bad entry is logged and still answers true; false is kept for the missing extension.
        EXPECT_EQ(text(gui->SetKeyboard(ZSLString(c.model))), c.answer) << c.model;
        ASSERT_EQ(log.texts.size(), 1u) << c.model;
        EXPECT_EQ(log.texts[0], c.message);
    }
    if (saved)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(SettingsTest, MouseSettings) {
    std::vector<MouseSettings> sent;
    gui->setMouseSettingsSink(std::make_unique<RecordingSink>(&sent));
    // The string "TRUE" counts as true and "yes" does not. An unknown "xf86" name such as
    // "trackball" gives type 0, and a device that is no string is passed on as its text.
    struct Case {
        const char* map;
        int type;
        bool emul3;
        const char* device;
    } cases[] = {
        {"$[\"xf86\" : \"intellimouse\", \"gpm\" : \"imps2\", \"device\" : \"/dev/psaux\","
         " \"emul3\" : \"TRUE\"]",
         9, true, "/dev/psaux"},
        {"$[\"xf86\" : \"trackball\", \"gpm\" : 1, \"device\" : \"/dev/ttyS0\", \"emul3\" : true]",
         0, true, "/dev/ttyS0"},
        {"$[\"emul3\" : \"yes\", \"device\" : `dev, \"gpm\" : \"\", \"xf86\" : \"ps/2\"]", 6, false,
         "`dev"},
    };
    for (const Case& c : cases) {
        UILogCatcher log;
        sent.clear();
        EXPECT_EQ(text(gui->SetMouse(parsed(c.map))), "true") << c.map;
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.type) << c.map;
        EXPECT_EQ(sent[0].emulate3Buttons, c.emul3) << c.map;
        EXPECT_EQ(sent[0].device, c.device);
        // None of these keys is in the maps, so the defaults are checked in one sum: 1200 baud,
        // sample rate 60 and 3 buttons.
        EXPECT_EQ(sent[0].baudRate + sent[0].sampleRate + sent[0].buttons, 1200 + 60 + 3);
        EXPECT_EQ(sent[0].flags, 128);
        ASSERT_EQ(log.texts.size(), 1u);
        if (c.type == 9) {
            EXPECT_EQ(log.texts[0],
                      "Setting mouse parameters: type #9 (intellimouse) on /dev/psaux, 1200 Baud, "
                      "sample rate: 60, 3 buttons, emul3: On, emul3 timeout: 200, chordmiddle: "
                      "Off, flags: 128");
        }
    }
    // The second map lacks "gpm". The key must be there, though its value may be empty, as the
    // last case above shows.
    for (const char* bad :
         {"[1]", "$[\"xf86\" : \"ps/2\", \"device\" : \"d\", \"emul3\" : true]"}) {
        UILogCatcher log;
        sent.clear();
        EXPECT_EQ(text(gui->SetMouse(parsed(bad))), "false") << bad;
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_EQ(log.texts[0], "WARNING: Can't parse mouse description map");
    }
    // The stand-in for the absent extension only logs.
    gui->setMouseSettingsSink(std::make_unique<AbsentMouseExtension>());
    UILogCatcher log;
    EXPECT_EQ(text(gui->SetMouse(parsed(cases[0].map))), "true");
    // One text comes from SetMouse, as in the loop above, and one from the sink.
    EXPECT_EQ(log.texts.size(), 2u);
}

TEST(Unquote, Table) {
    // At most one quote goes from each end, and a lone quote is not taken twice: ""a"" becomes "a"
    // with its inner quotes kept.
    const std::pair<const char*, const char*> cases[] = {
        {"\"", ""},   {"\"\"", ""}, {"\"a\"", "a"}, {"a\"", "a"},
        {"\"a", "a"}, {"a", "a"},   {"", ""},       {"\"\"a\"\"", "\"a\""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(ZGui::unquote(in), out) << in;
}
