// Terminal output and input through termcap and the POSIX terminal modes:
// capabilities, raw mode, window size, paged output, the pushback queue,
// one-key commands through the key maps and the command-line editor.
#pragma once

#include <string>
#include <termios.h>

namespace vonk {

// terminal description (filled by term_set; a missing capability is "")
extern char PC;
extern std::string BC, UP, CL, CE, TI, TE, KS, KE, HO, IL, CM, CD, SO, SE, US, UE, UC, VB, CR;
extern int upcost, SG, UG, LINES, COLS;
extern bool AM, XN, can_home;

extern int _tty_ch;
extern struct termios _oldtty, _tty;
extern bool bizarre;
extern speed_t outspeed;
extern int just_a_sec;
extern char ERASECH, KILLCH;
extern int page_line, initlines;
extern bool initlines_specified;
extern int buflimit;
extern char buf[1025];
extern int not_echoing;
extern char lastchar;

void term_init();
void term_set(char* scratch);
void line_col_calcs();
void termlib_init();
void termlib_reset();
void crmode();
void noecho_cbreak(); // no-echo cbreak mode with one-character reads
void resetty();       // the modes found at start-up
void savetty();       // read the modes again (after a continue)

// output
int putchr(int c);
void tputs_str(const std::string& s);
void pad(int n);
void page_init();
int print_lines(const char* text, int kind);
void goto_line(int from, int to);
void home_cursor();
void clear_screen();
void underprint(const char* text);
void no_sofire();
void no_ulfire();
void rubout();
void reprint();
void printcmd();
void standout_text(const char* text);

// input
void getcmd(char* dest);
void pushchar(char c);
void pushstring(const char* text, int mask);
int read_tty(char* dest, int n);
bool macro_pending();
void hide_pending();
// a macro or typed-ahead key waits
bool input_pending();
void eat_typeahead();
void save_typeahead(char* dest, int n);
void settle_down();
// What a key typed on a command line does to the line.
enum EditResult : int {
    ed_more,   // the line goes on: the next key
    ed_done,   // the line is complete (return, or full)
    ed_cancel, // the line is gone (erased back past its command key, or killed)
};
// Reads the rest of the command line that began with the key in buf (when
// buf[1] is '\177'), each editing key run by its handler: false when the
// line was cancelled.
bool finish_command(bool newline);
bool finish_dblchar();
char in_char(const char* prompt, char newmode, const char* answers);
char* in_answer(const char* prompt, char newmode);
int get_anything();
// An error found while a score or topic file was read: what comes next
// would draw over it at once, so the reader pauses after the file
// (pause_after_file_errors) when there was one.
void note_file_error();
void pause_after_file_errors();
int pause_getcmd();
char menu_get_char();
char* menu_get_text();
void menu_pause_key();

// window size changes: the catcher only records them, the key reader acts
extern "C" void winch_catcher(int sig);
void winch_process();
// Pushes a redraw key into the terminal input; kernels that refuse TIOCSTI
// get the same key delivered from the reader's own queue.
void push_redraw_key();

} // namespace vonk
