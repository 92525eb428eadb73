// The base of the curses object layer: one curses window with its tree of
// subwindows, the colour pairs, the rip-off lines and thin wrappers of the
// single curses calls, which check nothing and return curses' result.
#pragma once

#include "NCursesCurses.h"
#include "NCursesException.h"

namespace z2nc {

// Holds one curses window and passes most calls straight to it. The overloads that take a position
// first go through moved and return ERR, without doing their work, when the cursor cannot be
// placed there. Subwindows form a tree: firstSubwin leads to the children, nextSubwin chains them
// and parentWin leads back, which the destructor uses to unlink. The static members are shared by
// all windows and decide when the terminal is set up, whether colours are on and when curses mode
// ends. Derived classes replace moving and refreshing, which are virtual.
class NCursesWindow {
  public:
    using RipOffInit = int (*)(NCursesWindow& win);

    // For derived classes that make their curses window themselves.
    NCursesWindow();
    NCursesWindow(int lines, int columns, int beginLine, int beginColumn);
    // Borrows the window: ownsWin stays false, so the destructor does not delete it.
    explicit NCursesWindow(WINDOW* existing);
    // A subwindow; origin 'a' takes the begin position as screen position.
    NCursesWindow(NCursesWindow& parent, int lines, int columns, int beginLine, int beginColumn,
                  char origin = 'a');
    // Two objects holding one handle would both delete it; clone makes a real copy instead.
    NCursesWindow(const NCursesWindow&) = delete;
    NCursesWindow& operator=(const NCursesWindow&) = delete;
    // The destructor can raise an error when the count drops below zero. Without noexcept(false)
    // that would end the program, and overriding destructors must allow it too.
    virtual ~NCursesWindow() noexcept(false);

    virtual int mvwin(int line, int column) { return ::mvwin(cursesWin, line, column); }
    virtual int refresh() { return ::wrefresh(cursesWin); }
    virtual int noutrefresh() { return ::wnoutrefresh(cursesWin); }

    // Does not look at layerReady itself; the constructors do that, and a direct call repeats the
    // whole set-up.
    static void setUpOnce();
    // A later screen of the same process (a second user interface): its
    // terminal modes and colours are set up again on the first window.
    static void newScreen();
    void setDefaultModes();
    [[noreturn]] void raiseError(const char* message) const;

    // Must be called before curses starts the screen, since the lines are taken off while it
    // starts; init runs at that moment, not here.
    static int ripOffLine(int lines, RipOffInit init);
    static long count() { return windowCount; }

    // Colours.
    static void useColors();
    // COLORS has a value only after start_color, hence the plain 1 in the other states.
    static int numberOfColors();
    int colors() const { return numberOfColors(); }
    short getPair() const;
    short getColor(bool back) const;
    short foreground() const { return getColor(false); }
    short background() const { return getColor(true); }
    // Takes the pair last, whereas init_pair wants it first.
    static int setPalette(short fore, short back, short pair);
    // Redefines the pair this window is using, so text drawn with that pair in other windows
    // changes as well.
    int setPalette(short fore, short back);
    int setColor(short pair);

    // The subwindow tree.
    NCursesWindow* getParent() const { return parentWin; }
    // Gives the newest subwindow; getSibling then leads on to older ones.
    NCursesWindow* getChild() const { return firstSubwin; }
    NCursesWindow* getSibling() const { return nextSubwin; }
    bool isDescendant(const NCursesWindow& win) const;
    NCursesWindow* clone() const;

