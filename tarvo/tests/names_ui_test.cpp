// Names in the Go to Previous Directory menu and in the log window on a real
// display (run under Xvfb by names_ui_test.sh; without a display the cases
// are skipped): shown as the panes show them, bytes that are no UTF-8 as "?".
// GoogleTest first: Xlib's None macro would clash with its names.
#include <gtest/gtest.h>

#include "app.h"
#include "diag_log.h"
#include "fatal.h"
#include "host_cache.h"
#include "log_window.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "prefs.h"
#include "scratch_dir.h"

#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>
#include <cstdlib>
#include <string>

using namespace tarvo;

namespace {

struct Names : testing::Test {
    zarntest::ScratchDir home{"tarvo-names"};
    static void SetUpTestSuite() {
        // Only on the private display that names_ui_test.sh starts.
        if (!std::getenv("DISPLAY") || !std::getenv("TARVO_PRIVATE_DISPLAY")) return;
        static int argc = 1;
        static char arg0[] = "names_ui_test";
        static char* argv[] = {arg0, nullptr};
        App& a = app();
        a.toplevel = XtVaAppInitialize(&a.context, "Tarvo", nullptr, 0, &argc, argv, nullptr, NULL);
        a.display = XtDisplay(a.toplevel);
    }
    void SetUp() override {
        if (!app().display) GTEST_SKIP() << "needs a display (run through names_ui_test.sh)";
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        initialize_prefs();
        read_prefs_from_file();
    }
    static std::string label(Widget w) {
        XmString s = nullptr;
        XtVaGetValues(w, XmNlabelString, &s, NULL);
        char* text = static_cast<char*>(
            XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        std::string out = text ? text : "";
        XtFree(text);
        XmStringFree(s);
        return out;
    }
};

} // namespace

TEST_F(Names, PreviousDirectoriesMenuShowsNamesAsThePanes) {
    init_pane_records();
    Widget menu = XmCreatePulldownMenu(app().toplevel, const_cast<char*>("previous"), nullptr, 0);
    PaneWidgets& w = pane_widgets(0);
    for (Widget& e : w.previous_dirs)
        e = XtVaCreateWidget("Dummy", xmPushButtonGadgetClass, menu, NULL);
    pane(0).host_kind = HOST_LOCAL;
    pane(0).host_text = "here";
    add_directory_to_cache("here", "/data/r\xe9sum\xe9");
    ASSERT_EQ(directory_cache("here").size(), 1u);
    fill_previous_dirs(0);
    ASSERT_TRUE(XtIsManaged(w.previous_dirs[0]));
    EXPECT_EQ(label(w.previous_dirs[0]), "/data/r?sum?");
}

TEST_F(Names, LogWindowShowsNamesAsThePanesAndKeepsTheBytes) {
    Widget text = XmCreateText(app().toplevel, const_cast<char*>("log"), nullptr, 0);
    attach_log_widget(text);
    clear_log_text();
    append_to_log("*** Successfully deleted:  r\xe9sum\xe9\n");
    char* shown = XmTextGetString(text);
    EXPECT_STREQ(shown, "*** Successfully deleted:  r?sum?\n");
    XtFree(shown);
    EXPECT_EQ(log_text(), "*** Successfully deleted:  r\xe9sum\xe9\n");
}

// The window alone ends the program on a state it cannot go on from, with
// the line and status it always had.
TEST(EndingTheProgram, FatalErrorKeepsItsLineAndStatus) {
    EXPECT_EXIT(tarvo::fatal_error("Trouble in local_host_name()"), testing::ExitedWithCode(255),
                "^\\*\\*\\* FATAL ERROR: Trouble in local_host_name\\(\\)\n$");
}
