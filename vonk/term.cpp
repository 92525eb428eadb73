// Terminal layer of the reader: termcap output and keyboard input.
#include "term.h"

#include "common.h"
#include "final.h"
#include "intrp.h"
#include "macro.h"
#include "sw.h"
#include "util.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

namespace vonk {

// The terminal record is shared by the whole layer: output reads its capability strings and the
// page counter, input its key queue and echo state. term_init fills in speed and editing
// characters, then term_set the capabilities and screen size.
static TermState the_terminal;
TermState& term_state() {
    return the_terminal;
}

// The line shared by pause_getcmd, menu_get_char and menu_get_text; each new read into it
// overwrites the previous answer.
static CommandLine the_command_line;
CommandLine& command_line() {
    return the_command_line;
}

// The queue is a ring of this many bytes. Equal indexes mean empty, so one slot has to stay free
// and it holds at most PUSHSIZE - 1 characters.
static const int PUSHSIZE = sizeof the_terminal.circlebuf;
// The top bit with nothing below it. Text pushed with the mask 0200 can't produce this byte, since
// that would take a NUL inside the string.
static const char MARKER = static_cast<char>(0200);
// set by the window size catcher, so it stays a lone signal flag
static volatile sig_atomic_t winch_pending = 0;

int putchr(int c) {
    putchar(c);
    return c;
}

static int putchr_c(int c) {
    return putchr(c);
}

// A capability the terminal lacks is an empty string and sends nothing, so callers need no test of
// their own before using one.
void tputs_str(const std::string& s) {
    if (!s.empty()) tputs(s.c_str(), 1, putchr_c);
}

// Gives characters per second, about a tenth of the bit rate. Speeds without a case, B9600 among
// them, come out as 960.
static int speed_cps(speed_t sp) {
    switch (sp) {
    case B50:
        return 5;
    case B75:
        return 8;
    case B110:
        return 11;
    case B134:
        return 13;
    case B150:
        return 15;
    case B200:
        return 20;
    case B300:
        return 30;
    case B600:
        return 60;
    case B1200:
        return 120;
    case B1800:
        return 180;
    case B2400:
        return 240;
    case B4800:
        return 480;
    case B19200:
        return 1920;
    default:
        return 960;
    }
}

// Keeps two copies of the settings: _oldtty is what resetty puts back, _tty is the one that gets
// edited. The speed is worked out even without a terminal, since set_initlines and the speed
// switches rely on it.
void term_init() {
    term_state().have_tty = tcgetattr(term_state()._tty_ch, &term_state()._oldtty) == 0;
    if (term_state().have_tty) {
        term_state()._tty = term_state()._oldtty;
        term_state().outspeed = cfgetospeed(&term_state()._oldtty);
        term_state().ERASECH = static_cast<char>(term_state()._oldtty.c_cc[VERASE]);
        term_state().KILLCH = static_cast<char>(term_state()._oldtty.c_cc[VKILL]);
    }
    term_state().just_a_sec = speed_cps(term_state().outspeed);
}

// What is read here becomes what resetty restores, so it belongs at a moment when the terminal is
// in its ordinary mode, not after crmode.
void savetty() {
    term_state().have_tty = tcgetattr(term_state()._tty_ch, &term_state()._oldtty) == 0;
    if (term_state().have_tty) term_state()._tty = term_state()._oldtty;
}

void crmode() {
    if (!term_state().have_tty) return;
    term_state()._tty.c_lflag &= ~ICANON;
    // an interrupt must not throw away output already written: a search
    // stopped by ^C would have marked articles whose lines never showed
    term_state()._tty.c_lflag |= NOFLSH;
    // A read waits for one byte and returns as soon as it is there, with no timeout.
    term_state()._tty.c_cc[VMIN] = 1;
    term_state()._tty.c_cc[VTIME] = 0;
    tcsetattr(term_state()._tty_ch, TCSAFLUSH, &term_state()._tty);
    term_state().bizarre = true;
}

// Echo goes off because finish_command echoes keys itself and the paging prompts must not show
// them.
void noecho_cbreak() {
    if (!term_state().have_tty) return;
    crmode();
    term_state()._tty.c_lflag &= ~ECHO;
    tcsetattr(term_state()._tty_ch, TCSAFLUSH, &term_state()._tty);
    term_state().bizarre = true;
}

// Pending output is flushed and drained before the mode changes, so it still appears under the
// settings it was written for. Unlike the flush in crmode, this keeps unread input.
void resetty() {
    if (!term_state().have_tty) return;
    fflush(stdout);
    tcsetattr(term_state()._tty_ch, TCSADRAIN, &term_state()._oldtty);
    term_state()._tty = term_state()._oldtty;
    term_state().bizarre = false;
}

static std::string cap(const char* id) {
    char* s = tgetstr(id, nullptr); // ncurses hands out its own copy
    // Both a missing capability and the library's -1 for an invalid one become an empty string,
    // which the rest of the layer tests with empty().
    if (!s || s == reinterpret_cast<char*>(-1)) return "";
    return s;
}

// Asks standard input first and then standard output, so one of them may be redirected. A zero
// size counts as no answer, and rows and cols are then left untouched.
static bool window_size(int& rows, int& cols) {
    struct winsize ws;
    if ((ioctl(0, TIOCGWINSZ, &ws) == 0 || ioctl(1, TIOCGWINSZ, &ws) == 0) && ws.ws_row &&
        ws.ws_col) {
        rows = ws.ws_row;
        cols = ws.ws_col;
        return true;
    }
    return false;
}

// Runs after the switches are decoded, since it reads muck_up_clear and withdraws marking and
// can_home_clear where the terminal can't support them. The order inside matters too: the screen
// size must be known before line_col_calcs, and the capabilities before their fallbacks.
void term_set(char* scratch) {
    const char* tn = getenv("TERM");
    if (!tn) tn = "dumb";
    int r = tgetent(scratch, tn);
    if (r <= 0) {
        printf("No termcap %s found.\n", r == 0 ? "entry" : "file");
        finalize(1);
    }
    std::string pc = cap("pc");
    term_state().PC = pc.empty() ? 0 : pc[0];
    ::PC = term_state().PC;
    if (tgetflag("bs"))
        term_state().BC = "\b";
    else {
        term_state().BC = cap("bc");
        if (term_state().BC.empty()) term_state().BC = cap("le");
    }
    term_state().UP = cap("up");
    // The termcap library keeps a bare pointer in its own UP, so the text behind it has to outlive
    // this call; hence the static string.
    static std::string up_for_lib;
    up_for_lib = term_state().UP;
    ::UP = up_for_lib.empty() ? nullptr : up_for_lib.data();
    // Without a way to move up, marking is switched off here for good, until another -m.
    if (term_state().UP.empty()) switches().marking = 0;
    term_state().CL = switches().muck_up_clear ? "\n\n\n\n" : cap("cl");
    term_state().CE = cap("ce");
    term_state().TI = cap("ti");
    term_state().TE = cap("te");
    term_state().KS = cap("ks");
    term_state().KE = cap("ke");
    term_state().HO = cap("ho");
    term_state().IL = cap("al");
    term_state().CM = cap("cm");
    term_state().can_home = !term_state().CM.empty() || !term_state().HO.empty();
    term_state().CD = cap("cd");
    // Clearing to the end of the display also clears the rest of the line, so CD can stand in for
    // a missing CE.
    if (term_state().CE.empty()) term_state().CE = term_state().CD;
    if (term_state().CE.empty() || term_state().CD.empty() || !term_state().can_home)
        switches().can_home_clear = false;
    // The cost of one step up in bytes, which goto_line weighs against a direct cursor motion.
    term_state().upcost = static_cast<int>(term_state().UP.size());
    term_state().SO = cap("so");
    term_state().SE = cap("se");
    // A missing number comes back as -1 and is treated as 0.
    term_state().SG = tgetnum("sg");
    if (term_state().SG < 0) term_state().SG = 0;
    term_state().US = cap("us");
    term_state().UE = cap("ue");
    term_state().UG = tgetnum("ug");
    if (term_state().UG < 0) term_state().UG = 0;
    // UC, which underlines one character at a time, is looked up only if there is no US;
    // underprint takes a UC that is set as the sign to work that way. If both are missing,
    // standout replaces underlining.
    if (term_state().US.empty()) term_state().UC = cap("uc");
    if (term_state().US.empty() && term_state().UC.empty()) {
        term_state().US = term_state().SO;
        term_state().UE = term_state().SE;
        term_state().UG = term_state().SG;
    }
    term_state().LINES = tgetnum("li");
    term_state().COLS = tgetnum("co");
    int rows, cols;
    // The window's real size wins over the fixed numbers in the terminal's entry.
    if (window_size(rows, cols)) {
        term_state().LINES = rows;
        term_state().COLS = cols;
    }
    term_state().AM = tgetflag("am");
    term_state().XN = tgetflag("xn");
    term_state().VB = cap("vb");
    if (term_state().VB.empty()) term_state().VB = "\a";
    term_state().CR = cap("cr");
    if (term_state().CR.empty())
        term_state().CR =
            (tgetflag("nc") && !term_state().UP.empty()) ? term_state().UP + "\r" : "\r";
    line_col_calcs();
    noecho_cbreak();
    mac_init(scratch);
}

// Sizes the first page to the line speed: below 480 characters a second, that is 4800 baud, 8
// lines, at exactly that 16, above it the whole screen. It is run again after a resize, because
// the last case depends on LINES.
static void set_initlines() {
    if (term_state().initlines_specified) return;
    if (term_state().just_a_sec < 480)
        term_state().initlines = 8;
    else if (term_state().just_a_sec == 480)
        term_state().initlines = 16;
    else
        term_state().initlines = term_state().LINES;
}

void line_col_calcs() {
    if (term_state().LINES > 0)
        set_initlines();
    else {
        // With no known height the page is made so long that the pager practically does not stop,
        // and clearing becomes two newlines.
        term_state().LINES = 30000;
        term_state().CL = "\n\n";
        if (!term_state().initlines_specified) term_state().initlines = 8;
    }
    if (term_state().COLS <= 0) term_state().COLS = 80;
    if (upper.s_resize_win) upper.s_resize_win();
}

// Just raises the flag, because little else is allowed inside a signal handler; winch_process does
// the work at a later, ordinary moment.
extern "C" void winch_catcher(int) {
    winch_pending = 1;
}

void push_redraw_key() {
    char ff = '\f';
    // The form feed goes into the terminal's own input as if typed. If the system refuses that, it
    // is put at the front of the key queue instead.
    if (ioctl(0, TIOCSTI, &ff) != 0) pushchar(ff);
}

void winch_process() {
    if (!winch_pending) return;
    // Cleared before the size is read, so a resize that arrives during the work raises the flag
    // again and is not lost.
    winch_pending = 0;
    int rows, cols;
    if (!window_size(rows, cols) || (rows == term_state().LINES && cols == term_state().COLS))
        return;
    term_state().LINES = rows;
    term_state().COLS = cols;
    set_initlines();
    if (term_state().COLS <= 0) term_state().COLS = 80;
    if (upper.s_resize_win) upper.s_resize_win();
    // Programs started from the reader learn the new size from these variables.
    export_env("LINES", std::to_string(term_state().LINES).c_str());
    export_env("COLUMNS", std::to_string(term_state().COLS).c_str());
    // The test for a mode of 0 is needed: strchr would find the terminator of the list and report
    // a match.
    if (reader_state().mode && strchr("aptsghv", reader_state().mode)) push_redraw_key();
}

void termlib_init() {}
void termlib_reset() {}

// ------------------------------------------------------------------ output

void pad(int n) {
    for (int i = 0; i < n; i++)
        putchar(term_state().PC);
    fflush(stdout);
}

void clear_screen() {
    tputs_str(term_state().CL);
}

void page_init() {
    // Starts the count that print_lines compares with LINES, and also lifts the -1 it leaves
    // behind after a quit.
    term_state().page_line = 1;
    if (switches().erase_screen)
        clear_screen();
    else
        putchar('\n');
}

void standout_text(const char* text) {
    tputs_str(term_state().SO);
    fputs(text, stdout);
    tputs_str(term_state().SE);
}

static void clear_prompt_line() {
    tputs_str(term_state().CR);
    tputs_str(term_state().CE);
    tputs_str(term_state().CR);
}

// Shows text page by page and returns 0 when all of it is out, -1 on an interrupt or q, or the key
// typed at the pause. After a stop page_line stays at -1, so further calls return at once until a
// new page is begun.
int print_lines(const char* text, int kind) {
    if (term_state().page_line < 0) return -1;
    const char* s = text;
    while (*s) {
        if (term_state().page_line >= term_state().LINES || int_count) {
            if (int_count) {
                term_state().page_line = -1;
                return -1;
            }
            // A space at the pause sets page_line back to 1 for a full page. A newline sets it to
            // LINES - 1, which lets one more row out before the next pause.
            int i = get_anything();
            if (i) {
                term_state().page_line = -1;
                return i;
            }
        }
        // Counts rows on the screen, not lines of text: a line longer than COLS passes here once
        // for each row it fills.
        term_state().page_line++;
        if (kind == 1) {
            if (switches().erase_screen) no_sofire();
            tputs_str(term_state().SO);
        } else if (kind == 2) {
            if (switches().erase_screen) no_ulfire();
            tputs_str(term_state().US);
        }
        int col = 0;
        while (*s && *s != '\n' && col < term_state().COLS) {
            unsigned char c = static_cast<unsigned char>(*s);
            if (c == '\t') {
                // Moves to the next multiple of eight: from column 3 it gives 8, from column 8 it
                // gives 16.
                int next = (col | 7) + 1;
                // on a screen narrower than one tab stop it still goes out, or
                // the line would never get shorter
                if (next > term_state().COLS && col > 0) break;
                putchar('\t');
                col = next;
            } else if (c >= ' ' && c != 127) {
                putchar(c);
                col++;
            } else {
                // A control character shows as two columns, ^A for byte 1, and moves to the next
                // row whole if only one column is left. With col at 0 it goes out anyway, so the
                // loop makes progress.
                if (col + 2 > term_state().COLS && col > 0) break;
                putchar('^');
                putchar(c == 127 ? '?' : c + 64);
                col += 2;
            }
            s++;
        }
        if (kind == 1)
            tputs_str(term_state().SE);
        else if (kind == 2)
            tputs_str(term_state().UE);
        // On a terminal with automatic margins a full row wraps by itself, and a newline as well
        // would leave an empty row.
        if (term_state().AM && col == term_state().COLS)
            fflush(stdout);
        else
            putchar('\n');
        // Takes the line's own end, also after an exactly full row, so that it does not show up as
        // an empty line of its own.
        if (*s == '\n') s++;
    }
    return 0;
}

void home_cursor() {
    if (!term_state().HO.empty())
        tputs_str(term_state().HO);
    else if (!term_state().CM.empty())
        tputs(tgoto(term_state().CM.c_str(), 0, 0), 1, putchr_c);
    else
        fputs("\n\n\n", stdout);
}

// Moves to column 0 of another line by the cheaper way, measured in bytes. With a 3-byte UP, going
// from 10 to 7 costs 9, so a 6-byte cursor motion wins. The 9999 stands for no direct motion being
// available.
void goto_line(int from, int to) {
    if (from == to) return;
    int cmcost = 9999;
    const char* motion = nullptr;
    if (!term_state().CM.empty() && !switches().muck_up_clear) {
        // tgoto returns its own static storage, so the motion has to be sent before tgoto is
        // called again.
        motion = tgoto(term_state().CM.c_str(), 0, to);
        cmcost = static_cast<int>(strlen(motion));
    }
    if (to < from) {
        if (!term_state().UP.empty()) {
            if (term_state().upcost * (from - to) <= cmcost) {
                for (; from > to; from--)
                    tputs_str(term_state().UP);
                tputs_str(term_state().CR);
            } else
                tputs(motion, 1, putchr_c);
            return;
        }
        if (motion) {
            tputs(motion, 1, putchr_c);
            return;
        }
        // With neither UP nor CM the only way up is through the home position: the cursor goes
        // there, counting restarts at 0, and the step below walks down.
        home_cursor();
        from = 0;
    }
    if (to > from) {
        if (cmcost >= to - from)
            for (; from < to; from++)
                putchar('\n');
        else
            tputs(motion, 1, putchr_c);
    }
}

void underprint(const char* text) {
    // In UC mode each printed column is followed by a step back and the underline. A control
    // character takes two columns, so its caret is underlined separately before the letter is
    // printed.
    auto one = [](char c, bool with_uc) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u == 127) {
            putchar('^');
            if (with_uc) {
                tputs_str(term_state().BC);
                tputs_str(term_state().UC);
            }
            putchar(u == 127 ? '?' : u + 64);
        } else
            putchar(u);
        if (with_uc) {
            tputs_str(term_state().BC);
            tputs_str(term_state().UC);
        }
    };
    if (!term_state().UC.empty()) {
        for (const char* s = text; *s; s++)
            one(*s, true);
        return;
    }
    tputs_str(term_state().US);
    for (const char* s = text; *s; s++)
        one(*s, false);
    tputs_str(term_state().UE);
}

