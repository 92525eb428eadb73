// The panel test: every key is traced in the debug log, and the panel
// stack is dumped once at the start.  The panel library keeps its stack
// ends private, so the dump takes them from the public walk, and what a
// panel obscures from overlapping window rectangles.
#include "NCPanelTest.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "NCursesPanel.h"
#include "debugStream.h"

using z2nc::NCursesPanel;
using z2nc::NCursesWindow;

namespace {

// Runs a keyboard-driven exercise of two overlapping panels and a subwindow. The entry point
// builds both panels, dumps the stack once, then loops: read a key from stdscr, log it, act on a
// panel, and log the addresses of the second panel and its subwindow. The dump helpers share two
// lists taken bottom first by the same walk: a snapshot, whose indexes serve as panel names, and a
// live list, which gives the current order. Curses must already be running, and the loop is left
// only through process exit on q.
std::string formatted(const char* format, const void* pointer) {
    char text[64];
    std::snprintf(text, sizeof text, format, pointer);
    return text;
}

// Passing null to panel_above yields the lowest panel, so the result runs from bottom to top:
// front is the bottom, back the top. Hidden panels are not in the stack and so not in the list.
std::vector<PANEL*> walk() {
    std::vector<PANEL*> panels;
    for (PANEL* p = ::panel_above(nullptr); p; p = ::panel_above(p))
        panels.push_back(p);
    return panels;
}

// Names a panel by its index in the snapshot, so the lowest one is "P[ 0]" plus four blanks. The
// null text and the address of a panel outside the snapshot are padded to the same nine columns to
// keep the dump aligned.
std::string reference(PANEL* panel, const std::vector<PANEL*>& snapshot) {
    if (!panel) return formatted("%-9s", "(null)");
    for (size_t k = 0; k < snapshot.size(); ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "P[%2d]    ", static_cast<int>(k));
        if (snapshot[k] == panel) return text;
    }
    return formatted("%-9p", panel);
}

// Compares half-open rectangles, so windows that merely touch do not overlap. The two test panels,
// 10 by 40 at (1,1) and (6,6), span rows 1-11 and 6-16 and columns 1-41 and 6-46 with exclusive
// ends, and overlap; a panel starting at row 11 would not meet the first.
bool overlap(PANEL* a, PANEL* b) {
    WINDOW* x = ::panel_window(a);
    WINDOW* y = ::panel_window(b);
    int xt = ::getbegy(x), xl = ::getbegx(x), xb = xt + ::getmaxy(x), xr = xl + ::getmaxx(x);
    int yt = ::getbegy(y), yl = ::getbegx(y), yb = yt + ::getmaxy(y), yr = yl + ::getmaxx(y);
    return xt < yb && yt < xb && xl < yr && yl < xr;
}

std::string panelLine(PANEL* panel, int position, const std::vector<PANEL*>& live,
                      const std::vector<PANEL*>& snapshot) {
    PANEL* bottom = live.empty() ? nullptr : live.front();
    PANEL* top = live.empty() ? nullptr : live.back();
    // A panel that is alone in the stack is both ends at once and gets X, so that case must be
    // tested before b and t.
    char mark = panel == bottom && panel == top ? 'X'
                : panel == bottom               ? 'b'
                : panel == top                  ? 't'
                                                : ' ';
    char head[64];
    std::snprintf(head, sizeof head, "%c%c %2d %p ", ' ', mark, position,
                  static_cast<void*>(panel));
    std::string line = head + reference(panel, snapshot) + "(a " +
                       reference(::panel_above(panel), snapshot) + " b " +
                       reference(::panel_below(panel), snapshot) + ") {";
    // Walks downward only: the braces list what this panel covers, not what covers it.
    for (PANEL* below = ::panel_below(panel); below; below = ::panel_below(below))
        if (overlap(panel, below)) line += " " + reference(below, snapshot);
    return line + "}";
}

// Prints the live stack numbered from 1, then the snapshot's panels that are no longer in it with
// position -1. When the snapshot has just been taken, as at the start of the test, the second part
// is empty.
void dumpStack(const std::vector<PANEL*>& snapshot) {
    std::vector<PANEL*> live = walk();
    std::vector<bool> seen(snapshot.size(), false);
    debugStream << "--Pstack-----" << std::endl;
    debugStream << "stdscr (none)" << std::endl;
    debugStream << "bottom " << static_cast<void*>(live.empty() ? nullptr : live.front())
                << std::endl;
    debugStream << "top    " << static_cast<void*>(live.empty() ? nullptr : live.back())
                << std::endl;
    for (size_t i = 0; i < live.size(); ++i) {
        for (size_t k = 0; k < snapshot.size(); ++k)
            if (snapshot[k] == live[i]) seen[k] = true;
        debugStream << panelLine(live[i], static_cast<int>(i + 1), live, snapshot) << std::endl;
    }
    debugStream << "--" << std::endl;
    for (size_t k = 0; k < snapshot.size(); ++k)
        if (!seen[k]) debugStream << panelLine(snapshot[k], -1, live, snapshot) << std::endl;
    debugStream << "-------------" << std::endl;
}

void trace(NCursesPanel& b, NCursesWindow& s) {
    debugStream << "run"
                << " " << static_cast<const NCursesPanel*>(&b) << std::endl;
    debugStream << "run"
                << " " << static_cast<const NCursesWindow*>(&s) << std::endl;
}

