// Drawing the scan screen: the top area, the entry lines with their status,
// pointer and description columns, the bottom area, all by refresh marks so
// that a command repaints only what it changed.
#include "cmpr.h"
#include "ng.h"
#include "scan.h"
#include "term.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <termcap.h>

namespace vonk {

namespace {

// Paints the current context's page: a top area, rows with status, pointer and description
// columns, and a bottom area, their text coming from the mode's hooks. Commands leave marks and
// s_refresh() paints and clears them: ref_all, ref_top and ref_bot are flags, while ref_status and
// ref_desc hold the first page index to redraw, or -1 for none. Rows come from the geometry and
// from the start_line values of the page fill, so the page must be filled before it is drawn.
int putc_out(int c) {
    return putchar(c);
}

bool have_mode() {
    return scan_state().s_cur.type >= S_ART && scan_state().s_cur.type <= S_VIRT;
}

const page_ent_rec& page(int i) {
    return scan_state().s_cur.page_ents[static_cast<size_t>(i)];
}

int row_of(int i, int line) {
    return scan_state().s_cur.top_lines + page(i).start_line + line;
}

void clear_eol() {
    tputs_str(term_state().CE);
}

} // namespace

// Hooks count an entry's lines from 1, while row_of() counts from 0. A type outside S_ART to
// S_VIRT, or an unset hook, gives an empty string.
std::string s_get_statchars(int ent, int line) {
    auto f = have_mode() ? scan_state().s_mode_ops[scan_state().s_cur.type].get_statchars : nullptr;
    return f ? f(ent, line) : std::string();
}

std::string s_get_desc(int ent, int line, bool for_screen) {
    auto f = have_mode() ? scan_state().s_mode_ops[scan_state().s_cur.type].get_desc : nullptr;
    return f ? f(ent, line, for_screen) : std::string();
}

// True means failure: fewer than 3 rows or 2 columns.
bool s_initscreen() {
    scan_state().scr_height = term_state().LINES;
    scan_state().scr_width = term_state().COLS;
    return scan_state().scr_height < 3 || scan_state().scr_width < 2;
}

void s_set_geometry(int status_cols) {
    scan_state().s_cur.top_lines = 1;
    scan_state().s_cur.bot_lines = 1;
    scan_state().s_cur.status_cols = static_cast<short>(status_cols);
    scan_state().s_cur.cursor_cols = 2;
    // At 80 columns with 5 for the status this gives 72; with the 2 pointer columns that makes 79,
    // so the last screen column stays free.
    int desc = scan_state().scr_width - status_cols - 3;
    scan_state().s_cur.desc_cols = static_cast<short>(desc < 1 ? 1 : desc);
}

void s_resize_win() {
    if (scan_state().s_cur_context < 0 || !have_mode()) return;
    if (scan_state().scr_height == term_state().LINES &&
        scan_state().scr_width == term_state().COLS)
        return;
    scan_state().scr_height = term_state().LINES;
    scan_state().scr_width = term_state().COLS;
    // The status width belongs to the mode and is carried over; the description width follows from
    // the new screen width.
    s_set_geometry(scan_state().s_cur.status_cols);
    // the page is laid out again from its top entry at the new size
    scan_state().s_cur.bot_ent = -1;
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
}

void s_goxy(int column, int row) {
    if (term_state().CM.empty()) return;
    tputs(tgoto(term_state().CM.c_str(), column, row), 1, putc_out);
}

void s_refresh_status(int i) {
    const page_ent_rec& p = page(i);
    // No clear to end of line here, as that would wipe the description to the right of the status.
    for (int l = 0; l < p.lines; l++) {
        s_goxy(0, row_of(i, l));
        fputs(s_get_statchars(p.entnum, l + 1).c_str(), stdout);
    }
}

void s_refresh_description(int i) {
    const page_ent_rec& p = page(i);
    for (int l = 0; l < p.lines; l++) {
        s_goxy(scan_state().s_cur.status_cols + scan_state().s_cur.cursor_cols, row_of(i, l));
        fputs(s_get_desc(p.entnum, l + 1, true).c_str(), stdout);
        clear_eol();
    }
}

// Without move_first the cursor must already be at the start of the entry's row; the newline after
// each line leaves it there for the next entry. The two blanks fill the pointer column.
void s_ref_entry(int i, bool move_first) {
    const page_ent_rec& p = page(i);
    if (move_first) s_goxy(0, row_of(i, 0));
    for (int l = 0; l < p.lines; l++) {
        printf("%s%s%s", s_get_statchars(p.entnum, l + 1).c_str(), "  ",
               s_get_desc(p.entnum, l + 1, true).c_str());
        clear_eol();
        putchar('\n');
    }
}

void s_ref_status_onpage(int ent) {
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        if (page(i).entnum == ent) {
            s_refresh_status(i);
            return;
        }
}

std::string s_mail_and_place() {
    setmail(false);
    return mail_notice() + s_place_word();
}

void s_put_cut(const std::string& text) {
    // One column is left free, so 80 columns give room for 79. On the cut below, up to three steps
    // back drop the continuation bytes of a split character together with its lead byte.
    size_t room = scan_state().scr_width > 1 ? static_cast<size_t>(scan_state().scr_width - 1) : 0;
    // on a UTF-8 terminal by the columns the characters take
    size_t cut =
        utf8_display() ? fit_width(text, static_cast<int>(room)) : std::min(text.size(), room);
    // never half a UTF-8 character
    for (int k = 0; k < 3 && cut < text.size() && cut > 0 &&
                    (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80;
         k++)
        cut--;
    fwrite(text.data(), 1, cut, stdout);
}

void s_refresh() {
    if (!have_mode()) return;
    if (scan_state().s_cur.ref_all) {
        clear_screen();
        scan_state().s_cur.ref_status = scan_state().s_cur.ref_desc = 0;
    }
    if ((scan_state().s_cur.ref_all || scan_state().s_cur.ref_top) &&
        scan_state().s_cur.top_lines > 0) {
        home_cursor();
        if (auto top = scan_state().s_mode_ops[scan_state().s_cur.type].refresh_top) top();
        scan_state().s_cur.ref_top = false;
    }
    short st = scan_state().s_cur.ref_status, de = scan_state().s_cur.ref_desc;
    if (scan_state().s_cur.ref_all || (st >= 0 && de >= 0)) {
        // Rows between the two marks need one column only, rows from the higher mark on need both.
        // With ref_status 5 and ref_desc 2, entries 2 to 4 get a new description and the rest are
        // written whole.
        int low = st < de ? st : de, high = st < de ? de : st;
        for (int i = low; i < high && i <= scan_state().s_cur.bot_ent; i++)
            if (st < de)
                s_refresh_description(i);
            else
                s_refresh_status(i);
        if (high <= scan_state().s_cur.bot_ent) s_goxy(0, row_of(high, 0));
        for (int i = high; i <= scan_state().s_cur.bot_ent; i++)
            s_ref_entry(i, false);
        // When no whole entry was written, the cursor has to be set just below the list, or the
        // clearing that follows would start in the wrong place.
        if (scan_state().s_cur.bot_ent < 0 || high > scan_state().s_cur.bot_ent)
            s_goxy(0, scan_state().s_cur.top_lines +
                          (scan_state().s_cur.bot_ent < 0
                               ? 0
                               : page(scan_state().s_cur.bot_ent).start_line +
                                     page(scan_state().s_cur.bot_ent).lines));
        tputs_str(term_state().CD);
        // Clearing to the end of the screen has taken the bottom area with it.
        scan_state().s_cur.ref_bot = true;
    } else if (st >= 0) {
        for (int i = st; i <= scan_state().s_cur.bot_ent; i++)
            s_refresh_status(i);
    } else if (de >= 0) {
        for (int i = de; i <= scan_state().s_cur.bot_ent; i++)
            s_refresh_description(i);
    }
    scan_state().s_cur.ref_status = scan_state().s_cur.ref_desc = -1;
    if ((scan_state().s_cur.ref_all || scan_state().s_cur.ref_bot) &&
        scan_state().s_cur.bot_lines > 0) {
        s_goxy(0, scan_state().scr_height - scan_state().s_cur.bot_lines);
        if (auto bot = scan_state().s_mode_ops[scan_state().s_cur.type].refresh_bot) bot();
        scan_state().s_cur.ref_bot = false;
    }
    scan_state().s_cur.ref_all = false;
    fflush(stdout);
}

void s_place_ptr() {
    if (scan_state().s_cur.bot_ent < 0) return;
    s_goxy(scan_state().s_cur.status_cols, row_of(scan_state().s_cur.ptr_page_line, 0));
    putchar('>');
    fflush(stdout);
}

// Must run before ptr_page_line changes, since the column is blanked at the pointer's present row.
void s_rub_ptr() {
    if (scan_state().s_cur.bot_ent < 0) return;
    s_goxy(scan_state().s_cur.status_cols, row_of(scan_state().s_cur.ptr_page_line, 0));
    putchar(' ');
    fflush(stdout);
}

void s_clear_bottom() {
    s_go_bot();
    scan_state().s_cur.ref_all = true;
}

// Gives exactly width bytes, so that the text after it lines up. "NO NAME" at width 16 gets nine
// blanks; the cut before the padding keeps that count from going below zero.
std::string s_compress_from(const char* text, int width) {
    std::string t = text ? text : "";
    for (char& c : t)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    std::string name = extract_name(t);
    std::string out = name.empty() ? compress_address(t, width) : compress_name(name, width);
    if (out.empty()) out = "NO NAME";
    if (static_cast<int>(out.size()) > width) out.resize(static_cast<size_t>(width));
    out.append(static_cast<size_t>(width) - out.size(), ' ');
    return out;
}

} // namespace vonk