// Ends standout on the row below and comes back up, so the attribute does not run on past the line
// about to be written. It needs UP for the way back and does nothing without it.
void no_sofire() {
    if (!term_state().UP.empty() && !term_state().SE.empty()) {
        putchar('\n');
        tputs_str(term_state().SE);
        tputs_str(term_state().UP);
        tputs_str(term_state().CR);
    }
}

void no_ulfire() {
    if (!term_state().UP.empty() && !term_state().US.empty()) {
        putchar('\n');
        tputs_str(term_state().UE);
        tputs_str(term_state().UP);
        tputs_str(term_state().CR);
    }
}

// Steps back, blanks the column and steps back again, which erases exactly one column; two-column
// characters need two calls.
void rubout() {
    tputs_str(term_state().BC);
    putchar(' ');
    tputs_str(term_state().BC);
}

// Shows control characters in caret form, byte 1 as ^A and 127 as ^?. The editing functions count
// on these being two columns wide when they erase.
static void echo_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < ' ') {
        putchar('^');
        putchar(u + 64);
    } else if (u == 127) {
        putchar('^');
        putchar('?');
    } else
        putchar(u);
}

// Prints up to the terminator, so the caller has to end the line at the editing position first.
void reprint(const CommandLine& line) {
    fputs("^R\n", stdout);
    for (const char* s = line.text; *s; s++)
        echo_char(*s);
    fflush(stdout);
}