// Takes over the keyboard for two key presses: the first screen shows the names plain, the second
// with their attributes. The panel and its subwindow are local and go when the function returns.
void attributeDemonstration() {
    static const char* const names[] = {"A_NORMAL", "A_STANDOUT", "A_UNDERLINE", "A_REVERSE",
                                        "A_BLINK",  "A_DIM",      "A_BOLD"};
    static const attr_t attributes[] = {A_NORMAL, A_STANDOUT, A_UNDERLINE, A_REVERSE,
                                        A_BLINK,  A_DIM,      A_BOLD};
    NCursesPanel p(15, 20, 6, 6);
    p.bkgd(' ' | COLOR_PAIR(2));
    p.refresh();
    {
        // Placed relative to the panel; 13 by 18 at (1,1) inside 15 by 20 leaves a margin of one
        // cell on every side.
        NCursesWindow d(p, 13, 18, 1, 1, 'r');
        d.bkgd(' ' | COLOR_PAIR(4));
        for (int k = 0; k < 7; ++k)
            d.addstr(k + 1, 1, names[k]);
        d.attrset(A_NORMAL);
        p.refresh();
        ::wgetch(::stdscr);
        for (int k = 0; k < 7; ++k) {
            d.addstr(k + 1, 1, names[k]);
            // The name is written again over the plain one, so the attributed text is what stays.
            // Switching the attribute off afterwards keeps it from adding to the next name's.
            d.attron(attributes[k]);
            d.addstr(k + 1, 1, names[k]);
            d.attroff(attributes[k]);
        }
        d.attrset(A_NORMAL);
        p.refresh();
        ::wgetch(::stdscr);
    }
}

// Compares windows, since the walk yields raw PANEL pointers and not wrapper objects. A hidden
// panel is not in the walk and so is never the bottom.
bool isBottom(NCursesPanel& panel) {
    std::vector<PANEL*> live = walk();
    return !live.empty() && ::panel_window(live.front()) == panel.window();
}

} // namespace

void runPanelTest() {
    NCursesPanel a(10, 40, 1, 1);
    a.bkgd(' ' | COLOR_PAIR(2));
    a.frame("std1", nullptr);
    a.refresh();
    NCursesPanel b(10, 40, 6, 6);
    b.bkgd(' ' | COLOR_PAIR(4));
    b.boldFrame("std", nullptr);
    b.refresh();
    dumpStack(walk());
    NCursesWindow s(b, 3, 20, 3, 3, 'r');
    s.bkgd(' ' | COLOR_PAIR(2));
    b.refresh();
    trace(b, s);
    char letter = 'a';
    static bool firstToggle = false;
    static bool secondToggle = false;
    for (;;) {
        // The arrow cases match only if keypad translation is on for stdscr; otherwise the keys
        // arrive as separate escape characters.
        int key = ::wgetch(::stdscr);
        ::beep();
        debugStream << "run"
                    << " " << DebugKey{key} << std::endl;
        switch (key) {
        case 'h':
            if (!b.hidden()) b.hide();
            b.refresh();
            break;
        case 'H':
            if (!a.hidden()) a.hide();
            a.refresh();
            break;
        case 's':
            b.show();
            b.refresh();
            break;
        case 'S':
            a.show();
            a.refresh();
            break;
        case 't':
            b.top();
            b.refresh();
            break;
        case 'T':
            a.top();
            a.refresh();
            break;
        case 'b':
            if (!isBottom(b)) b.bottom();
            b.refresh();
            break;
        case 'B':
            if (!isBottom(a)) a.bottom();
            a.refresh();
            break;
        case KEY_UP:
            b.mvwin(b.begy() - 1, b.begx());
            b.refresh();
            break;
        case KEY_DOWN:
            b.mvwin(b.begy() + 1, b.begx());
            b.refresh();
            break;
        case KEY_LEFT:
            b.mvwin(b.begy(), b.begx() - 1);
            b.refresh();
            break;
        case KEY_RIGHT:
            b.mvwin(b.begy(), b.begx() + 1);
            b.refresh();
            break;
        case 'w':
            // Incremented before use, so the first press writes b.
            ++letter;
            s.addch(1, 1, static_cast<chtype>(letter));
            b.refresh();
            break;
        case 'p':
            attributeDemonstration();
            break;
        case 'r':
            ::wrefresh(::stdscr);
            break;
        case '1':
        case '2':
        case '3':
            // Maps '1' to '3' (codes 49 to 51) to rows 4 to 6. The toggle is shared by the three
            // keys, so 1 followed by 2 writes a in row 4 and A in row 5.
            b.addstr(key - 45, 0, firstToggle ? "A" : "a");
            firstToggle = !firstToggle;
            b.refresh();
            break;
        case '4':
        case '5':
        case '6':
            // Here the digit is the row itself, so 4 to 6 reach the same rows in the other panel.
            a.addstr(key - 48, 0, secondToggle ? "A" : "a");
            secondToggle = !secondToggle;
            a.refresh();
            break;
        default:
            break;
        }
        trace(b, s);
        // Tested after the switch, so q is logged and traced like other keys. The terminal is
        // restored before exit, which does not run the destructors of the local panels.
        if (key == 'q') {
            ::endwin();
            std::exit(0);
        }
    }
}
