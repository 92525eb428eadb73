// The scan engine's command loop: one key at a time, the commands every
// scan mode shares (paging, pointer movement, search, the xterm mouse,
// help), and everything else handed to the current mode.
#include "common.h"
#include "help.h"
#include "intrp.h"
#include "macro.h"
#include "ng.h"
#include "ngstuff.h"
#include "scan.h"
#include "scanart.h"
#include "scangroup.h"
#include "scanhelp.h"
#include "scanvirt.h"
#include "scfmenu.h"
#include "term.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vonk {

namespace {

// What each button does, set up on the first mouse report: 1 moves the pointer to the clicked
// entry, 2 moves it and then types button_txt, 3 turns the page by the half of the screen clicked.
int button_cmd[3];
std::string button_txt[3];
bool s_m_initialized = false;
// Keys a click has asked for; s_do_button fills it and s_mouse_button pushes it as input once the
// click is over, then clears it.
std::string mouse_push;

// Guards each use of s_cur.type as an index into s_mode_ops.
bool have_mode() {
    return scan_state().s_cur.type >= S_ART && scan_state().s_cur.type <= S_VIRT;
}

// The index must lie in 0..bot_ent; callers check bot_ent first, since an empty page has it below
// 0.
int page_ent(int i) {
    return scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum;
}

// Gives 0 on an empty page, which the searches take as "start from the end of the list".
int pointed() {
    return scan_state().s_cur.bot_ent < 0 ? 0 : page_ent(scan_state().s_cur.ptr_page_line);
}

// SCANVI wins when set to anything but -1; otherwise bit 0x40 of SAMODE decides. The answer is
// stored as 2 for on and 1 for off, so that 0 can mean undecided: SCANVI=0 gives 1 even if SAMODE
// has the bit.
void decide_vi() {
    long vi = atol(getval("SCANVI", "-1"));
    if (vi == -1) vi = (atol(getval("SAMODE", "0")) & 0x40) ? 1 : 0;
    scan_state().s_mode_vi = (vi & 1) ? 2 : 1;
}

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// hold.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

void wait_key() {
    get_anything();
    eat_typeahead();
}

// the page index showing the entry, -1 when it is not on the page
int on_page(int ent) {
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        if (page_ent(i) == ent) return i;
    return -1;
}

// Within the page only the line number changes. At the last line the page turns if an eligible
// entry follows; otherwise it beeps and asks for a refill, which s_cmdloop does before the next
// key.
void pointer_down() {
    s_rub_ptr();
    if (scan_state().s_cur.ptr_page_line < scan_state().s_cur.bot_ent) {
        scan_state().s_cur.ptr_page_line++;
        return;
    }
    if (scan_state().s_cur.bot_ent >= 0 && s_next_elig(page_ent(scan_state().s_cur.bot_ent))) {
        s_go_next_page();
        return;
    }
    s_beep();
    scan_state().s_cur.refill = true;
}

void pointer_up() {
    s_rub_ptr();
    if (scan_state().s_cur.ptr_page_line > 0) {
        scan_state().s_cur.ptr_page_line--;
        return;
    }
    if (scan_state().s_cur.bot_ent >= 0 && s_prev_elig(page_ent(0))) {
        s_go_prev_page();
        // Continues the upward move: without this the pointer would not be put on the last entry
        // of the earlier page, the one nearest to where it came from.
        s_go_bot_page();
        return;
    }
    scan_state().s_cur.refill = true;
    s_beep();
}

void help_scan() {
    s_clear_bottom();
    // Help asked for from within the help scan does not start a second one. Otherwise the context
    // number is kept in a local, because sh_main runs a scan of its own before control comes back.
    if (scan_state().s_cur.type != S_HELP) {
        s_save_context();
        int back = scan_state().s_cur_context;
        sh_main();
        s_change_context(back);
    }
    wait_key();
}

void mode_help() {
    s_clear_bottom();
    auto help = have_mode() ? scan_state().s_mode_ops[scan_state().s_cur.type].help : nullptr;
    if (help)
        help();
    else {
        fputs("No help available for this mode (yet).\n", stdout);
        fputs("Press any key to continue.\n", stdout);
    }
    wait_key();
}

// Reads the three bytes that follow the mouse key code: button, column, row. On a failed read r
// may be only partly filled, so the caller must not use it.
bool read_report(unsigned char r[3]) {
    for (int i = 0; i < 3; i++) {
        char c;
        if (read_tty(&c, 1) != 1) return false;
        r[i] = static_cast<unsigned char>(c);
    }
    return true;
}

} // namespace