// Shows the key of a line that is not finished yet and steps back over it, so that whatever prints
// next overwrites it.
void printcmd(const CommandLine& line) {
    if (!switches().verify || line.text[1] != '\177') return;
    unsigned char c = static_cast<unsigned char>(line.key());
    int width = 1;
    if (c < ' ' || c == 127) {
        echo_char(static_cast<char>(c));
        width = 2;
    } else
        putchar(c);
    for (int i = 0; i < width; i++)
        tputs_str(term_state().BC);
    fflush(stdout);
}

// ------------------------------------------------------------------- input

static bool queue_empty() {
    return term_state().nextin == term_state().nextout;
}

// Puts a character at the front of the queue, to be read before anything already waiting. The
// index moves backwards round the ring, from 0 to PUSHSIZE - 1. During a runback or a setup the
// character is dropped.
void pushchar(char c) {
    if (reader_state().use_runback || (upper.sv_in_setup && upper.sv_in_setup())) return;
    term_state().nextout = (term_state().nextout + PUSHSIZE - 1) % PUSHSIZE;
    // Meeting nextin would make a full ring look empty, so the step is taken back before the
    // overflow is reported.
    if (term_state().nextout == term_state().nextin) {
        term_state().nextout = (term_state().nextout + 1) % PUSHSIZE;
        fputs("\npushback buffer overflow\n", stdout);
        sig_catcher(0);
    }
    term_state().circlebuf[term_state().nextout] = c;
}

