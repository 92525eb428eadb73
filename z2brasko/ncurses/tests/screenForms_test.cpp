// The debug forms of windows and panels, on a real terminal (run inside a
// tmux pane by the layer's screen_test.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "NCDialog.h"
#include "NCWidget.h"
#include "NCursesPanel.h"
#include "TestScreen.h"
#include "UITestSupport.h"
#include "ZGuiNcurses.h"
#include "debugStream.h"

TEST(ScreenForms, WindowAndPanel) {
    z2nc::NCursesWindow* root = &testScreen();
    std::ostringstream address;
    address << static_cast<const void*>(root);
    std::ostringstream rootForm;
    rootForm << root;
    EXPECT_EQ(rootForm.str(), "WIN{" + address.str() + "[(0,0)(24-80)]}");

    z2nc::NCursesPanel panel(10, 40, 1, 1);
    std::ostringstream panelAddress;
    panelAddress << static_cast<const void*>(static_cast<z2nc::NCursesWindow*>(&panel));
    std::ostringstream shown;
    shown << static_cast<const z2nc::NCursesPanel*>(&panel);
    EXPECT_EQ(shown.str(), "PAN{WIN{" + panelAddress.str() + "[(1,1)(10-40)]}(H)}");
    panel.hide();
    std::ostringstream hidden;
    hidden << static_cast<const z2nc::NCursesPanel*>(&panel);
    EXPECT_EQ(hidden.str(), "PAN{WIN{" + panelAddress.str() + "[(1,1)(10-40)]}(h)}");
}

// The server words choose the panel test only with "-t" right after the
// server's name; every user interface here is a new one in the same
// process, which the application object allows once the last has ended.
// The words go to handleArgs of a running user interface: one started
// with "-t" would run the panel test itself (paneltest_test.sh).
TEST(ScreenUI, ServerWordsAndOneUIAfterAnother) {
    // The user interface opens the terminal named by standard error.
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    dup2(tty, 2);
    close(tty);
    struct Case {
        std::vector<std::string> words;
        bool testMode;
    };
    const Case cases[] = {{{"ncurses", "-t"}, true},
                          {{"ncurses", "-t", "more"}, true},
                          {{"ncurses", "other", "-t"}, false},
                          {{"ncurses"}, false},
                          {{}, false}};
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& w : c.words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        char name[] = "ncurses";
        char* plain[] = {name, nullptr};
        auto* gui = new ZGuiNcurses(1, plain);
        EXPECT_FALSE(gui->inTestMode());
        gui->handleArgs(static_cast<int>(c.words.size()), argv.data());
        EXPECT_EQ(gui->inTestMode(), c.testMode) << c.words.size();
        EXPECT_TRUE(gui->isColored());
        EXPECT_EQ(gui->titleAttr(), COLOR_PAIR(6));
        delete gui;
    }
}

// Init on any widget lays out and draws its whole dialog: a plain widget
// with children is a frame with its class name in the top border, one
// without shows its class name.
TEST(ScreenWidgets, InitDrawsTheWholeTree) {
    testScreen();
    NCWidget root(nullptr, ZSLValue(ZSLNull()), nullptr);
    auto* child = new NCWidget(nullptr, ZSLValue(ZSLNull()), &root);
    EXPECT_TRUE(child->Init());
    ASSERT_TRUE(root.HasWin());
    ASSERT_TRUE(child->HasWin());
    char line[32] = {};
    root.Win()->instr(0, 1, line, 8);
    EXPECT_EQ(std::string(line), "NCWidget");
    child->Win()->instr(0, 0, line, 8);
    EXPECT_EQ(std::string(line), "NCWidget");
    EXPECT_EQ(root.rect().Sze, NCSize(3, 10));
    EXPECT_TRUE(root.Init()); // again: windows made anew
    EXPECT_TRUE(child->HasWin());
}