void s_beep() {
    putchar(7);
    fflush(stdout);
}

void s_go_bot() {
    scan_state().s_cur.ref_bot = true;
    s_goxy(0, scan_state().scr_height - scan_state().s_cur.bot_lines);
    tputs_str(term_state().CE);
    fflush(stdout);
}

// The command key stays in text[0] and the typed text follows from text[1]. False means the line
// was not finished, and the caller should drop the command.
bool s_finish_cmd(CommandLine& line, const char* prompt) {
    s_go_bot();
    if (prompt && *prompt) fputs(prompt, stdout);
    line.text[1] = '\177';
    return finish_command(line, false);
}

// An empty search text matches every entry. Lines count from 1 and are tested one by one, so a
// match cannot span two of them, and only the first 1024 bytes of each are looked at. search_text
// must already be lower case, as s_search stores it.
bool s_match_description(int ent) {
    if (scan_state().search_text.empty()) return true;
    int lines = s_ent_lines(ent);
    for (int l = 1; l <= lines; l++) {
        std::string d = s_get_desc(ent, l, false);
        if (d.size() > 1024) d.resize(1024);
        if (lower(d).find(scan_state().search_text) != std::string::npos) return true;
    }
    return false;
}

// With e nonzero the search starts after e, so e itself is not the first candidate. With 0 it
// starts at the first entry and includes it, stepping on if that one is not eligible. Returns 0
// when nothing matches.
int s_forward_search(int e) {
    int at = e ? s_next_elig(e) : s_first();
    if (at && !e && !s_eligible(at)) at = s_next_elig(at);
    for (; at; at = s_next_elig(at))
        if (s_match_description(at)) return at;
    return 0;
}

int s_backward_search(int e) {
    int at = e ? s_prev_elig(e) : s_last();
    if (at && !e && !s_eligible(at)) at = s_prev_elig(at);
    for (; at; at = s_prev_elig(at))
        if (s_match_description(at)) return at;
    return 0;
}

void s_search(CommandLine& line) {
    // Taken before finish_command works on the same buffer.
    char how = line.key();
    s_rub_ptr();
    s_go_bot();
    line.text[1] = '\177';
    if (!finish_command(line, false)) {
        scan_state().s_cur.ref_all = true;
        return;
    }
    const char* text = line.text + 1;
    while (*text == ' ')
        text++;
    // Only leading spaces are dropped. Blank input keeps the previous text, so a bare search key
    // repeats the last search.
    if (*text) scan_state().search_text = lower(text);
    if (scan_state().search_text.empty()) {
        s_beep();
        fputs("\nNo previous search string.\n", stdout);
        wait_key();
        scan_state().s_cur.ref_all = true;
        return;
    }
    s_go_bot();
    printf("Searching for %s", scan_state().search_text.c_str());
    fflush(stdout);
    int from = pointed();
    int found = how == '?' ? s_backward_search(from) : s_forward_search(from);
    const char* none = how == '/'   ? "No matches forward from current point."
                       : how == '?' ? "No matches backward from current point."
                                    : "No matches.";
    // 'g' wraps round to the start. With the pointer on entry 7 and matches at 3 and 7, the
    // forward search fails and this one finds 3; if only 7 matches, it comes back to 7 and is
    // reported as no other match.
    if (!found && how == 'g') {
        found = s_forward_search(0);
        if (found && found == from) {
            found = 0;
            none = "No other entry matches.";
        }
    }
    if (!found) {
        s_beep();
        printf("\n%s\n", none);
        wait_key();
    } else if (int i = on_page(found); i >= 0) {
        // The entry is already on display, so the page stays and just the pointer moves.
        scan_state().s_cur.ptr_page_line = static_cast<short>(i);
    } else if (how == '?') {
        s_fillpage_backward(found);
        s_go_bot_page();
        scan_state().s_cur.refill = true;
    } else {
        s_fillpage_forward(found);
        s_go_top_page();
    }
    scan_state().s_cur.ref_all = true;
}