void pushstring(const char* text, int mask) {
    char tmpbuf[PUSHSIZE];
    interp(tmpbuf, sizeof tmpbuf, text);
    // The last character is pushed first, because each push goes in front: for ab first b, then a,
    // and a is read first. A mask of 0200 sets the top bit, which read_key takes as a sign not to
    // map the character again.
    for (int i = static_cast<int>(strlen(tmpbuf)) - 1; i >= 0; i--)
        pushchar(static_cast<char>(tmpbuf[i] ^ mask));
}

// Does not test for an empty queue; the caller must have done so.
static char take_queued() {
    char c = term_state().circlebuf[term_state().nextout];
    term_state().nextout = (term_state().nextout + 1) % PUSHSIZE;
    return c;
}

// Queued characters come one at a time whatever n is; only a read from the terminal can fill more
// of dest.
int read_tty(char* dest, int n) {
    if (!queue_empty()) {
        *dest = take_queued();
        return 1;
    }
    fflush(stdout);
    return static_cast<int>(read(0, dest, n));
}

// A marker at the front of the queue ends the stretch that is not echoed.
static void drop_leading_marker() {
    // This drops the marker in state 1 only. In state 2, set by finish_command, it has to stay in
    // the queue, because next_char turns it into the newline that ends the line.
    if (term_state().not_echoing == 1 && !queue_empty() &&
        term_state().circlebuf[term_state().nextout] == MARKER) {
        take_queued();
        term_state().not_echoing = 0;
    }
}

