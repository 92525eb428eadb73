// Dialog panels on a real terminal of 24 by 80 (run inside a tmux pane by
// the layer's screen_test.sh): size and centring, moving with the arrow
// keys, hiding to the bottom, a second Show, warncolor and a dialog larger
// than the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "NCDialog.h"
#include "TestScreen.h"

namespace {

class Tall : public NCWidget {
  public:
    explicit Tall(NCWidget* parent) : NCWidget(nullptr, ZSLValue(ZSLNull()), parent) {}
    bool InitLayout() override {
        minSize() = NCSize(30, 5);
        return true;
    }
};
} // namespace

TEST(ScreenDialogs, CentredMovedHiddenAndShownAgain) {
    testScreen();
    NCDialog dialog(nullptr, ZSLPath(ZSLNull()));
    auto* child = new NCWidget(nullptr, ZSLValue(ZSLNull()), &dialog);
    dialog.Show();
    ASSERT_TRUE(dialog.HasPanel());
    z2nc::NCursesWindow* win = dialog.Win();
    EXPECT_EQ(win->height(), 3); // the content and the frame
    EXPECT_EQ(win->width(), 10);
    EXPECT_EQ(win->begy(), 10);
    EXPECT_EQ(win->begx(), 35);
    EXPECT_TRUE(child->IsSelectable());

    const struct {
        int key;
        int line, column;
    } moves[] = {{KEY_UP, 9, 35}, {KEY_LEFT, 9, 34}, {KEY_RIGHT, 9, 35}, {KEY_DOWN, 10, 35}};
    for (const auto& m : moves) {
        int key = m.key;
        EXPECT_TRUE(dialog.HandleInput(key));
        EXPECT_EQ(win->begy(), m.line) << m.key;
        EXPECT_EQ(win->begx(), m.column) << m.key;
    }
    int other = 'z';
    EXPECT_FALSE(dialog.HandleInput(other));

    z2nc::NCursesWindow* childWin = child->Win();
    dialog.Show(); // no second Init: the child keeps its window
    EXPECT_EQ(child->Win(), childWin);

    NCDialog above(nullptr, ZSLPath(ZSLNull()));
    new NCWidget(nullptr, ZSLValue(ZSLNull()), &above);
    above.Show();
    EXPECT_EQ(above.DialogNumber(), dialog.DialogNumber() + 1);
    above.Hide();
    EXPECT_EQ(::panel_window(::panel_above(nullptr)), above.Win()->window());
}

TEST(ScreenDialogs, DefaultSizeFillsTheScreenAndStaysAtTheEdge) {
    testScreen();
    NCDialog dialog(nullptr, ZSLPath(".defaultsize.warncolor"));
    new NCWidget(nullptr, ZSLValue(ZSLNull()), &dialog);
    dialog.Show();
    z2nc::NCursesWindow* win = dialog.Win();
    EXPECT_EQ(win->height(), 24);
    EXPECT_EQ(win->width(), 80);
    for (int key : {KEY_UP, KEY_LEFT, KEY_DOWN, KEY_RIGHT}) {
        int k = key;
        EXPECT_TRUE(dialog.HandleInput(k)); // used, though the dialog stays
        EXPECT_EQ(win->begy(), 0);
        EXPECT_EQ(win->begx(), 0);
    }
    EXPECT_EQ(win->getbkgd() & A_COLOR, static_cast<chtype>(COLOR_PAIR(8)));
}

TEST(ScreenDialogs, TooLargeShowsTheMessageThenFails) {
    testScreen();
    NCDialog dialog(nullptr, ZSLPath(ZSLNull()));
    new Tall(&dialog);
    ::ungetch(' ');
    std::string message;
    try {
        dialog.Show();
    } catch (const z2nc::NCursesException& e) {
        message = e.message;
    }
    EXPECT_EQ(message, "Cannot construct window");
    EXPECT_FALSE(dialog.HasPanel());
}
