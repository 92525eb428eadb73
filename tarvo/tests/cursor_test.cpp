// The busy-cursor stack on a real display (run under Xvfb by
// cursor_test.sh; without a display the cases are skipped).  What the
// pointer shows is read back with the XFixes extension.  Also the shape of
// the fallback resource list.
// GoogleTest first: Xlib's None macro would clash with its names.
#include <gtest/gtest.h>

#include "app.h"
#include "fallback_resources.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <Xm/Form.h>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

// Two shapes are equal when size, hot spot and every pixel agree. All zeros stands for an image
// that could not be had.
struct Shape {
    int w = 0, h = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const Shape&) const = default;
};

struct Cursors : testing::Test {
    // Static because the display is opened once for the suite; the cases share its windows and
    // reference shapes.
    static inline Widget shell, second;
    static inline Shape none, watch, arrow;

    static Widget make_shell(const char* name, int x) {
        Widget s = XtVaAppCreateShell(name, "Tarvo", applicationShellWidgetClass, app().display,
                                      XtNx, x, XtNy, 0, XtNwidth, 100, XtNheight, 100, NULL);
        XtVaCreateManagedWidget("form", xmFormWidgetClass, s, XtNwidth, 100, XtNheight, 100, NULL);
        XtRealizeWidget(s);
        return s;
    }

    // Moves the pointer to the middle of the 100 by 100 window, since the server shows the cursor
    // of the window below it, then handles pending events before reading the image.
    static Shape pointer_shape(Widget over) {
        Display* d = app().display;
        XWarpPointer(d, None, XtWindow(over), 0, 0, 0, 0, 50, 50);
        XSync(d, False);
        for (int i = 0; i < 50; ++i) {
            while (XtAppPending(app().context))
                XtAppProcessEvent(app().context, XtIMAll);
        }
        XFixesCursorImage* img = XFixesGetCursorImage(d);
        Shape s;
        if (!img) return s;
        // The pixels belong to the image, so they are copied before it is freed.
        s = {img->width, img->height, img->xhot, img->yhot,
             std::vector<unsigned long>(img->pixels, img->pixels + img->width * img->height)};
        XFree(img);
        return s;
    }

    static void SetUpTestSuite() {
        // Only on the private display that cursor_test.sh starts.
        if (!std::getenv("DISPLAY") || !std::getenv("TARVO_PRIVATE_DISPLAY")) return;
        static int argc = 1;
        static char arg0[] = "cursor_test";
        static char* argv[] = {arg0, nullptr};
        App& a = app();
        a.toplevel = XtVaAppInitialize(&a.context, "Tarvo", nullptr, 0, &argc, argv, nullptr, NULL);
        a.display = XtDisplay(a.toplevel);
        a.screen = DefaultScreen(a.display);
        a.depth = DefaultDepth(a.display, a.screen);
        a.visual = DefaultVisual(a.display, a.screen);
        a.root = DefaultRootWindow(a.display);
        shell = make_shell("first", 0);
        second = make_shell("second", 200);
        XtPopup(shell, XtGrabNone);
        XtPopup(second, XtGrabNone);
        // The order matters: the bare window is read before a cursor is set on it, then the
        // standard watch and arrow are set on it in turn as references.
        none = pointer_shape(shell);
        Cursor c = XCreateFontCursor(a.display, XC_watch);
        XDefineCursor(a.display, XtWindow(shell), c);
        watch = pointer_shape(shell);
        c = XCreateFontCursor(a.display, XC_left_ptr);
        XDefineCursor(a.display, XtWindow(shell), c);
        arrow = pointer_shape(shell);
        // Left in place, the arrow would spoil the cases that expect the bare window's shape
        // again.
        XUndefineCursor(a.display, XtWindow(shell));
        // The second window stays unregistered, for the case that registers it while busy.
        register_cursor_window(shell);
    }

    void SetUp() override {
        if (!app().display) GTEST_SKIP() << "needs a display (run through cursor_test.sh)";
        // If the references looked alike, or none could be read, the comparisons in the cases
        // would prove nothing.
        ASSERT_FALSE(watch == none);
        ASSERT_FALSE(watch == arrow);
        // The stack outlives a case, so what a failed one left on it is removed.
        while (cursor_stack_depth() > 0)
            pop_cursor();
    }
};

} // namespace

TEST_F(Cursors, NestedBusyCursorStaysUntilTheLastPop) {
    push_busy_cursor();
    EXPECT_EQ(pointer_shape(shell), watch);
    // Two pushes and one pop leave one busy entry, so the watch has to stay.
    push_busy_cursor();
    pop_cursor();
    EXPECT_EQ(pointer_shape(shell), watch);
    pop_cursor();
    EXPECT_EQ(pointer_shape(shell), none);
    pop_cursor(); // an empty stack stays empty
    EXPECT_EQ(cursor_stack_depth(), 0);
}

TEST_F(Cursors, NormalCursorInsideBusyAndBack) {
    push_busy_cursor();
    push_normal_cursor();
    // The top entry decides what is shown; popping it brings back the watch below.
    EXPECT_EQ(pointer_shape(shell), arrow);
    pop_cursor();
    EXPECT_EQ(pointer_shape(shell), watch);
    pop_cursor();
}

TEST_F(Cursors, WindowRegisteredWhileBusyShowsTheWatch) {
    push_busy_cursor();
    // A push reaches registered windows only. Registering applies the cursor on top at once,
    // without another push.
    EXPECT_EQ(pointer_shape(second), none);
    register_cursor_window(second);
    EXPECT_EQ(pointer_shape(second), watch);
    pop_cursor();
    EXPECT_EQ(pointer_shape(second), none);
}

TEST_F(Cursors, ColourScreen) {
    EXPECT_TRUE(is_color_screen());
}

// The fallback list: 171 lines of "specifier: value", each specifier once.
TEST(FallbackResources, OneLinePerSpecifier) {
    char** lines = fallback_resources();
    ASSERT_EQ(fallback_resource_count(), 171);
    std::vector<std::string> seen;
    // The array ends in a null pointer; the count leaves that out, so the last line has index 170.
    for (int i = 0; lines[i]; ++i) {
        std::string line = lines[i];
        size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        std::string spec = line.substr(0, colon);
        for (const auto& s : seen)
            EXPECT_NE(s, spec);
        seen.push_back(spec);
    }
    // Fixing the first and last lines catches a list that was shifted or reordered with its length
    // unchanged.
    EXPECT_STREQ(lines[0], "Tarvo*defaultFontList: *hel*-b*-r-*-12-*,variable");
    EXPECT_STREQ(lines[170], "*viewPrefs*message2.alignment: ALIGNMENT_BEGINNING");
}
