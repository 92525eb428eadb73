// The debug forms of windows and panels, on a real terminal (run inside a
// tmux pane by the layer's screen_test.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "NCursesPanel.h"
#include "debugStream.h"

TEST(ScreenForms, WindowAndPanel) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    ASSERT_NE(tty, nullptr);
    ::set_term(::newterm(nullptr, tty, tty));
    auto* root = new z2nc::NCursesWindow(::stdscr); // kept: curses stays up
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
