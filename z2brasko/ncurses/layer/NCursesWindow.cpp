// Window objects: construction, the count that ends curses mode, the colour
// state machine, rip-off lines and the formatted reads and writes.
#include "NCursesWindow.h"

#include <cstdarg>
#include <cstdio>

namespace z2nc {

// Builds and destroys the window objects and keeps the static state they share. The first ordinary
// window runs setUpOnce, which sets the terminal modes and carries out a colour request that
// useColors had to postpone. windowCount rises with construction and falls when a window that
// still owns its curses handle is destroyed; at zero, curses mode ends. Rip-off initialisers wait
// in a table until curses calls back for them. The printw and scanw overloads all pass through
// addFormatted and scanLine.
long NCursesWindow::windowCount = 0;
bool NCursesWindow::layerReady = false;
// 0 means colours were not asked for, -1 asked for before the layer was ready, 1 that the terminal
// has none, 2 that they are started.
int NCursesWindow::colorState = 0;
NCursesWindow::RipOffInit NCursesWindow::ripOffInits[NCursesWindow::ripOffSlots] = {};
int NCursesWindow::ripOffCount = 0;
int NCursesWindow::nextRipOff = 0;

namespace {
// Large enough for every line the front-end formats; longer text is cut.
constexpr int formatBufferSize = 8192;
} // namespace

void NCursesWindow::setUpOnce() {
    // Must be set before useColors runs below, which would otherwise only postpone the request
    // again.
    layerReady = true;
    installTerminateHandler();
    if (colorState == -1) {
        // useColors does nothing unless the state is 0, so the pending -1 is cleared first.
        colorState = 0;
        useColors();
    }
    ::noecho();
    ::cbreak();
}

void NCursesWindow::newScreen() {
    if (!layerReady) return;
    layerReady = false;
    // A pending -1 survives for the next setUpOnce. A settled 1 or 2 belongs to the old terminal
    // and returns to 0, so the next useColors asks again.
    if (colorState > 0) colorState = 0;
}

NCursesWindow::NCursesWindow() {
    if (!layerReady) setUpOnce();
    setDefaultModes();
    ++windowCount;
}

NCursesWindow::NCursesWindow(int lines, int columns, int beginLine, int beginColumn) {
    if (!layerReady) setUpOnce();
    cursesWin = ::newwin(lines, columns, beginLine, beginColumn);
    // Throws before the count is raised, so a failed window leaves nothing to undo.
    if (!cursesWin) raiseError("Cannot construct window");
    setDefaultModes();
    ownsWin = true;
    ++windowCount;
}

NCursesWindow::NCursesWindow(WINDOW* existing) {
    if (!layerReady) setUpOnce();
    cursesWin = existing;
    setDefaultModes();
    ++windowCount;
}

NCursesWindow::NCursesWindow(NCursesWindow& parent, int lines, int columns, int beginLine,
                             int beginColumn, char origin) {
    if (origin == 'a') {
        beginLine -= parent.begy();
        beginColumn -= parent.begx();
    }
    cursesWin = ::derwin(parent.cursesWin, lines, columns, beginLine, beginColumn);
    if (!cursesWin) raiseError("Cannot construct subwindow");
    parentWin = &parent;
    // The new subwindow goes to the head of the parent's list, so the newest child comes first.
    nextSubwin = parent.firstSubwin;
    parent.firstSubwin = this;
    ownsWin = true;
    ++windowCount;
}

// Wraps the handle without set-up, default modes or counting; clone adds ownership and the count
// itself.
NCursesWindow::NCursesWindow(RipOff, WINDOW* win) : cursesWin(win) {}

NCursesWindow::~NCursesWindow() noexcept(false) {
    // Subwindows share the parent's character memory, so their curses windows must be deleted
    // before this one.
    releaseSubwindows();
    // Subwindows that outlive this window must not reach back into it.
    for (NCursesWindow* sub = firstSubwin; sub;) {
        NCursesWindow* next = sub->nextSubwin;
        sub->parentWin = nullptr;
        sub->nextSubwin = nullptr;
        sub = next;
    }
    firstSubwin = nullptr;
    if (parentWin) {
        // Walking the links rather than the objects lets the first child and a later one be
        // unlinked in the same way.
        NCursesWindow** link = &parentWin->firstSubwin;
        while (*link && *link != this)
            link = &(*link)->nextSubwin;
        if (*link) *link = nextSubwin;
    }
    // An object around a borrowed window, or one whose handle an ancestor has already released,
    // ends here.
    if (!ownsWin) return;
    if (cursesWin) ::delwin(cursesWin);
    --windowCount;
    if (windowCount == 0) ::endwin();
    if (windowCount < 0) raiseError("Too many windows destroyed");
}

void NCursesWindow::releaseSubwindows() {
    for (NCursesWindow* sub = firstSubwin; sub; sub = sub->nextSubwin) {
        // Goes depth first, so a nested subwindow is deleted before the one that holds it.
        // Clearing the owner flag and the handle keeps the wrapper's own destructor from deleting
        // it twice.
        sub->releaseSubwindows();
        if (sub->ownsWin && sub->cursesWin) ::delwin(sub->cursesWin);
        sub->ownsWin = false;
        sub->cursesWin = nullptr;
    }
}

void NCursesWindow::setDefaultModes() {
    ::leaveok(cursesWin, false);
    ::keypad(cursesWin, true);
    ::meta(cursesWin, true);
}

void NCursesWindow::raiseError(const char* message) const {
    throw NCursesException(message, -1);
}

bool NCursesWindow::isDescendant(const NCursesWindow& win) const {
    for (const NCursesWindow* sub = firstSubwin; sub; sub = sub->nextSubwin)
        if (sub == &win || sub->isDescendant(win)) return true;
    return false;
}

NCursesWindow* NCursesWindow::clone() const {
    WINDOW* copy = ::dupwin(cursesWin);
    if (!copy) raiseError("Cannot construct window");
    // The copy has its own contents and no place in the subwindow tree; the caller must delete the
    // object.
    auto* win = new NCursesWindow(RipOff{}, copy);
    win->ownsWin = true;
    ++windowCount;
    return win;
}

// ---------------------------------------------------------------- colours

void NCursesWindow::useColors() {
    if (colorState != 0) return;
    if (!layerReady) {
        colorState = -1;
        return;
    }
    if (::has_colors()) {
        ::start_color();
        colorState = 2;
    } else {
        colorState = 1;
    }
}

int NCursesWindow::numberOfColors() {
    return colorState == 2 ? COLORS : 1;
}

short NCursesWindow::getPair() const {
    if (colorState != 2) return 0;
    attr_t attributes = 0;
    short pair = 0;
    ::wattr_get(cursesWin, &attributes, &pair, nullptr);
    return static_cast<short>(PAIR_NUMBER(attributes));
}

short NCursesWindow::getColor(bool back) const {
    // Without colours the answer is white (7) on black (0).
    if (colorState != 2) return back ? 0 : 7;
    short fore = 0;
    short backColor = 0;
    if (::pair_content(getPair(), &fore, &backColor) == ERR) raiseError("Can't get color pair");
    return back ? backColor : fore;
}

int NCursesWindow::setPalette(short fore, short back, short pair) {
    return colorState == 2 ? ::init_pair(pair, fore, back) : 0;
}

int NCursesWindow::setPalette(short fore, short back) {
    return colorState == 2 ? setPalette(fore, back, getPair()) : 0;
}

int NCursesWindow::setColor(short pair) {
    if (colorState != 2) return 0;
    // Pair 0 is the terminal's default pair in curses and is refused along with numbers past the
    // limit.
    if (pair < 1 || pair >= COLOR_PAIRS) raiseError("Can't set color pair");
    ::wattr_off(cursesWin, A_COLOR, nullptr);
    ::wattrset(cursesWin, static_cast<int>(COLOR_PAIR(pair)));
    return 0;
}

// ---------------------------------------------------------------- rip-off lines

int NCursesWindow::ripOffLine(int lines, RipOffInit init) {
    // A registration takes the table's next slot; a full table refuses.
    if (lines != 0 && init && ripOffCount >= ripOffSlots) return ERR;
    int result = ::ripoffline(lines, ripOffInit);
    // A call for zero lines reserves nothing in curses, so its initialiser must not take a slot,
    // or later callbacks would get the wrong one.
    if (result == OK && init && lines != 0) ripOffInits[ripOffCount++] = init;
    return result;
}

int NCursesWindow::ripOffInit(WINDOW* win, int) {
    // The callback carries no mark of its registration, so calls are matched to slots purely by
    // order.
    RipOffInit init = nextRipOff < ripOffSlots ? ripOffInits[nextRipOff] : nullptr;
    ++nextRipOff;
    if (!init) return ERR;
    // The initialiser keeps the object (the application's title window).
    auto* ripped = new NCursesWindow(RipOff{}, win);
    return init(*ripped);
}

// ---------------------------------------------------------------- the rest

bool NCursesWindow::hasMouse() const {
    return ::has_key(KEY_MOUSE) || ::has_mouse();
}

void NCursesWindow::getCursor(int& line, int& column) const {
    if (!cursesWin) {
        line = column = -1;
        return;
    }
    line = ::getcury(cursesWin);
    column = ::getcurx(cursesWin);
}

namespace {
int addFormatted(WINDOW* win, const char* format, va_list args) {
    char buffer[formatBufferSize];
    vsnprintf(buffer, sizeof buffer, format, args);
    return ::waddnstr(win, buffer, -1);
}

int scanLine(WINDOW* win, const char* format, va_list args) {
    char buffer[formatBufferSize];
    int result = ::wgetnstr(win, buffer, sizeof buffer - 1);
    // The result is thus either a curses code other than OK or the number of fields vsscanf
    // converted.
    if (result != OK) return result;
    return vsscanf(buffer, format, args);
}
} // namespace

int NCursesWindow::printw(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = addFormatted(cursesWin, format, args);
    va_end(args);
    return result;
}

int NCursesWindow::printw(int line, int column, const char* format, ...) {
    if (!moved(line, column)) return ERR;
    va_list args;
    va_start(args, format);
    int result = addFormatted(cursesWin, format, args);
    va_end(args);
    return result;
}

int NCursesWindow::scanw(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = scanLine(cursesWin, format, args);
    va_end(args);
    return result;
}

int NCursesWindow::scanw(int line, int column, const char* format, ...) {
    if (!moved(line, column)) return ERR;
    va_list args;
    va_start(args, format);
    int result = scanLine(cursesWin, format, args);
    va_end(args);
    return result;
}

} // namespace z2nc