namespace {
// The user interface of the server "ncurses" on the pane's terminal (it
// opens the terminal named by standard error), or null without one.
ZGuiNcurses* openGui() {
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return nullptr;
    dup2(tty, 2);
    close(tty);
    static char name[] = "ncurses";
    char* argv[] = {name, nullptr};
    return new ZGuiNcurses(1, argv);
}
} // namespace

// An answer that a widget left pending comes back at once from a wait or a
// poll, and no key loop runs for it, so keys typed ahead stay; without one a
// poll that may not take keys answers void and the dialog loses its focus.
TEST(ScreenUI, PendingInputAnswersWaitsAndPolls) {
    ZGuiNcurses* gui = openGui();
    ASSERT_NE(gui, nullptr);
    ZSLValue id = gui->Dialog(parsedTerm("`Foo(`Id(`x))"), ZSLPath(ZSLNull()));
    ASSERT_FALSE(id.isNull());
    ZSLTerm dialog(static_cast<ZSLTermRep*>(id.rep()));
    EXPECT_TRUE(gui->ShowDialog(dialog)->isVoid());

    ::ungetch('z');
    gui->returnUserInput(parsed("`Id(`one)"));
    EXPECT_EQ(gui->UserInput(dialog).toString(), "`Id(`one)");
    gui->returnUserInput(parsed("`Id(`two)"));
    EXPECT_EQ(gui->PollInput(dialog, ZSLBoolean(true)).toString(), "`Id(`two)");
    gui->returnUserInput(parsed("`Id(`three)"));
    EXPECT_EQ(gui->PollInput(dialog, ZSLBoolean(false)).toString(), "`Id(`three)");
    ::nodelay(::stdscr, TRUE);
    EXPECT_EQ(::getch(), 'z') << "a key typed ahead was dropped without a key loop";

    EXPECT_TRUE(gui->PollInput(dialog, ZSLBoolean(false))->isVoid());
    EXPECT_TRUE(gui->PollInput(dialog, ZSLBoolean(true))->isVoid());
    delete gui;
}

namespace {
// A widget that answers `Id(`done) and asks to return on 'r'.
class Returner : public NCWidget {
  public:
    Returner(ZGui* gui, NCWidget* parent) : NCWidget(gui, ZSLValue(ZSLNull()), parent), gui_(gui) {
        setSelectableRaw(true);
    }
    bool HandleInput(int& key) override {
        if (key != 'r') return false;
        gui_->returnUserInput(parsed("`Id(`done)"));
        gui_->returnNow();
        return true;
    }

  private:
    ZGui* gui_;
};
} // namespace

// A wait on a dialog under another ends when a widget of the waited dialog
// returns (not the top one's), and the keys typed after that are dropped.
TEST(ScreenUI, AWaitOnALowerDialogEndsWithItsWidget) {
    ZGuiNcurses* gui = openGui();
    ASSERT_NE(gui, nullptr);
    ZSLValue lowerId = gui->Dialog(parsedTerm("`Foo()"), ZSLPath(ZSLNull()));
    ZSLTerm lower(static_cast<ZSLTermRep*>(lowerId.rep()));
    auto* returner = new Returner(gui, gui->findDialog(lower));
    ZSLValue upperId = gui->Dialog(parsedTerm("`Foo()"), ZSLPath(ZSLNull()));
    ZSLTerm upper(static_cast<ZSLTermRep*>(upperId.rep()));
    gui->ShowDialog(lower);
    gui->ShowDialog(upper);
    returner->SetActive(true);
    ASSERT_EQ(gui->topDialog(), gui->findDialog(upper));

    ::ungetch('q');
    ::ungetch('r');
    EXPECT_EQ(gui->UserInput(lower).toString(), "`Id(`done)");
    ::nodelay(::stdscr, TRUE);
    EXPECT_EQ(::getch(), ERR) << "the key typed after the return was kept";
    delete gui;
}