bool macro_pending() {
    // Without this step a marker left alone in the queue would count as waiting input.
    drop_leading_marker();
    return !queue_empty();
}

void hide_pending() {
    term_state().not_echoing = 1;
    // behind everything already queued, so that all of it is read unechoed
    int next = (term_state().nextin + 1) % PUSHSIZE;
    if (next == term_state().nextout) {
        fputs("\npushback buffer overflow\n", stdout);
        sig_catcher(0);
    }
    term_state().circlebuf[term_state().nextin] = MARKER;
    term_state().nextin = next;
}

// A failed query counts as nothing waiting, so callers do not go on to a read that could block.
static int available() {
    int n = 0;
    if (ioctl(0, FIONREAD, &n) != 0) return 0;
    return n;
}

bool input_pending() {
    return macro_pending() || available() > 0;
}

void eat_typeahead() {
    if (switches().typeahead) return;
    // Queued text is meant to answer coming prompts, so nothing is thrown away while some is left.
    if (macro_pending()) return;
    char junk[256];
    // The limit on rounds ends the loop even if input keeps arriving as fast as it is discarded.
    for (int rounds = 0; rounds < 1000; rounds++) {
        int n = available();
        if (n <= 0) break;
        if (read(0, junk, n < 256 ? n : 256) <= 0) break;
    }
}

// Collects the queue first and then the keyboard, the order in which the keys would have been
// read. Markers are left out, and one byte of dest is kept for the terminator.
void save_typeahead(char* dest, int n) {
    int i = 0;
    while (i < n - 1 && !queue_empty()) {
        char c = take_queued();
        if (c != MARKER) dest[i++] = c;
    }
    // The amount is taken once, and no more than that is read, so the loop does not wait for keys
    // still to be typed.
    int avail = available();
    while (i < n - 1 && avail > 0) {
        int r = static_cast<int>(read(0, dest + i, 1));
        if (r <= 0) break;
        i++;
        avail--;
    }
    if (n > 0) dest[i] = '\0';
}

void settle_down() {
    tputs_str(term_state().VB);
    fflush(stdout);
    // The queue must be emptied first, since eat_typeahead returns at once while anything is
    // pending. The typeahead switch is turned off for the same reason and put back afterwards.
    term_state().nextout = term_state().nextin;
    term_state().not_echoing = 0;
    bool t = switches().typeahead;
    switches().typeahead = false;
    eat_typeahead();
    switches().typeahead = t;
}

// The last character came from the terminal rather than from the queue,
// where a set top bit marks text that is not to be mapped again.

// 0: a 7-bit terminal, 1: an 8-bit character set, 2: UTF-8, after the
// locale of the environment (the first of LC_ALL, LC_CTYPE, LANG that is set).
static int terminal_charset() {
    // Worked out on the first call and kept; a later change of the environment has no effect. As
    // an example, en_US.UTF-8 gives 2.
    static int set = -1;
    if (set >= 0) return set;
    const char* loc = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((loc = getenv(name)) && *loc) break;
    if (!loc || !*loc || !strcmp(loc, "C") || !strcmp(loc, "POSIX"))
        set = 0;
    else if (strcasestr(loc, "utf-8") || strcasestr(loc, "utf8"))
        set = 2;
    else
        set = 1;
    return set;
}