    bool hasMouse() const;
    // The hidden object argument counts as number 1, so the format is 2 here and 4 in the overload
    // with a position.
    int printw(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int printw(int line, int column, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int scanw(const char* format, ...) __attribute__((format(scanf, 2, 3)));
    int scanw(int line, int column, const char* format, ...) __attribute__((format(scanf, 4, 5)));

    // Lends the handle without giving up ownership. It becomes null in a subwindow object once an
    // ancestor has been destroyed.
    WINDOW* window() const { return cursesWin; }

    // Wrappers of single curses calls.
    int copywin(NCursesWindow& win, int sminrow, int smincol, int dminrow, int dmincol, int dmaxrow,
                int dmaxcol, bool overlay = true) {
        // This window is the source and win the target; with overlay true, blanks in the source
        // leave the target as it is.
        return ::copywin(cursesWin, win.cursesWin, sminrow, smincol, dminrow, dmincol, dmaxrow,
                         dmaxcol, overlay);
    }
    // Copies blanks too, while overlay below lets the target show through them.
    int overwrite(NCursesWindow& win) { return ::overwrite(cursesWin, win.cursesWin); }
    int overlay(NCursesWindow& win) { return ::overlay(cursesWin, win.cursesWin); }
    int meta(bool on) { return ::meta(cursesWin, on); }
    int keypad(bool on) { return ::keypad(cursesWin, on); }
    void immedok(bool on) { ::immedok(cursesWin, on); }
    int syncok(bool on) { return ::syncok(cursesWin, on); }
    void cursyncup() { ::wcursyncup(cursesWin); }
    void syncup() { ::wsyncup(cursesWin); }
    void syncdown() { ::wsyncdown(cursesWin); }
    static int doupdate() { return ::doupdate(); }
    // Treats the lines as damaged on the terminal, so the next refresh sends them even if curses
    // believes them up to date.
    int redrawwin() { return ::wredrawln(cursesWin, 0, height()); }
    int redrawln(int from, int n) { return ::wredrawln(cursesWin, from, n); }
    int leaveok(bool on) { return ::leaveok(cursesWin, on); }
    bool is_wintouched() const { return ::is_wintouched(cursesWin); }
    bool is_linetouched(int line) const { return ::is_linetouched(cursesWin, line); }
    int touchln(int from, int n, bool changed = true) {
        return ::wtouchln(cursesWin, from, n, changed ? 1 : 0);
    }
    int touchwin() { return ::wtouchln(cursesWin, 0, height(), 1); }
    // Marks all lines as unchanged, so a refresh skips what was written but not yet shown.
    int untouchwin() { return ::wtouchln(cursesWin, 0, height(), 0); }
    void idcok(bool on) { ::idcok(cursesWin, on); }
    int idlok(bool on) { return ::idlok(cursesWin, on); }
    int setscrreg(int from, int to) { return ::wsetscrreg(cursesWin, from, to); }
    int scrollok(bool on) { return ::scrollok(cursesWin, on); }
    // A positive amount moves the text up; curses returns ERR unless scrollok is on.
    int scroll(int amount = 1) { return ::wscrl(cursesWin, amount); }
    // The sign picks the action of winsdelln: negative deletes from the cursor line down, positive
    // inserts above it.
    int deleteln() { return ::winsdelln(cursesWin, -1); }
    int insertln() { return ::winsdelln(cursesWin, 1); }
    int insdelln(int n = 1) { return ::winsdelln(cursesWin, n); }
    int delch() { return ::wdelch(cursesWin); }
    int delch(int line, int column) { return moved(line, column) ? delch() : ERR; }
    int clrtoeol() { return ::wclrtoeol(cursesWin); }
    int clrtobot() { return ::wclrtobot(cursesWin); }
    int clearok(bool on) { return ::clearok(cursesWin, on); }
    // Also makes the next refresh repaint the terminal from scratch, which erase does not.
    int clear() { return ::wclear(cursesWin); }
    int erase() { return ::werase(cursesWin); }
    int vline(int length, chtype ch = 0) { return ::wvline(cursesWin, ch, length); }
    int vline(int line, int column, int length, chtype ch = 0) {
        return moved(line, column) ? vline(length, ch) : ERR;
    }
    int hline(int length, chtype ch = 0) { return ::whline(cursesWin, ch, length); }
    int hline(int line, int column, int length, chtype ch = 0) {
        return moved(line, column) ? hline(length, ch) : ERR;
    }
    // A zero for any part selects the default line-drawing character of curses.
    int border(chtype left = 0, chtype right = 0, chtype top = 0, chtype bottom = 0,
               chtype topLeft = 0, chtype topRight = 0, chtype bottomLeft = 0,
               chtype bottomRight = 0) {
        return ::wborder(cursesWin, left, right, top, bottom, topLeft, topRight, bottomLeft,
                         bottomRight);
    }
    int box(chtype vertical = 0, chtype horizontal = 0) {
        return ::wborder(cursesWin, vertical, vertical, horizontal, horizontal, 0, 0, 0, 0);
    }
    // Affects only characters written later, while bkgd also changes those already in the window.
    void bkgdset(chtype ch) { ::wbkgdset(cursesWin, ch); }
    int bkgd(chtype ch) { return ::wbkgd(cursesWin, ch); }
    chtype getbkgd() const { return ::getbkgd(cursesWin); }
    int chgat(int n, attr_t attr, short color, const void* opts = nullptr) {
        return ::wchgat(cursesWin, n, attr, color, opts);
    }
    int chgat(int line, int column, int n, attr_t attr, short color, const void* opts = nullptr) {
        return moved(line, column) ? chgat(n, attr, color, opts) : ERR;
    }
    // Replaces the whole attribute set and returns the value given, not a curses code; without a
    // window it does nothing and returns 0.
    int attrset(int attributes) {
        if (!cursesWin) return 0;
        ::wattrset(cursesWin, attributes);
        return attributes;
    }
    int attroff(attr_t attributes) { return ::wattr_off(cursesWin, attributes, nullptr); }
    int attron(attr_t attributes) { return ::wattr_on(cursesWin, attributes, nullptr); }
    int standout() { return attrset(A_STANDOUT); }
    int standend() { return attrset(A_NORMAL); }
    int insstr(const char* str, int n = -1) { return ::winsnstr(cursesWin, str, n); }
    int insstr(int line, int column, const char* str, int n = -1) {
        return moved(line, column) ? insstr(str, n) : ERR;
    }
    int insch(chtype ch) { return ::winsch(cursesWin, ch); }
    int insch(int line, int column, chtype ch) { return moved(line, column) ? insch(ch) : ERR; }
    chtype inch() const { return cursesWin ? ::winch(cursesWin) : 0; }
    chtype inch(int line, int column) {
        // Failure is ERR cast to the unsigned chtype, so compare with the same cast and not with a
        // negative number.
        return moved(line, column) ? inch() : static_cast<chtype>(ERR);
    }
    int addstr(const char* str, int n = -1) { return ::waddnstr(cursesWin, str, n); }
    int addstr(int line, int column, const char* str, int n = -1) {
        return moved(line, column) ? addstr(str, n) : ERR;
    }
    // Adds the character and refreshes the window at once.
    int echochar(chtype ch) { return ::wechochar(cursesWin, ch); }
    int addch(chtype ch) { return ::waddch(cursesWin, ch); }
    int addch(int line, int column, chtype ch) { return moved(line, column) ? addch(ch) : ERR; }
    int instr(char* str, int n = -1) { return ::winnstr(cursesWin, str, n); }
    int instr(int line, int column, char* str, int n = -1) {
        return moved(line, column) ? instr(str, n) : ERR;
    }
    int getstr(char* str, int n = -1) { return ::wgetnstr(cursesWin, str, n); }
    int getstr(int line, int column, char* str, int n = -1) {
        return moved(line, column) ? getstr(str, n) : ERR;
    }
    int getch() { return ::wgetch(cursesWin); }
    int getch(int line, int column) { return moved(line, column) ? getch() : ERR; }
    int mvcur(int oldLine, int oldColumn, int newLine, int newColumn) const {
        return ::mvcur(oldLine, oldColumn, newLine, newColumn);
    }
    void getCursor(int& line, int& column) const;
    int move(int line, int column) { return ::wmove(cursesWin, line, column); }
    // The last valid line, not the height: 23 for 24 lines. Without a window it is ERR, which is
    // -1, so height() then gives 0.
    int maxy() const { return ::getmaxy(cursesWin) == ERR ? ERR : ::getmaxy(cursesWin) - 1; }
    int maxx() const { return ::getmaxx(cursesWin) == ERR ? ERR : ::getmaxx(cursesWin) - 1; }
    int begy() const { return ::getbegy(cursesWin); }
    int begx() const { return ::getbegx(cursesWin); }
    int height() const { return maxy() + 1; }
    int width() const { return maxx() + 1; }
    static int lines() { return LINES; }
    static int cols() { return COLS; }
    static int tabsize() { return TABSIZE; }

  protected:
    WINDOW* cursesWin = nullptr;
    // Decides whether the destructor deletes the handle and lowers the count.
    bool ownsWin = false;
    NCursesWindow* parentWin = nullptr;
    NCursesWindow* firstSubwin = nullptr;
    NCursesWindow* nextSubwin = nullptr;

    static long windowCount;
    static bool layerReady;
    static int colorState;

  private:
    // An empty tag that sets the uncounted private constructor apart from the public one taking a
    // WINDOW*.
    struct RipOff {};
    NCursesWindow(RipOff, WINDOW* win);
    // Static because curses calls it as a plain function, without an object.
    static int ripOffInit(WINDOW* win, int columns);

    bool moved(int line, int column) { return ::wmove(cursesWin, line, column) != ERR; }
    void releaseSubwindows();

    static constexpr int ripOffSlots = 5;
    static RipOffInit ripOffInits[ripOffSlots];
    static int ripOffCount;
    // Moves on with each callback, even one that finds no initialiser.
    static int nextRipOff;
};

} // namespace z2nc
