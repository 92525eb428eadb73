// Panels: stacking, the frame and its centred titles, and the stack walk
// that tells a hidden panel from a shown one.
#include "NCursesPanel.h"

#include <cstring>

namespace z2nc {

// Ties a window to an entry in the curses panel stack and draws through that stack. Both
// constructors build the base window first; attachPanel then makes the panel and hangs a
// UserRecord on it, where userData and setUserData find the caller's pointer. Stacking, moving and
// framing turn ERR into an exception through checkError, while resize and the refresh calls return
// a result. Output needs update_panels and then doupdate, and noutrefresh leaves that second step
// to its caller.
NCursesPanel::NCursesPanel() : NCursesWindow(::stdscr) {
    attachPanel();
}

NCursesPanel::NCursesPanel(int lines, int columns, int beginLine, int beginColumn)
    : NCursesWindow(lines, columns, beginLine, beginColumn) {
    attachPanel();
}

NCursesPanel::~NCursesPanel() noexcept(false) {
    // The record goes while the panel can still yield it, and the panel goes before the base
    // destructor deletes the window under it.
    delete static_cast<UserRecord*>(const_cast<void*>(::panel_userptr(cursesPanel)));
    ::del_panel(cursesPanel);
    ::update_panels();
    ::doupdate();
}

void NCursesPanel::attachPanel() {
    cursesPanel = ::new_panel(cursesWin);
    if (!cursesPanel) raisePanelError(-1);
    ::set_panel_userptr(cursesPanel, new UserRecord{nullptr, this, cursesPanel});
}

void NCursesPanel::raisePanelError(int code) const {
    throw NCursesPanelException(this, code);
}

void NCursesPanel::checkError(int code) const {
    if (code == ERR) raisePanelError(code);
}

void NCursesPanel::show() {
    checkError(::show_panel(cursesPanel));
}

void NCursesPanel::hide() {
    if (hidden()) return;
    checkError(::hide_panel(cursesPanel));
}

void NCursesPanel::top() {
    checkError(::top_panel(cursesPanel));
}

void NCursesPanel::bottom() {
    // Asked with null, panel_above gives the lowest panel, so a panel already at the bottom stays
    // untouched.
    if (::panel_above(nullptr) == cursesPanel) return;
    checkError(::bottom_panel(cursesPanel));
}

// panel_hidden does not answer the same way in every panel library;
// membership of the stack is what every caller means.
bool NCursesPanel::hidden() const {
    for (PANEL* p = ::panel_above(nullptr); p; p = ::panel_above(p))
        if (p == cursesPanel) return false;
    return true;
}

int NCursesPanel::mvwin(int line, int column) {
    checkError(::move_panel(cursesPanel, line, column));
    return 0;
}

int NCursesPanel::resize(int lines, int columns) {
    ::wresize(cursesWin, lines, columns);
    // Handing the panel its own window again makes the library take note of the new size.
    return ::replace_panel(cursesPanel, cursesWin);
}

int NCursesPanel::refresh() {
    ::wtouchln(cursesWin, 0, height(), 1);
    ::update_panels();
    return ::doupdate();
}

int NCursesPanel::noutrefresh() {
    ::update_panels();
    return 0;
}

int NCursesPanel::redrawAll() {
    for (PANEL* p = ::panel_above(nullptr); p; p = ::panel_above(p)) {
        WINDOW* win = ::panel_window(p);
        ::wtouchln(win, 0, ::getmaxy(win), 1);
    }
    ::update_panels();
    return ::doupdate();
}

void NCursesPanel::frame(const char* title, const char* bottomTitle) {
    checkError(box());
    if (title || bottomTitle) drawLabels(title, bottomTitle);
}

void NCursesPanel::boldFrame(const char* title, const char* bottomTitle) {
    attrset(A_STANDOUT);
    frame(title, bottomTitle);
    attrset(A_NORMAL);
}

void NCursesPanel::drawLabels(const char* top, const char* bottom) {
    if (top) centerText(0, top);
    if (bottom) centerText(maxy(), bottom);
}

void NCursesPanel::centerText(int line, const char* text) {
    if (!text) return;
    int length = static_cast<int>(std::strlen(text));
    // In a window 20 wide maxx() is 19, so a text of 5 starts at column (19 - 5) / 2 = 7. A text
    // of 25 starts at column 0 and is cut to 20 by the width() limit below.
    int column = length > maxx() ? 0 : (maxx() - length) / 2;
    checkError(::wmove(cursesWin, line, column));
    checkError(::waddnstr(cursesWin, text, width()));
}

void NCursesPanel::above() const {
    raisePanelError(-1);
}

void NCursesPanel::below() const {
    raisePanelError(-1);
}

void* NCursesPanel::userData() const {
    auto* record = static_cast<const UserRecord*>(::panel_userptr(cursesPanel));
    return record ? record->userData : nullptr;
}

void NCursesPanel::setUserData(void* pointer) {
    auto* record = static_cast<UserRecord*>(const_cast<void*>(::panel_userptr(cursesPanel)));
    // The caller keeps ownership: the destructor deletes the record, not what this pointer leads
    // to.
    if (record) record->userData = pointer;
}

} // namespace z2nc
