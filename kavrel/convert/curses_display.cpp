// The full-screen status display: a 24 by 80 screen with the keys, the
// elapsed time and the file being written, and the pause and sync screens.
#include "status_display.h"

#include "libgrab.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// True from initscr until the first curses_finish, so endwin runs once and is skipped when the
// process exits before the screen was set up.
bool started = false;
std::time_t start_time = 0;

// Texts never run into the border on the right.
constexpr int last_column = 78;

// Cuts the text so that its last byte lands at column 78 at most: col 17 leaves 62 bytes. col must
// not exceed 79, or the room wraps to a huge unsigned value. Only bold is switched here; the
// colour is whatever attribute the window currently has.
void put(int row, int col, const char* text, bool bold = false) {
    std::size_t room = static_cast<std::size_t>(last_column + 1 - col);
    std::string cut(text, std::min(std::strlen(text), room));
    if (bold) wattron(stdscr, A_BOLD);
    mvwaddstr(stdscr, row, col, cut.c_str());
    if (bold) wattroff(stdscr, A_BOLD);
}

void blanks(int row, int col, int count) {
    put(row, col, std::string(static_cast<std::size_t>(count), ' ').c_str());
}

void curses_init() {
    initscr();
    started = true;
    cbreak();
    noecho();
    leaveok(stdscr, TRUE);
    // The layout uses fixed positions, so curses is held to 24 by 80 whatever the terminal's size;
    // box then draws its right edge in column 79, just past last_column.
    resizeterm(24, 80);
    nodelay(stdscr, TRUE);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_RED, COLOR_BLUE);
    init_pair(3, COLOR_CYAN, COLOR_BLUE);
    wbkgd(stdscr, COLOR_PAIR(1));
    wattrset(stdscr, COLOR_PAIR(1));
    wattron(stdscr, A_BOLD);
    box(stdscr, 0, 0);
    wattroff(stdscr, A_BOLD);
    put(14, 2, "Keys : ", true);
    put(14, 10, "Q\t- Quit");
    put(15, 10, "P\t- Pause");
    put(5, 32, "Time (secs.) :");
    put(6, 2, "FPS          :");
    put(9, 2, "Status       :");
    put(17, 2, "Writing      :");
    put(9, 17, "Working...", true);
    wattrset(stdscr, COLOR_PAIR(2));
    mvwhline(stdscr, 3, 1, '-', 78);
    mvwhline(stdscr, 11, 1, '-', 78);
    wattrset(stdscr, COLOR_PAIR(3));
    put(0, 2, "<kavrelconvert 0.15.2 - Zarn video converter>", true);
    put(23, 30, "<Zarn video tools>", true);
    wattrset(stdscr, COLOR_PAIR(1));
    wrefresh(stdscr);
    // With nodelay set this returns at once, dropping at most one key that was already typed.
    wgetch(stdscr);
}

void curses_progress(int event) {
    // main sends event 0 once before its loop; later events measure elapsed time from here.
    if (event == 0) start_time = std::time(nullptr);
    const char* text;
    if (!progress_text(event, text)) return;
    put(17, 17, text, true);
    long e = static_cast<long>(std::time(nullptr) - start_time);
    char elapsed[64];
    // Hours, minutes and seconds without zero padding: 3725 seconds gives "1:2.5".
    std::snprintf(elapsed, sizeof elapsed, "%i:%i.%i", static_cast<int>(e / 3600),
                  static_cast<int>((e / 60) % 60), static_cast<int>(e % 60));
    put(5, 47, elapsed);
    wrefresh(stdscr);
}

// A key read while the run is paused; progress events go on being taken
// meanwhile.  The end of the input counts as any other key.
int paused_key() {
    wrefresh(stdscr);
    if (!wait_for_key_while_paused()) return ERR;
    return wgetch(stdscr);
}

// Undoes the pause screen. The trailing spaces cover the longer pause texts, and nodelay must come
// back on, or the next curses_key could block the main loop.
void resume() {
    post_control('c');
    put(9, 17, "Working...                                    ", true);
    put(15, 10, "P\t- Pause    ");
    blanks(16, 10, 36);
    nodelay(stdscr, TRUE);
}

void curses_key() {
    int c = wgetch(stdscr);
    if (c == ERR) return;
    if (c == 'Q' || c == 'q') {
        quit_converter();
        return;
    }
    if (c != 'P' && c != 'p') return;
    // Makes wgetch in paused_key wait for a key; flushinp below then drops keys typed earlier,
    // which would otherwise end the pause at once.
    nodelay(stdscr, FALSE);
    put(9, 17, "PAUSED - Push any key (except s/q) to continue", true);
    put(15, 10, "S\t- Sync HDDs      ");
    flushinp();
    post_control('p');
    c = paused_key();
    if (c == 'S' || c == 's') {
        put(9, 17, "Syncing HDDs...                                ", true);
        wrefresh(stdscr);
        sync();
        put(9, 17, "PAUSED - Press any key (except q) to continue", true);
        blanks(15, 10, 36);
        wrefresh(stdscr);
        flushinp();
        // This second wait offers no further sync: S resumes the run like any other key except Q.
        c = paused_key();
    }
    if (c == 'Q' || c == 'q') {
        // Quitting skips resume, so no 'c' is posted to set the paused run going again.
        quit_converter();
        return;
    }
    resume();
}

// Reached through main's exit handler, which prints the engine's error text afterwards; endwin has
// to restore the terminal first.
void curses_finish() {
    if (!started) return;
    started = false;
    flushinp();
    wrefresh(stdscr);
    endwin();
}

bool always() {
    return true;
}

} // namespace

// The finish, init and key functions share one signature, so swapping them here would still
// compile.
const StatusDisplay curses_display = {curses_progress, curses_finish, curses_init, curses_key,
                                      always};
