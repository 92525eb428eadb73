// Terminal output and input through termcap and the POSIX terminal modes:
// capabilities, raw mode, window size, paged output, the pushback queue,
// one-key commands through the key maps and the command-line editor.
#pragma once

#include <string>
#include <termios.h>

namespace vonk {

// The terminal: its description (filled by term_set; a missing capability
// is ""), its modes, the paged output's place and the pushback queue.  A
// fresh one is a terminal not yet set up, 24 lines of nothing known.
struct TermState {
    char PC = 0;                      // the pad character
    std::string BC;                   // backspace when it is not ^H
    std::string UP;                   // cursor up
    std::string CL;                   // clear the screen
    std::string CE;                   // clear to the end of the line
    std::string TI;                   // start cursor addressing
    std::string TE;                   // end cursor addressing
    std::string KS;                   // keypad on
    std::string KE;                   // keypad off
    std::string HO;                   // cursor home
    std::string IL;                   // insert a line
    std::string CM;                   // cursor motion
    std::string CD;                   // clear to the end of the screen
    std::string SO;                   // standout on
    std::string SE;                   // standout off
    std::string US;                   // underline on
    std::string UE;                   // underline off
    std::string UC;                   // underline one character
    std::string VB;                   // the visible bell
    std::string CR;                   // carriage return
    int upcost = 0;                   // what moving up a line costs, in characters
    int SG = 0;                       // the blanks standout leaves on the screen
    int UG = 0;                       // the blanks underline leaves on the screen
    int LINES = 0;                    // the screen's height
    int COLS = 0;                     // the screen's width
    bool AM = false;                  // the cursor wraps at the right margin
    bool XN = false;                  // the wrap waits for the next character
    bool can_home = false;            // the cursor can go home (HO or CM)
    int _tty_ch = 2;                  // the terminal's descriptor
    struct termios _oldtty;           // the modes found at start-up
    struct termios _tty;              // the modes in use
    bool have_tty = false;            // _tty_ch is a terminal whose modes were read
    bool bizarre = false;             // the modes were changed and must be put back
    speed_t outspeed = B9600;         // the output speed
    int just_a_sec = 960;             // characters the terminal shows in about a second
    char ERASECH = '\177';            // the erase character
    char KILLCH = '\025';             // the kill character
    int page_line = 1;                // the line of the page the output has reached
    int initlines = 0;                // the lines of an article's first page (0: the screen's)
    bool initlines_specified = false; // initlines was given by the user
    int buflimit = 1024;              // the longest command line
    int not_echoing = 0;              // keys are not echoed (a password, a hidden answer)
    char lastchar = 0;                // the key that ended the last command line
    char circlebuf[256] = {};         // the pushback queue (keys and macro expansions)
    int nextin = 0;                   // where the next pushed key goes in circlebuf
    int nextout = 0;                  // where the next key read comes from in circlebuf
    bool from_terminal = false;       // the key being read came from the terminal
    int file_errors = 0;              // errors found while score or topic files were read
};
TermState& term_state();

// The command line being typed: the key that began it first, then what
// follows.  The command functions read their key from it and may write a
// key back for their caller to act on.
struct CommandLine {
    char text[1025] = {};                // the key, the rest of the line, a NUL
    char key() const { return text[0]; } // the key that began the line
};
// The reader's one command line: the command loops hand it to the
// commands they run; the prompts and helpers below them reach it here.
CommandLine& command_line();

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
// the line again after "^R"
void reprint(const CommandLine& line);
// the line's key shown and backed over, when the user asked to see it
void printcmd(const CommandLine& line);
void standout_text(const char* text);

// input
// one key as typed (an answer, a literal byte)
void getcmd(char* dest);
// a command line's key, through the key maps; the rest is still to be typed
void getcmd(CommandLine& line);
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
// Reads the rest of the command line that began with the key in `line`
// (when its second byte is '\177'), each editing key run by its handler:
// false when the line was cancelled.
bool finish_command(CommandLine& line, bool newline);
// the same for a command of two keys
bool finish_dblchar(CommandLine& line);
// A one-key answer read into `line` (space or return for the first of
// answers), and a whole line's answer.
char in_char(CommandLine& line, const char* prompt, char newmode, const char* answers);
char* in_answer(CommandLine& line, const char* prompt, char newmode);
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