void s_do_button(int button, int column, int row) {
    (void)column;
    if (button < 0 || button > 2) return;
    int action = button_cmd[button];
    if (action == 3) {
        // With a height of 24, row 11 gives '<' and row 12 gives '>'. The pointer is left alone.
        mouse_push = row < scan_state().scr_height / 2 ? "<" : ">";
        return;
    }
    s_rub_ptr();
    if (scan_state().s_cur.bot_ent >= 0) {
        int line = row - scan_state().s_cur.top_lines;
        if (line < 0)
            scan_state().s_cur.ptr_page_line = 0;
        else {
            // Starts from the last entry, so a click below all entries selects that one. With
            // top_lines 2, an entry at start_line 4 with 2 lines answers to rows 6 and 7.
            s_go_bot_page();
            for (int i = 0; i <= scan_state().s_cur.bot_ent; i++) {
                const page_ent_rec& p = scan_state().s_cur.page_ents[static_cast<size_t>(i)];
                if (line >= p.start_line && line < p.start_line + p.lines) {
                    scan_state().s_cur.ptr_page_line = static_cast<short>(i);
                    break;
                }
            }
        }
    }
    // Expanded at each click, after the pointer has moved, so the conditional in the text is
    // judged afresh.
    if (action == 2 && !button_txt[button].empty()) mouse_push = filexp(button_txt[button].c_str());
}

void s_mouse_button() {
    if (!s_m_initialized) {
        s_m_initialized = true;
        button_cmd[0] = 2;
        button_cmd[1] = 1;
        button_cmd[2] = 3;
        button_txt[0] = "%(%m=[sv]?m:\n)";
    }
    unsigned char r[3];
    if (!read_report(r)) return;
    // The low two bits are 0 to 2 for a button and 3 for a release. Xterm sends positions from 1
    // with 32 added, so taking off 33 gives a count from 0: byte 43 is row 10.
    if ((r[0] & 3) != 3) {
        s_do_button(r[0] & 3, r[1] - 33, r[2] - 33);
        // the release report comes as the same key code again
        // (read into the command buffer: only there do the key maps apply)
        for (;;) {
            *command_line().text = 0;
            // Other keys read while waiting for the release are dropped. The buffer is emptied
            // first so that an interrupted read with nothing typed can be told apart and ends the
            // wait.
            getcmd(command_line());
            if (errno == EINTR && !*command_line().text) break;
            if (*command_line().text == 3) {
                read_report(r);
                break;
            }
        }
    }
    // Pushed only now, because the wait above reads keys too and could have swallowed them.
    if (!mouse_push.empty()) pushstring(mouse_push.c_str(), 0);
    mouse_push.clear();
}