// A byte after the first of a UTF-8 character: it takes no column of its own.
static bool utf8_tail(char c) {
    // Such bytes have 10 as their two top bits: in the pair C3 A9 only A9 is one, so the pair
    // counts as one column.
    return terminal_charset() == 2 && (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// One character from the queue or the keyboard; false on an interrupted read.
static bool next_char(char* c) {
    term_state().from_terminal = false;
    for (;;) {
        if (!queue_empty()) {
            // The marker's meaning depends on the state: in 2 a command line is being read and
            // gets a newline to end it, in 1 echoing simply resumes and reading goes on.
            if (term_state().circlebuf[term_state().nextout] == MARKER &&
                term_state().not_echoing) {
                take_queued();
                if (term_state().not_echoing == 2) {
                    term_state().not_echoing = 0;
                    *c = '\n';
                    return true;
                }
                term_state().not_echoing = 0;
                continue;
            }
            *c = take_queued();
            return true;
        }
        sig_poll();
        // Handling a signal may have pushed a key back, and that must be taken before blocking on
        // the terminal.
        if (!queue_empty()) continue;
        fflush(stdout);
        errno = 0;
        ssize_t r = read(0, c, 1);
        if (r == 1) {
            term_state().from_terminal = true;
            return true;
        }
        if (r < 0 && (errno == EINTR || errno == 0)) {
            // Only a counted interrupt breaks off the wait. errno is set once more because callers
            // recognise the interruption by it.
            if (int_count > 0) {
                errno = EINTR;
                return false;
            }
            sig_poll(); // a resize, or a stop and continue: read on
            continue;
        }
        if (r == 0) errno = EIO; // end of input: nothing more will come
        perror("ruv read error");
        sig_catcher(0);
        return false;
    }
}

namespace {

// One key into dest (false when none came): a command line's key goes
// through the key maps; any other answer is the key as typed.
bool read_key(char* dest, bool command_key) {
    if (reader_state().use_runback) {
        *dest = 'q';
        return true;
    }
    // Mapping starts in the top map, and prefix keys lead down into further maps; each finished or
    // rejected sequence goes back to the top.
    KEYMAP* curmap = key_map_state().topmap;
    int times = 0;
    for (;;) {
        // Each key starts with a clean interrupt count and errno, so a value left from earlier
        // work is not mistaken for an interruption of this read.
        int_count = 0;
        errno = 0;
        char c;
        if (!next_char(&c)) {
            if (errno == 0) errno = EINTR;
            return false;
        }
        term_state().lastchar = c;
        unsigned char u = static_cast<unsigned char>(c);
        // A character with the top bit set skips the maps. From the queue it is expanded macro
        // text and loses the bit here; a plain answer is not mapped either.
        if ((u & 0200) || !command_key) {
            // typed letters above 127 stay whole where the terminal's
            // character set has them (a 7-bit one may send parity there)
            bool keep = term_state().from_terminal && terminal_charset() > 0;
            *dest = keep ? c : static_cast<char>(u & 0177);
            break;
        }
        if (!key_map_state().topmap) {
            *dest = c;
            break;
        }
        int type = curmap->km_type[u & 0177]; // NOLINT(bugprone-signed-char-misuse): flags
        // The key's map entry can ask for further characters to be read and thrown away; g is how
        // many.
        for (int g = (type & KM_GMASK) >> KM_GSHIFT; g > 0; g--) {
            char junk;
            if (!next_char(&junk)) return false;
        }
        switch (type & KM_TMASK) {
        case KM_STRING:
            // Counts the strings expanded while waiting for one key. The 21st is not pushed: all
            // pending input is discarded and reading starts over in the top map.
            if (++times > 20) {
                fputs("\nmacro loop?\n", stdout);
                settle_down();
                curmap = key_map_state().topmap;
                times = 0;
                continue;
            }
            pushstring(curmap->km_ptr[u & 0177].km_str, 0200);
            curmap = key_map_state().topmap;
            continue;
        case KM_KEYMAP:
            curmap = curmap->km_ptr[u & 0177].km_km;
            continue;
        case KM_NOTHIN:
            // An unbound key means itself in the top map. Inside a longer sequence it is a
            // mistyped one, so everything pending is dropped and the sequence starts afresh.
            if (curmap == key_map_state().topmap) {
                *dest = c;
                break;
            }
            settle_down();
            curmap = key_map_state().topmap;
            continue;
        default: // reserved kind: read on in the same map
            continue;
        }
        // Reached only by the break for an unbound key in the top map; the other cases continue
        // the loop.
        break;
    }
    return true;
}

} // namespace

// The result is not passed on: after an interruption dest keeps its old content, and the caller
// has to look at errno.
void getcmd(char* dest) {
    read_key(dest, false);
}

void getcmd(CommandLine& line) {
    // the rest of the line is still to be typed
    if (read_key(line.text, true)) line.text[1] = '\177';
}

namespace {

// The command line being typed after its key.
struct LineEdit {
    CommandLine& line;   // the line
    char* s;             // the byte just read; the next one goes after it
    bool quoted = false; // the byte before was a backslash
    bool echo_it = true; // the byte just read is echoed
};

// the edit goes on at the byte before `s`, which is not echoed again
EditResult edit_again_at(LineEdit& e, char* s) {
    // The loop in finish_command steps forward before reading, so standing one byte back makes the
    // next key land at s. Echo is off because the byte at s - 1 is already on the screen.
    e.s = s - 1;
    e.echo_it = false;
    return ed_more;
}

// ESC h the help, ESC ESC the whole line's %-escapes expanded, ESC and a
// letter that %-escape put in
EditResult edit_escape(LineEdit& e) {
    char* s = e.s;
    char k;
    getcmd(&k);
    if (k == 'h') {
        *s = '\0';
        if (upper.help_subs) upper.help_subs();
        reprint(e.line);
        return edit_again_at(e, s);
    }
    if (k == '\033') {
        *s = '\0';
        char tmp[1026];
        // The expansion covers the whole line, its command key included, and is cut to buflimit
        // when it is copied back.
        interp(tmp, 1025, e.line.text);
        safecpy(e.line.text, tmp, term_state().buflimit);
        char* end = e.line.text + strlen(e.line.text);
        reprint(e.line);
        return edit_again_at(e, end);
    }
    // The expansion of the two-character sequence is written over the ESC itself and printed here,
    // as the loop will not echo it.
    char esc[3] = {'%', k, '\0'};
    int rest = term_state().buflimit - static_cast<int>(s - e.line.text) + 1;
    char tmp[1026];
    interp(tmp, rest > 1 ? rest : 1, esc);
    safecpy(s, tmp, rest);
    fputs(s, stdout);
    return edit_again_at(e, s + strlen(s));
}

// the erase character: the last letter goes; erasing the command key
// cancels the line
EditResult edit_erase(LineEdit& e) {
    // e.s holds the erase character, so the letter to remove is the one before it.
    char* s = e.s - 1;
    // a UTF-8 letter goes whole, in the one column it took
    while (s > e.line.text + 1 && utf8_tail(*s))
        s--;
    unsigned char c = static_cast<unsigned char>(*s);
    rubout();
    if (c < ' ' || c == 127) rubout();
    // Stepping back to the first byte means that the command key itself was erased.
    if (s == e.line.text) {
        fflush(stdout);
        return ed_cancel;
    }
    return edit_again_at(e, s);
}

// Goes back over the whole line, command key included, rubbing out two columns for a control
// character and none for the tail bytes of a UTF-8 letter.
EditResult edit_kill(LineEdit& e) {
    for (char* p = e.s; p > e.line.text;) {
        p--;
        unsigned char c = static_cast<unsigned char>(*p);
        if (utf8_tail(*p)) continue;
        rubout();
        if (c < ' ' || c == 127) rubout();
    }
    fflush(stdout);
    return ed_cancel;
}

// Ctrl-W: the last word and the blanks after it
EditResult edit_word(LineEdit& e) {
    char* s = e.s;
    if (s <= e.line.text + 1) {
        rubout(); // nothing but the command character: cancel
        fflush(stdout);
        return ed_cancel;
    }
    // Blanks go first and then the word: with "sab cd  " the two blanks and cd disappear and "sab
    // " stays. The command key is kept by both loops.
    while (s > e.line.text + 1 && s[-1] == ' ') {
        s--;
        rubout();
    }
    while (s > e.line.text + 1 && s[-1] != ' ') {
        s--;
        if (!utf8_tail(*s)) rubout();
    }
    return edit_again_at(e, s);
}

// Ctrl-R (and a form feed or an interrupt): the line again
EditResult edit_reprint(LineEdit& e) {
    *e.s = '\0';
    reprint(e.line);
    return edit_again_at(e, e.s);
}

// Ctrl-V: the next byte as it is
EditResult edit_literal(LineEdit& e) {
    // The caret is a placeholder with the cursor on it, which the echo of the next byte
    // overwrites. That byte replaces the Ctrl-V in the line and does not pass through edit_key, so
    // even a newline or an erase character stays as text.
    putchar('^');
    tputs_str(term_state().BC);
    fflush(stdout);
    getcmd(e.s);
    return ed_more;
}

struct EditKey {
    char key;
    EditResult (*run)(LineEdit& e);
};

const EditKey edit_keys[] = {
    {'\027', edit_word},
    {'\022', edit_reprint},
    {'\026', edit_literal},
    {'\\',
     [](LineEdit& e) {
         // The backslash itself stays in the line; the flag makes the loop accept the next byte
         // without giving it to edit_key.
         e.quoted = true;
         return ed_more;
     }},
    {'\n', [](LineEdit&) { return ed_done; }},
};

// The terminal's own erase and kill characters come before the fixed keys.
EditResult edit_key(LineEdit& e) {
    char c = *e.s;
    if (c == '\033') return edit_escape(e);
    if (c == term_state().ERASECH) return edit_erase(e);
    if (c == term_state().KILLCH) return edit_kill(e);
    for (const EditKey& k : edit_keys)
        if (k.key == c) return k.run(e);
    return ed_more;
}

} // namespace

// Reads the rest of a line whose first key getcmd has stored, and returns false if it was
// cancelled. The 0177 in the second byte marks a line still to be typed; without it the line
// counts as complete and is left alone.
bool finish_command(CommandLine& line, bool newline) {
    if (line.text[1] != '\177') return true;
    // State 2 makes the marker behind the hidden text act as the newline, so a macro that stops
    // short of one still ends the line.
    if (term_state().not_echoing) term_state().not_echoing = 2;
    LineEdit e{line, line.text};
    for (;;) {
        if (e.echo_it && !term_state().not_echoing) echo_char(*e.s);
        e.echo_it = true;
        e.s++;
        // At the limit the terminator goes to text[buflimit], so the text needs one byte more than
        // buflimit.
        if (e.s - line.text >= term_state().buflimit) break;
        fflush(stdout);
        getcmd(e.s);
        // errno is saved right after the read, before another call can change it.
        bool intr = errno == EINTR;
        // A byte after a backslash is taken as it is, except that a newline still ends the line.
        // An interruption falls through and reprints.
        if (e.quoted) {
            e.quoted = false;
            if (!intr && *e.s == '\n') break;
            if (!intr) continue;
        }
        if (intr || *e.s == '\f') *e.s = '\022'; // acts as Ctrl-R
        EditResult r = edit_key(e);
        if (r == ed_cancel) return false;
        if (r == ed_done) break;
    }
    *e.s = '\0';
    if (newline) putchar('\n');
    fflush(stdout);
    return true;
}

bool finish_dblchar(CommandLine& line) {
    int save_limit = term_state().buflimit;
    int save_echo = term_state().not_echoing;
    // With a limit of 2 the loop stops after the key and one more character, without waiting for a
    // newline. Limit and echo state are put back even if the line was cancelled.
    term_state().buflimit = 2;
    bool r = finish_command(line, false);
    term_state().buflimit = save_limit;
    term_state().not_echoing = save_echo;
    return r;
}

char in_char(CommandLine& line, const char* prompt, char newmode, const char* answers) {
    char* text = line.text;
    char oldmode = reader_state().mode;
    for (;;) {
        printf("%s [%s] ", prompt, answers);
        fflush(stdout);
        eat_typeahead();
        // The mode is set for the time of the read only; winch_process consults it to decide
        // whether a resize should push a redraw key.
        reader_state().mode = newmode;
        getcmd(line);
        if (errno == EINTR || *text == '\f') {
            putchar('\n');
            continue;
        }
        break;
    }
    setdef(line, answers);
    reader_state().mode = oldmode;
    return *text;
}

char* in_answer(CommandLine& line, const char* prompt, char newmode) {
    char* text = line.text;
    char oldmode = reader_state().mode;
    fputs(prompt, stdout);
    fflush(stdout);
    eat_typeahead();
    reader_state().mode = newmode;
    for (;;) {
        getcmd(line);
        if (errno == EINTR || *text == '\f') {
            putchar('\n');
            fputs(prompt, stdout);
            fflush(stdout);
            continue;
        }
        if (*text == ' ' || *text == '\n') break;
        // A cancelled line returns false and the loop waits for a new key, without printing the
        // prompt again. A space or a newline was already accepted above as a complete answer.
        if (finish_command(line, true)) break;
    }
    reader_state().mode = oldmode;
    return text;
}

void note_file_error() {
    term_state().file_errors++;
}

void pause_after_file_errors() {
    if (!term_state().file_errors) return;
    // Reset before the pause, so several errors lead to a single stop.
    term_state().file_errors = 0;
    fflush(stdout);
    get_anything();
}

// Returns 0 to go on, -1 for q or an interrupt, and otherwise the key typed, for the caller to act
// on. print_lines passes these values through.
int get_anything() {
    if (reader_state().use_runback) return 0;
    for (;;) {
        standout_text(switches().verbose ? "[Type space to continue] " : "[MORE] ");
        fflush(stdout);
        eat_typeahead();
        if (int_count) return -1;
        if (upper.cache_until_key) upper.cache_until_key();
        char c;
        getcmd(&c);
        if (errno == EINTR || c == '\f') {
            putchar('\n');
            continue;
        }
        if (c == 'h') {
            fputs(switches().verbose ? "\nType q to quit or space to continue.\n"
                                     : "\nq to quit, space to continue.\n",
                  stdout);
            continue;
        }
        if (c == ' ') {
            term_state().page_line = 1;
            if (switches().erase_screen)
                clear_screen();
            else
                clear_prompt_line();
            return 0;
        }
        clear_prompt_line();
        if (c == '\n') {
            term_state().page_line = term_state().LINES - 1;
            return 0;
        }
        // Going through unsigned char keeps a key above 127 from turning negative and being taken
        // for -1.
        return c == 'q' ? -1 : static_cast<unsigned char>(c);
    }
}

// Returns 0 for a space, a redraw or an interrupted read, -1 if an interrupt was already counted,
// and otherwise the key. The key also stays in the shared line, where finish_command can complete
// it.
int pause_getcmd() {
    standout_text(switches().verbose ? "[Type space or a command] " : "[CMD] ");
    fflush(stdout);
    eat_typeahead();
    if (int_count) return -1;
    if (upper.cache_until_key) upper.cache_until_key();
    CommandLine& line = command_line();
    char* text = line.text;
    getcmd(line);
    if (errno == EINTR || *text == '\f' || *text == ' ') return 0;
    clear_prompt_line();
    return static_cast<unsigned char>(*text);
}

char menu_get_char() {
    CommandLine& line = command_line();
    char* text = line.text;
    fputs("Enter your choice: ", stdout);
    fflush(stdout);
    eat_typeahead();
    getcmd(line);
    // The key is printed here because the terminal's echo is off.
    printf("%c\n", *text);
    return *text;
}

char* menu_get_text() {
    CommandLine& line = command_line();
    // The > takes the place of a command key and the 0177 marks the line as unfinished, so
    // finish_command echoes the > as a prompt and reads the text behind it. The result points into
    // the shared line and lasts until the next read into it; a cancelled line gives null.
    line.text[0] = '>';
    line.text[1] = '\177';
    if (!finish_command(line, true)) return nullptr;
    return line.text + 1;
}

void menu_pause_key() {
    eat_typeahead();
    get_anything();
    // Clears away keys typed along with the answer, so they do not reach the menu that follows.
    eat_typeahead();
}

} // namespace vonk