namespace {

int sc_mouse(CommandLine&, char) {
    s_mouse_button();
    return scan_stay;
}

int sc_mail(CommandLine&, char) {
    setmail(true);
    scan_state().s_cur.ref_bot = true;
    return scan_stay;
}

int sc_redraw(CommandLine&, char) {
    scan_state().s_cur.ref_all = true;
    return scan_stay;
}

// '!' a shell, '&' the switches; the screen waits for a key after either
int sc_escape(CommandLine& line, char key) {
    s_clear_bottom();
    // Mouse reports stay off until the shell is done and the key wait is over, so clicks do not
    // reach the shell as stray input.
    if (key == '!') xmouse_off();
    if ((key == '!' ? escapade(line) : switcheroo(line)) == 0) get_anything();
    if (key == '!') xmouse_on();
    eat_typeahead();
    return scan_stay;
}

int sc_bottom(CommandLine&, char) {
    s_rub_ptr();
    return s_go_bot_ents() ? scan_stay : scan_ended;
}

int sc_top(CommandLine&, char) {
    s_rub_ptr();
    return s_go_top_ents() ? scan_stay : scan_ended;
}

int sc_search(CommandLine& line, char) {
    s_search(line);
    return scan_stay;
}

// '<' and '>': the page before or after, when it has an eligible entry
int sc_turn_page(CommandLine&, char key) {
    s_rub_ptr();
    bool prev = key == '<';
    // An empty page gives 0, which ends in the beep.
    int edge = scan_state().s_cur.bot_ent < 0 ? 0 : page_ent(prev ? 0 : scan_state().s_cur.bot_ent);
    if (edge && (prev ? s_prev_elig(edge) : s_next_elig(edge))) {
        if (prev)
            s_go_prev_page();
        else
            s_go_next_page();
    } else
        s_beep();
    return scan_stay;
}

int sc_help_scan(CommandLine&, char) {
    help_scan();
    return scan_stay;
}

int sc_mode_help(CommandLine&, char) {
    mode_help();
    return scan_stay;
}

// j and k move the pointer only with vi keys on; else the mode has them
int sc_vi_move(CommandLine&, char key) {
    // scan_pass makes s_cmdloop offer the key to the mode's own docmd.
    if (scan_state().s_mode_vi != 2) return scan_pass;
    if (key == 'j')
        pointer_down();
    else
        pointer_up();
    return scan_stay;
}

int sc_down(CommandLine&, char) {
    pointer_down();
    return scan_stay;
}

int sc_up(CommandLine&, char) {
    pointer_up();
    return scan_stay;
}

int sc_page_bottom(CommandLine&, char) {
    s_rub_ptr();
    s_go_bot_page();
    return scan_stay;
}

int sc_page_top(CommandLine&, char) {
    s_rub_ptr();
    s_go_top_page();
    return scan_stay;
}

// Each character of keys is a command by itself; run is told which one was typed, so one handler
// can serve several.
struct ScanCommand {
    const char* keys;
    int (*run)(CommandLine& line, char key);
};

// Searched in order, first match wins. These keys are taken before the mode sees them, so a new
// one here hides the mode's own use of it unless its handler returns scan_pass.
const ScanCommand scan_commands[] = {
    {"\003", sc_mouse},  {"\006", sc_mail},     {"\014\022", sc_redraw}, {"!&", sc_escape},
    {"$B", sc_bottom},   {"T^", sc_top},        {"/?g", sc_search},      {"<>", sc_turn_page},
    {"H", sc_help_scan}, {"h", sc_mode_help},   {"jk", sc_vi_move},      {"]n", sc_down},
    {"[p", sc_up},       {"b", sc_page_bottom}, {"t", sc_page_top},
};

} // namespace

int s_docmd(CommandLine& line) {
    char c = line.key();
    // strchr also finds the terminating zero, so without this test a zero key would run the first
    // row, the mouse handler.
    if (c)
        for (const ScanCommand& k : scan_commands)
            if (strchr(k.keys, c)) return k.run(line, c);
    return scan_pass;
}

// Runs until a command gives a nonzero result, which is returned, or no page can be filled, which
// returns -1. Every way out turns the mouse off first.
int s_cmdloop() {
    CommandLine& line = command_line();
    scan_state().s_cur.ref_all = true;
    eat_typeahead();
    for (;;) {
        if (!scan_state().s_mode_vi) decide_vi();
        if (scan_state().scr_height != term_state().LINES ||
            scan_state().scr_width != term_state().COLS)
            s_resize_win();
        // Must come before s_refresh, which needs a filled page to draw.
        if (scan_state().s_cur.refill && s_fillpage() <= 0) {
            xmouse_off();
            return -1;
        }
        xmouse_on();
        s_refresh();
        s_place_ptr();
        // The mode's lookahead runs when the screen is already drawn, just before waiting for a
        // key.
        if (have_mode())
            if (auto look = scan_state().s_mode_ops[scan_state().s_cur.type].lookahead) look();
        getcmd(line);
        // A signal broke the read: no command is run, and going round again also picks up a
        // changed screen size.
        if (errno == EINTR) {
            scan_state().s_cur.ref_all = true;
            continue;
        }
        int r = s_docmd(line);
        if (r == scan_pass) {
            auto cmd =
                have_mode() ? scan_state().s_mode_ops[scan_state().s_cur.type].docmd : nullptr;
            // Without a mode command the key is ignored and the loop goes on.
            r = cmd ? cmd(line) : 0;
        }
        if (r) {
            xmouse_off();
            return r;
        }
        if (scan_state().s_cur.refill) {
            int f = s_fillpage();
            if (f <= 0) {
                xmouse_off();
                return -1;
            }
        }
    }
}

void scan_install() {
    upper.s_resize_win = s_resize_win;
    sh_install();
    sa_install();
    sg_install();
    sv_install();
}

} // namespace vonk
