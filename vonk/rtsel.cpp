// The thread selector's command loop: the prompt, item keys and ranges,
// mouse clicks, every selector command and the clean-up of "-" marks.
#include "rtsel.h"

#include "artsrch.h"
#include "bits.h"
#include "cache.h"
#include "cmpr.h"
#include "final.h"
#include "help.h"
#include "kfile.h"
#include "macro.h"
#include "ng.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rtselect.h"
#include "rtselpage.h"
#include "rttree.h"
#include "ruv.h"
#include "scanhelp.h"
#include "sw.h"
#include "term.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace vonk {

namespace {

// the prompt sits on the line below the list
int prompt_line() {
    return selector().sel_last_line;
}

// The ref must name a record, since the result is dereferenced at once. The chain walks below
// therefore stop at ref 0 before they call this.
article_rec& R(art_ref r) {
    return *rec_of(r);
}

// the item's first article: in thread mode of the first subject of the run
// that has visible articles
art_ref item_article(const sel_item& it) {
    // Article mode fills the item's ap; the thread and subject modes go through sp instead.
    if (thread_state().sel_mode == 2) return it.ap;
    subject_rec* s = it.sp;
    // The walk relies on the subjects of one thread standing next to each other in the list: it
    // ends at the first subject of another thread. When none of the run has visible articles, s
    // stays the item's own subject.
    if (thread_state().sel_mode == 0 && s->thread)
        for (subject_rec* t = s; t && t->thread == s->thread; t = t->next)
            if (t->visible_count) {
                s = t;
                break;
            }
    // The first article of the chain may be hidden in the present view, so the first visible one
    // is looked for. With none visible the chain's head is returned, whatever its state.
    for (art_ref a = s->first_article; a; a = R(a).next_in_subject)
        if (article_visible(R(a))) return a;
    return s->first_article;
}

// Dispatches on the selector mode. A subject without a thread root is handled as a plain subject
// even in thread mode, so the thread call is not made with a root of 0.
void select_item(const sel_item& it) {
    if (thread_state().sel_mode == 2)
        select_article(it.ap, 0);
    else if (thread_state().sel_mode == 0 && it.sp->thread)
        select_thread(it.sp->thread, 0);
    else
        select_subject(it.sp, 0);
}

// Uses the same three-way choice as select_item, so that what one marks the other can take back. A
// change to the choice in one has to be made in both.
void deselect_item(const sel_item& it) {
    if (thread_state().sel_mode == 2)
        deselect_article(it.ap);
    else if (thread_state().sel_mode == 0 && it.sp->thread)
        deselect_thread(it.sp->thread);
    else
        deselect_subject(it.sp);
}

// the item's visible articles are to become unread again when the group is
// left or on Y: a thread in thread order, a subject along its chain
void delay_item(const sel_item& it) {
    // Shared by the three walks below: hidden articles are passed over, and so is a record whose
    // number comes out as 0, because delay_unmark works by number.
    auto one = [](art_ref a) {
        if (article_visible(R(a)))
            if (art_num n = article_num(a)) delay_unmark(n);
    };
    if (thread_state().sel_mode == 2) {
        one(it.ap);
        return;
    }
    if (thread_state().sel_mode == 0 && it.sp->thread) {
        // bump_art steps from the thread's root to the following article until it returns 0, which
        // covers articles of all the thread's subjects and not just those of the item's own.
        for (art_ref a = it.sp->thread; a; a = bump_art(a))
            one(a);
        return;
    }
    for (art_ref a = it.sp->first_article; a; a = R(a).next_in_subject)
        one(a);
}

// Applies one action letter to item i of the page, which must be a valid index. '+' selects, '-'
// deselects, 'k' deselects and leaves the "-" mark, 'M' also notes the articles for becoming
// unread; another letter does nothing. Ranges repeat the letter kept in last_action through here.
void act(int i, char action) {
    const sel_item& it = selector().sel_items[i];
    switch (action) {
    case '+':
        select_item(it);
        break;
    case '-':
        deselect_item(it);
        break;
    case 'M':
        // The visible articles are noted first, then the case runs on into 'k', so the item ends
        // up with the same mark as a killed one.
        delay_item(it);
        [[fallthrough]];
    case 'k': {
        // deselected as the reread selector does it: the item keeps a "-"
        bool keep = cache_state().sel_rereading;
        // The flag is borrowed just for this call and put back afterwards. Leaving it set would
        // switch the whole selector into reread mode, since the mask, the clean-up and the counts
        // depend on it.
        cache_state().sel_rereading = true;
        deselect_item(it);
        cache_state().sel_rereading = keep;
        break;
    }
    }
}

// Only mark 1 toggles off. Any other mark, including 2 and 3, gives '+', so a "-" item or a partly
// handled one becomes selected on the first press. In reread mode toggling off means 'k', which
// keeps a visible mark.
char toggle_action(int i) {
    int m = item_mark(selector().sel_items[i]);
    if (m != 1) return '+';
    return cache_state().sel_rereading ? 'k' : '-';
}

// Called after each key that is read, so the flag spares the terminal the cursor movement and
// erase when no status line is showing.
void erase_status() {
    if (!selector().disp_status_line) return;
    sel_goto_line(prompt_line() + 1);
    tputs_str(term_state().CE);
    selector().disp_status_line = false;
}

// Builds the position text, prints the prompt in standout mode and then the pending status, if
// there is one, on the line below.
void show_sel_prompt() {
    sel_goto_line(prompt_line());
    if (switches().erase_screen) tputs_str(term_state().CD);
    char pos[64];
    // At the end of the list the end default comes first in the brackets, elsewhere the page
    // default does. This matches what the space bar does in sel_read_key.
    if (selector().sel_at_end)
        snprintf(pos, sizeof pos, "%s [%c%c] --", selector().sel_prior_arts > 0 ? "Bot" : "All",
                 selector().end_dflt, selector().page_dflt);
    else {
        // The percentage counts what is before and on this page: 40 prior articles and 20 on the
        // page out of 80 give 60 * 100 / 80 = 75. An empty list gives 0 and avoids the division.
        long pct = selector().sel_total_arts
                       ? (selector().sel_prior_arts + selector().sel_page_arts) * 100 /
                             selector().sel_total_arts
                       : 0;
        // "Top " appears just on the first page: 0 prior articles and 20 of 80 on the page read
        // "Top 25%".
        snprintf(pos, sizeof pos, "%s%ld%% [%c%c] --", selector().sel_prior_arts > 0 ? "" : "Top ",
                 pct, selector().page_dflt, selector().end_dflt);
    }
    tputs_str(term_state().SO);
    printf("%s-- %s %s (%s%s order) -- %s", mail_notice().c_str(),
           thread_state().sel_exclusive ? "SELECTED" : "Select", selector().sel_mode_string,
           selector().sel_direction < 0 ? "reverse " : "", selector().sel_sort_string, pos);
    tputs_str(term_state().SE);
    // The status is shown once: it is cleared as soon as it is printed, and disp_status_line tells
    // erase_status to remove it at the next key. The newline moved the terminal down a row, so
    // sel_term_line follows it before the cursor is sent back to the prompt.
    if (!selector().status.empty()) {
        printf("\n%s", selector().status.c_str());
        selector().status.clear();
        selector().disp_status_line = true;
        selector().sel_term_line++;
        sel_goto_line(prompt_line());
    }
    fflush(stdout);
}

// Counts the articles marked "-" into the read marks or the kills.
void apply_unless_rereading() {
    // In reread mode sel_cleanup would run unkill_subject over all subjects and forget the
    // remembered positions, so commands that just reorder or refilter the list leave it out there.
    if (!cache_state().sel_rereading) sel_cleanup();
}

// Recounts, then rebuilds the pages. Commands that change the order or the filter pass true for
// from_start; those that want to stay near their place, such as sel_toggle_articles after setting
// sel_page_sp, pass false so that reset_pages is not run.
void relist(bool from_start, bool fill_last = true) {
    count_subjects(1);
    if (from_start) reset_pages();
    init_pages(fill_last);
}

// The test for a non-zero c matters, because strchr also finds the terminating zero of its string
// and would report key 0 as a command.
bool is_command_key(int c) {
    return (c && strchr(";<+>^$!?&:/hDEHJLNOPqQRSTUXYZ", c)) || c == '\r' || c == '\n' ||
           c == '\t' || c == '\033' || c == '\013';
}

// After text output: the next key either runs as a command or goes back
// as input once the page is drawn again.
int after_output(CommandLine& line) {
    // A result of 0 or less carries no key, so the page is just drawn again.
    int k = pause_getcmd();
    if (k <= 0) return sr_page;
    // Item letters are tested before command keys, so a key that is both goes back as input. It
    // then acts on the redrawn page, where the user can see the items. The pushed character has
    // its high bit set: 'a', octal 141, goes back as 341.
    if (strchr(selector().sel_chars.c_str(), k) || !is_command_key(k)) {
        pushchar(static_cast<char>(k | 0200));
        return sr_page;
    }
    // The command runs straight from the text screen without a redraw in between. It may print
    // text itself and come back through here, so the two functions can nest.
    return sel_command(line, k);
}

int order_prompt(CommandLine& line) {
    // The marks are applied before the question is asked, so they take effect even when the answer
    // is q.
    apply_unless_rereading();
    putchar('\r');
    tputs_str(term_state().CE);
    bool arts = thread_state().sel_mode == 2;
    for (;;) {
        char c = in_char(line,
                         arts ? "Order by Date, Subject, Author, Number, subject-date Groups?"
                              : "Order by Date, Subject, Score, or Count?",
                         't', arts ? "dsangDSANG" : "dsxcDSXC");
        // Help scrolls the screen, so clean_screen is dropped and the question is asked again. A
        // later q then returns sr_page instead of sr_prompt, because the list has to be redrawn.
        if (c == 'h') {
            selector().clean_screen = false;
            if (switches().verbose) {
                fputs("\nType d or SP to order the displayed items by date.\nType s to order the "
                      "items by subject.\n",
                      stdout);
                fputs(arts ? "Type a to order the items by author.\nType n to order the items by "
                             "number.\nType g to order the items in subject-groups by date.\n"
                           : "Type c to order the items by article-count.\n",
                      stdout);
                fputs("Typing your selection in upper case it will reverse the selected "
                      "order.\nType q to leave things as they are.\n\n",
                      stdout);
            } else {
                fputs("\nd or SP sorts by date.\ns sorts by subject.\n", stdout);
                fputs(arts ? "a sorts by author.\ng sorts in subject-groups by date.\n"
                           : "c sorts by article-count.\n",
                      stdout);
                fputs("Upper case reverses the sort.\nq does nothing.\n\n", stdout);
            }
            continue;
        }
        if (c == 'q' || !strchr(arts ? "dsangDSANG" : "dsxcDSXC", c)) {
            putchar('\r');
            tputs_str(term_state().CE);
            return selector().clean_screen ? sr_prompt : sr_page;
        }
        // The letter is passed on with its case, as upper case asks for the reversed order. A new
        // order makes the old place in the list meaningless, hence the start from the first page.
        set_sel_sort(c);
        relist(true);
        return sr_page;
    }
}

// Works like order_prompt: marks are applied first, h loops back to the question, and q redraws
// the page only if help has disturbed the screen.
int mode_prompt(CommandLine& line) {
    apply_unless_rereading();
    putchar('\r');
    tputs_str(term_state().CE);
    for (;;) {
        char c = in_char(line, "Selector mode:  Threads, Subjects, Articles?", 't', "tsa");
        if (c == 'h') {
            selector().clean_screen = false;
            fputs(switches().verbose
                      ? "\nType t or SP to display/select thread groups (threads the group, "
                        "if needed).\nType s to display/select subject groups.\nType a to "
                        "display/select individual articles.\nType q to leave things as they "
                        "are.\n\n"
                      : "\nt or SP selects thread groups (threads the group too).\ns selects "
                        "subject groups.\na selects individual articles.\nq does nothing.\n\n",
                  stdout);
            continue;
        }
        if (c == 'q' || !strchr("tsa", c)) {
            putchar('\r');
            tputs_str(term_state().CE);
            return selector().clean_screen ? sr_prompt : sr_page;
        }
        // Both values are noted before set_sel_mode, which can change them: choosing a mode may
        // thread the group as well.
        int old = thread_state().sel_mode;
        bool threaded = top_state().ThreadedGroup;
        set_sel_mode(c);
        if (top_state().ThreadedGroup != threaded) selector().clean_screen = false;
        // The article selector's order is given up only on the way out of article mode. A change
        // between threads and subjects does not touch the flag.
        if (old == 2 && thread_state().sel_mode != 2) thread_state().have_artptr_list = false;
        relist(false);
        return sr_page;
    }
}

// "D", "J" and "X"
int junk_command(CommandLine&, int ch) {
    // Marks articles read in bulk. J takes the selected ones, D the unselected ones of this page
    // and X the unselected ones of the whole list; items marked "-" go along in all three.
    // Afterwards it either lists what is left or leaves with the key as the result.
    selector().sel_ret = static_cast<char>(ch);
    // Nothing is marked read in reread mode. J there clears the whole selection and stays, while D
    // and X simply leave.
    if (cache_state().sel_rereading) {
        if (ch != 'J') return sr_leave;
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            deselect_subject(s);
        reader_state().selected_count = thread_state().selected_subj_cnt = 0;
        return sr_page;
    }
    // One comparison serves both directions. For X want_sel is false, so an article whose
    // selection flag is clear matches and is set read; for J it is true and the selected ones
    // match.
    bool want_sel = ch == 'J';
    if (thread_state().sel_mode == 2) {
        auto junk = [&](art_ref a) {
            const article_rec& r = R(a);
            // With the exclusive view on, articles that are not listed are out of reach of the
            // command, even though the loops below may pass over them.
            if (thread_state().sel_exclusive && !(r.flags & af_listed)) return;
            bool sel = (r.flags & thread_state().sel_mask) != 0;
            if ((r.flags & af_del) || sel == want_sel) {
                if (!(r.flags & af_read)) set_read(a);
            }
        };
        if (ch == 'D')
            for (int i = 0; i < selector().sel_item_cnt; i++)
                junk(selector().sel_items[i].ap);
        else
            for (art_ref a : thread_state().artptr_list)
                junk(a);
    } else {
        auto junk = [&](subject_rec* s) {
            if (thread_state().sel_exclusive && !(s->flags & sjf_listed)) return;
            bool sel = (s->flags & thread_state().sel_mask) != 0;
            // A subject marked "-" is killed without a look at its visible count, an unmarked one
            // only when it has visible articles. kill_all goes with J, whose targets are selected
            // subjects.
            if ((s->flags & sjf_del) || (s->visible_count && sel == want_sel))
                kill_subject(s, want_sel ? kill_all : 0);
        };
        // D is confined to the items on the page; J and X run through the full subject list.
        if (ch == 'D') {
            for (int i = 0; i < selector().sel_item_cnt; i++) {
                subject_rec* s = selector().sel_items[i].sp;
                junk(s);
                // A thread item holds just one subject of its run, so the following subjects of
                // the same thread are visited too. Each is judged by its own flags, so one thread
                // may be killed in part.
                if (thread_state().sel_mode == 0 && s->thread)
                    for (subject_rec* t = s->next; t && t->thread == s->thread; t = t->next)
                        junk(t);
            }
        } else
            for (subject_rec* s = cache_state().first_subject; s; s = s->next)
                junk(s);
    }
    count_subjects(3);
    // J stays in the selector while articles remain. D stays only if, in addition, nothing is
    // selected; with a selection it leaves so that reading can begin. X leaves in either case.
    if (thread_state().article_count &&
        (ch == 'J' || (ch == 'D' && !reader_state().selected_count))) {
        relist(true);
        return sr_page;
    }
    // The list is not rebuilt on this way out, so an article order still in use is sorted again
    // here.
    if (thread_state().have_artptr_list) sort_articles();
    return sr_leave;
}

int memorize(CommandLine& line, int ch) {
    if (!selector().sel_item_cnt) return sr_prompt;
    // ask_memorize is given no article, so the cursor item's article is made the current one
    // first.
    set_current(item_article(selector().sel_items[selector().sel_item_index]));
    char r = ask_memorize(line, ch == 'T' ? 'T' : 'A');
    // The answer decides how much to redraw: '+' changes marks only, a kill changes what is listed
    // and needs new counts and pages, and an unlisted answer just erases the question.
    switch (r) {
    case '+':
        selector().status = "Selection memorized.";
        return sr_marks;
    case '.':
        selector().status = "Selection memorized.";
        return sr_page;
    case ',':
    case 'j':
        count_subjects(cache_state().sel_rereading ? 1 : 3);
        init_pages(true);
        selector().status = "Kill memorized.";
        return sr_page;
    case 'c':
    case 'C':
        selector().status = "Auto-commands cleared.";
        return sr_page;
    case 'q':
    case 'Q':
        return sr_page;
    default:
        putchar('\r');
        tputs_str(term_state().CE);
        return sr_prompt;
    }
}

// Asks for the catch-up and acts on the answer. N restores the prompt, y and u go on to a recount,
// and other answers only redraw the page.
int catch_up(CommandLine& line) {
    char r = ask_catchup(line);
    if (r == 'N') {
        putchar('\r');
        tputs_str(term_state().CE);
        return sr_prompt;
    }
    selector().clean_screen = false;
    if (r != 'y' && r != 'u') return sr_page;
    count_subjects(3);
    // After y the selector stays if articles are left. After u, or with none left, it leaves with
    // Z as the result.
    if (r == 'y' && thread_state().article_count) {
        relist(true);
        return sr_page;
    }
    selector().sel_ret = 'Z';
    return sr_leave;
}

// "!", "&", "/" and ":": a command line, then the outcome
int line_command(CommandLine& line, int ch) {
    // A ":" command works from the current article, so the cursor item's article is made current
    // before the line is read. An empty page leaves the current article as it is.
    if (ch == ':' && selector().sel_item_cnt)
        set_current(item_article(selector().sel_items[selector().sel_item_index]));
    // Kept so that the change in the selection can be reported after the command has run.
    long before = reader_state().selected_count;
    line.text[0] = static_cast<char>(ch);
    line.text[1] = '\177';
    putchar('\r');
    tputs_str(term_state().CE);
    // A command line that was given up has changed nothing, so the prompt alone is drawn again.
    if (!finish_command(line, true)) return sr_prompt;
    selector().clean_screen = false;
    // Shell and switch commands return before the recount and the selection report below, which
    // serve "/" and ":".
    if (ch == '!' || ch == '&') {
        perform(line, line.text, false);
        putchar('\n');
        return after_output(line);
    }
    if (ch == '/') {
        // The search starts one past the last article instead of at the reader's place in the
        // group.
        reader_state().art = active_state().lastart + 1;
        int r = art_search(line, line.text, sizeof line.text, false);
        if (r <= 1 || r == 6)
            fputs("\nInterrupted\n", stdout);
        else if (r == 3)
            fputs("\nNot found.\n", stdout);
        else if (r == 4)
            fputs("Done\n", stdout);
    } else {
        thread_perform(line);
        if (!cache_state().sel_rereading)
            for (subject_rec* s = cache_state().first_subject; s; s = s->next)
                if (s->flags & sjf_del) {
                    // All the flags go, the selection included, before the kill. In thread mode
                    // one marked subject takes its whole thread with it.
                    s->flags = 0;
                    if (thread_state().sel_mode == 0 && s->thread)
                        kill_thread(s->thread, 0);
                    else
                        kill_subject(s, 0);
                }
    }
    count_subjects(cache_state().sel_rereading ? 1 : 3);
    // The listing may have changed under the cursor, so the pages are rebuilt and the old index is
    // dropped for the first item.
    init_pages(false);
    selector().sel_item_index = 0;
    long diff = reader_state().selected_count - before;
    if (diff) {
        long n = diff < 0 ? -diff : diff;
        // The format is "%s" followed by "elected": 5 selected before and 3 after give a
        // difference of -2 and print "Deselected 2 articles."
        printf("\n%selected %ld article%s.", diff > 0 ? "S" : "Des", n, n == 1 ? "" : "s");
    }
    putchar('\n');
    return after_output(line);
}

} // namespace

// Reports an empty listing and puts back the state for normal reading. In reread mode this
// includes the flag and the selection mask, which have to change together.
void empty_complaint() {
    putchar('\n');
    if (cache_state().sel_rereading) {
        fputs(switches().verbose ? "\nNo articles to set unread.\n" : "\nNo articles.\n", stdout);
        cache_state().sel_rereading = false;
        thread_state().sel_mask = 1;
    } else {
        fputs(switches().verbose ? "\nNo unread articles to select." : "\nNo unread articles.",
              stdout);
        putchar('\n');
    }
    reader_state().selected_only = false;
    // do_selector detached the current article on entry; this puts the one last shown back in its
    // place.
    set_current(thread_state().curr_artp);
    fflush(stdout);
}

// Turns the "-" marks into their real effect. In reread mode it calls unkill_subject for each
// subject, in article mode it sets marked articles read, and otherwise it kills marked subjects or
// threads. It must run while sel_rereading and sel_mode still have the values under which the
// marks were made.
void sel_cleanup() {
    if (cache_state().sel_rereading) {
        thread_state().sel_last_ap = 0;
        thread_state().sel_last_sp = nullptr;
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            unkill_subject(s);
        return;
    }
    if (thread_state().sel_mode == 2) {
        // The marks are found by number over the full range, so articles that are not on the
        // current page or in its order are covered too. Numbers without a record give ref 0 and
        // are skipped.
        for (art_num n = active_state().absfirst; n <= active_state().lastart; n++) {
            art_ref a = ref_of_num(n);
            if (!a || !(R(a).flags & af_del)) continue;
            R(a).flags &= static_cast<uint16_t>(~af_del);
            set_read(a);
        }
        return;
    }
    for (subject_rec* s = cache_state().first_subject; s; s = s->next) {
        if (!(s->flags & sjf_del)) continue;
        // The mark is taken off before the kill, so that a later clean-up does not act on it
        // again.
        s->flags &= static_cast<uint16_t>(~sjf_del);
        // In thread mode a mark on one subject stands for its whole thread, as it does when the
        // item is selected.
        if (thread_state().sel_mode == 0 && s->thread)
            kill_thread(s->thread, 0);
        else
            kill_subject(s, 0);
    }
}

// Translates a mouse report into ordinary keys through pushchar, so clicks take the same path as
// typing in sel_read_key. The one thing it changes directly is the cursor item.
void sel_mouse() {
    // the report's bytes come raw from the terminal, past the key maps
    auto raw = [] {
        // Each report byte is sent with 32 added. A failed read gives -1, which the caller rejects
        // for the button and the row.
        char c = 0;
        if (read_tty(&c, 1) != 1) return -1;
        return static_cast<unsigned char>(c) - 32;
    };
    // xterm counts rows and columns from 1 (the top line is 33), the
    // button from 0
    int btn = raw(), col = raw(), row = raw() - 1;
    (void)col;
    if (btn < 0 || row < 0) return;
    // read on to the release
    for (int tries = 0; tries < 64; tries++) {
        char c = 0;
        if (read_tty(&c, 1) != 1) break;
        // A report begins with escape, then '[' or 'O', then 'M'. Bytes that do not fit are
        // dropped.
        if (c != '\033') continue;
        char b[2];
        if (read_tty(b, 1) != 1 || (b[0] != '[' && b[0] != 'O')) continue;
        if (read_tty(b + 1, 1) != 1 || b[1] != 'M') continue;
        int b2 = raw(), c2 = raw(), r2 = raw();
        (void)c2;
        // Low bits of 3 mean a release that does not say which button it was, so the button and
        // row of the press stay. Otherwise this second report replaces them. Requiring r2 to be at
        // least 1 keeps the row from going negative.
        if (b2 >= 0 && (b2 & 3) != 3 && r2 >= 1) {
            btn = b2;
            row = r2 - 1;
        }
        break;
    }
    // Just the low two bits name the button; higher bits carry modifiers, so 6 counts as button 2.
    int button = btn & 3;
    if (button == 3) return;
    // This button pages by screen half: with 24 lines, row 11 goes back and row 12 goes forward.
    if (button == 2) {
        pushchar(row < term_state().LINES / 2 ? '<' : '>');
        return;
    }
    if (row == 0) {
        pushchar('<');
        return;
    }
    // On the prompt or below, button 0 acts as the space bar and so runs the current default; the
    // other button pages forward.
    if (row >= selector().sel_last_line) {
        pushchar(button == 0 ? ' ' : '>');
        return;
    }
    int hit = -1;
    for (int i = 0; i < selector().sel_item_cnt; i++)
        if (selector().sel_items[i].line <= row) hit = i;
    if (hit < 0) return;
    selector().sel_item_index = hit;
    selector().sel_line = selector().sel_items[hit].line;
    // Button 0 also toggles the item through '.', while the other button just moves the cursor to
    // it.
    if (button == 0) pushchar('.');
}

// ------------------------------------------------------------------ the commands

static int sel_turn_page(CommandLine&, int key) {
    // The keys not named here, '^' and control-R, go to the first page. When there is no page to
    // turn to, sr_next_key lets sel_read_key go on without a redraw.
    bool turned = key == '>'   ? next_page()
                  : key == '<' ? prev_page()
                  : key == '$' ? last_page()
                               : first_page();
    return turned ? sr_page : sr_next_key;
}

static int sel_clear_line(CommandLine&, int) {
    putchar('\r');
    tputs_str(term_state().CE);
    return sr_prompt;
}

// Return: the cursor item is taken when nothing is selected yet.
static int sel_choose(CommandLine&, int) {
    // An item marked "-" is not taken this way outside reread mode, so Return does not undo a
    // kill.
    if (!reader_state().selected_count && selector().sel_item_cnt &&
        (cache_state().sel_rereading ||
         item_mark(selector().sel_items[selector().sel_item_index]) != 2))
        act(selector().sel_item_index, '+');
    selector().sel_ret = '\n';
    return sr_leave;
}

// The key itself becomes the result of do_selector, and the caller decides what it means.
static int sel_leave_with_key(CommandLine&, int key) {
    selector().sel_ret = static_cast<char>(key);
    return sr_leave;
}

// The result '+' makes sel_leave return to the article that was current on entry; other results go
// to the top article.
static int sel_leave_to_read(CommandLine&, int) {
    selector().sel_ret = '+';
    return sr_leave;
}

// "#": the cursor item alone is selected
static int sel_only_cursor(CommandLine&, int) {
    // The visit flag comes off all subjects and the count goes to 0 before the cursor item is
    // deselected and selected afresh. sel_leave skips its recount for '#', so the state made here
    // is the one reading starts with.
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        s->flags &= static_cast<uint16_t>(~sjf_visit);
    reader_state().selected_count = 0;
    if (selector().sel_item_cnt) {
        deselect_item(selector().sel_items[selector().sel_item_index]);
        select_item(selector().sel_items[selector().sel_item_index]);
    }
    selector().sel_ret = '#';
    return sr_leave;
}

// "=": between the article mode and the thread or subject mode
static int sel_toggle_articles(CommandLine&, int) {
    apply_unless_rereading();
    if (thread_state().sel_mode == 2) {
        // The subject of the top article is remembered, so the new list can open near the same
        // place. The matching article position is cleared because it belongs to the mode being
        // left.
        thread_state().sel_page_sp =
            selector().sel_item_cnt && R(selector().sel_items[0].ap).subject
                ? R(selector().sel_items[0].ap).subject
                : nullptr;
        thread_state().sel_page_app = 0;
        set_selector(selector().sel_threadmode, selector().sel_threadsort);
        thread_state().have_artptr_list = false;
    } else {
        thread_state().sel_page_sp = selector().sel_item_cnt ? selector().sel_items[0].sp : nullptr;
        thread_state().sel_page_app = 0;
        set_selector(2, selector().sel_artsort);
    }
    // Resetting the pages here would discard the position just remembered, hence false.
    relist(false);
    return sr_page;
}

static int sel_toggle_exclusive(CommandLine&, int) {
    apply_unless_rereading();
    thread_state().sel_exclusive = !thread_state().sel_exclusive;
    // The other view may hold nothing. The flag lets sel_draw show an empty page once instead of
    // ending the selector, so the user can switch back.
    selector().empty_ok = true;
    relist(true);
    return sr_page;
}

static int sel_next_display(CommandLine&, int) {
    // Steps through the display styles and wraps: with three characters in select_order the index
    // runs 0, 1, 2, 0.
    selector().display_mode++;
    if (selector().display_mode >= switches().select_order.size()) selector().display_mode = 0;
    return sr_page;
}

static int sel_reverse(CommandLine&, int) {
    apply_unless_rereading();
    // The direction is a sign, and a negative value is shown as "reverse" in the prompt.
    selector().sel_direction = -selector().sel_direction;
    relist(true);
    return sr_page;
}

// "U": between the unread articles and the read ones to make unread
static int sel_toggle_rereading(CommandLine&, int) {
    // Unlike in the other commands the clean-up runs in both modes, and it comes before the flag
    // flips, so the marks are handled by the rules of the mode being left.
    sel_cleanup();
    cache_state().sel_rereading = !cache_state().sel_rereading;
    thread_state().sel_mask = cache_state().sel_rereading ? 4 : 1;
    // Rereading needs the group from its first article on, normal selection just from the first
    // unread one. If the range cannot be cached, flag and mask both go back to the old mode.
    if (!cache_range(cache_state().sel_rereading ? active_state().absfirst
                                                 : read_marks_state().firstart,
                     active_state().lastart)) {
        cache_state().sel_rereading = !cache_state().sel_rereading;
        thread_state().sel_mask = cache_state().sel_rereading ? 4 : 1;
    }
    selector().empty_ok = true;
    // A full relisting is asked for rather than relist, because sel_listing also sets the default
    // keys of the new mode.
    return sr_relist;
}

static int sel_yank(CommandLine& line, int) {
    if (!reader_state().dmcount) {
        selector().status = "No marked articles to yank back.";
        return sr_status;
    }
    yankback(line);
    // After yankback the line buffer holds the text to show, so it is copied before another
    // command reuses the buffer.
    selector().status = line.text;
    apply_unless_rereading();
    relist(false);
    return sr_page;
}

static int sel_memorize_thread(CommandLine& line, int key) {
    if (!top_state().ThreadedGroup) {
        selector().status = "Group is not threaded.";
        return sr_status;
    }
    return memorize(line, key);
}

static int sel_edit_kfile(CommandLine&, int) {
    // Mouse reports are switched off while the editor has the terminal and on again when it
    // returns.
    xmouse_off();
    edit_kfile(true);
    xmouse_on();
    return sr_page;
}

static int sel_scan_help(CommandLine&, int) {
    sh_main();
    return sr_page;
}

static int sel_help(CommandLine& line, int) {
    selector().clean_screen = false;
    putchar('\n');
    help_select();
    return after_output(line);
}

static int sel_unknown(CommandLine& line, int) {
    selector().status = "Type ? for help.";
    if (!selector().clean_screen) {
        printf("\n%s\n", selector().status.c_str());
        selector().status.clear();
        return after_output(line);
    }
    return sr_status;
}

// One handler and the characters that call it. Each character of keys is a separate key, and the
// handler receives the one typed, so a group such as "DJX" can tell its keys apart.
struct SelCommand {
    const char* keys;
    int (*run)(CommandLine& line, int key);
};

// Letters of items on the page and the cursor keys are handled in sel_read_key before this table
// is asked. If a key were listed twice, the later row would win.
static const SelCommand sel_commands[] = {
    {"><^\022$", sel_turn_page},
    {"\f", [](CommandLine&, int) -> int { return sr_page; }},
    {"\036", sel_clear_line},
    {"\r\n", sel_choose},
    {"\tZNPqQ", sel_leave_with_key},
    {"\033\021+", sel_leave_to_read},
    {";", sel_leave_with_key},
    {"#", sel_only_cursor},
    {"=", sel_toggle_articles},
    {"E", sel_toggle_exclusive},
    {"L", sel_next_display},
    {"O", [](CommandLine& line, int) -> int { return order_prompt(line); }},
    {"R", sel_reverse},
    {"S", [](CommandLine& line, int) -> int { return mode_prompt(line); }},
    {"U", sel_toggle_rereading},
    {"Y", sel_yank},
    {"c", [](CommandLine& line, int) -> int { return catch_up(line); }},
    {"DJX", junk_command},
    {"T", sel_memorize_thread},
    {"A", memorize},
    {"\013", sel_edit_kfile},
    {"H", sel_scan_help},
    {"h?", sel_help},
    {":!&/", line_command},
};

int sel_command(CommandLine& line, int ch) {
    // The lookup array is built once, on the first command. The cast keeps characters above 127
    // from becoming negative indexes; slots that are not filled stay null and lead to sel_unknown.
    static const auto by_key = [] {
        std::array<int (*)(CommandLine&, int), 256> t{};
        for (const SelCommand& c : sel_commands)
            for (const char* k = c.keys; *k; k++)
                t[static_cast<unsigned char>(*k)] = c.run;
        return t;
    }();
    // Output of a command starts on the prompt line. clean_screen is assumed true until the
    // command prints something and clears it, which later decides between redrawing the prompt and
    // the page.
    sel_goto_line(prompt_line());
    selector().clean_screen = true;
    auto run = ch >= 0 && ch < 256 ? by_key[static_cast<size_t>(ch)] : nullptr;
    return run ? run(line, ch) : sel_unknown(line, ch);
}

// A full listing, on entering and after a command that changed what is
// listed; false when there is nothing to list.
static bool sel_listing(int how, bool& first_listing, art_ref before) {
    if (cache_state().sel_rereading) {
        selector().page_dflt = '>';
        selector().end_dflt = 'Z';
        reset_pages();
    } else {
        selector().page_dflt = switches().page_select;
        selector().end_dflt = switches().end_select;
        // The article current on entry is remembered so that the listing can open where the reader
        // was; it is taken from before because the current article is detached by now.
        thread_state().sel_last_ap = before;
        thread_state().sel_last_sp = before ? R(before).subject : nullptr;
    }
    thread_state().sel_mask = cache_state().sel_rereading ? 4 : 1;
    reader_state().selected_only = true;
    // The value 4 is used just for the first listing of a selector opened with an explicit mode;
    // later relistings use 1.
    count_subjects(first_listing && how ? 4 : 1);
    if (!thread_state().article_count && !selector().empty_ok) {
        empty_complaint();
        selector().sel_ret = '+';
        return false;
    }
    init_pages(true);
    selector().sel_item_index = 0;
    selector().status.clear();
    if (thread_state().added_articles) {
        long unread = 0;
        // The new articles are the last numbers of the group: with lastart 120 and 5 added, the
        // loop checks 116 to 120. Numbers below absfirst are left out of the count.
        for (art_num n = active_state().lastart - thread_state().added_articles + 1;
             n <= active_state().lastart; n++)
            if (n >= active_state().absfirst && !(flags_of(n) & (af_read | af_missing))) unread++;
        char m[128];
        if (unread == thread_state().added_articles)
            snprintf(m, sizeof m, "** %ld new article%s arrived **  ", unread,
                     unread == 1 ? "" : "s");
        else
            snprintf(m, sizeof m, "** %ld of %ld new articles unread **  ", unread,
                     thread_state().added_articles);
        selector().status = m;
        // Reset so that the arrival is announced once.
        thread_state().added_articles = 0;
    }
    if (first_listing && how && reader_state().selected_count) {
        char m[64];
        snprintf(m, sizeof m, "%ld article%s selected.", reader_state().selected_count,
                 reader_state().selected_count == 1 ? " is" : "s are");
        // Appended, not assigned, so that it follows the notice of new articles, which ends in two
        // spaces for this.
        selector().status += m;
    }
    first_listing = false;
    return true;
}

// Draws what the last command asks for (sr_page, sr_marks or sr_prompt); false when the page came
// out empty.
static bool sel_draw(int code) {
    if (code == sr_page) {
        display_page();
        // An empty page ends the selector unless a command has set empty_ok. The permission holds
        // for a single draw and is withdrawn below.
        if (!selector().sel_total_arts && !selector().empty_ok) {
            empty_complaint();
            selector().sel_ret = 'q';
            return false;
        }
        selector().empty_ok = false;
        selector().clean_screen = true;
        show_sel_prompt();
    } else if (code == sr_marks) {
        update_page();
        show_sel_prompt();
    } else if (code == sr_prompt)
        show_sel_prompt();
    return true;
}

// An item's letter, alone or ending a range; false for a letter beyond the
// items on the page.
static bool sel_item_key(int i, bool& range) {
    // sel_chars can hold more letters than the page has items. Such a letter rings the bell and
    // cancels a pending range without touching a mark.
    if (i >= selector().sel_item_cnt) {
        range = false;
        tputs_str(term_state().VB);
        fflush(stdout);
        return false;
    }
    if (range) {
        // The range runs from the cursor to the typed item in either direction. From cursor 2,
        // item 5 gives 2 to 5, while item 0 gives 0 to 1, as item 2 had its action already.
        int from = i >= selector().sel_item_index ? selector().sel_item_index : i;
        int to = i >= selector().sel_item_index ? i : selector().sel_item_index - 1;
        // The range repeats the last action instead of toggling each item, so all of it ends up
        // with the same mark.
        for (int k = from; k <= to; k++)
            act(k, selector().last_action);
        selector().sel_item_index = to;
        range = false;
    } else {
        selector().last_action = toggle_action(i);
        act(i, selector().last_action);
        selector().sel_item_index = i;
    }
    return true;
}

// The cursor keys move without a redraw: the next key is read at once.
constexpr int kNextKey = -2;

static int sel_mark_cursor_item(char action) {
    selector().last_action = action;
    act(selector().sel_item_index, action);
    return sr_marks;
}

// "*": in article mode the whole subject of the cursor article
static int sel_toggle_subject() {
    if (thread_state().sel_mode != 2) {
        selector().last_action = toggle_action(selector().sel_item_index);
        act(selector().sel_item_index, selector().last_action);
    } else {
        int m = item_mark(selector().sel_items[selector().sel_item_index]);
        art_ref a = selector().sel_items[selector().sel_item_index].ap;
        // Marks 1 and 3 both lead to deselecting, whereas toggle_action turns off mark 1 alone.
        if (m == 1 || m == 3)
            deselect_arts_subject(a);
        else
            select_arts_subject(a, 0);
    }
    return sr_marks;
}

// "@": every item of the page
static int sel_toggle_page() {
    // Each item is toggled by its own mark, so a mixed page is inverted rather than made uniform.
    for (int i = 0; i < selector().sel_item_cnt; i++) {
        int m = item_mark(selector().sel_items[i]);
        if (cache_state().sel_rereading)
            act(i, m == 2 ? '+' : 'k');
        else
            act(i, (m == 1 || m == 3) ? '-' : '+');
    }
    // This needs at least one item, or the index would become -1. sel_read_key drops '@' on an
    // empty page before it gets here.
    selector().sel_item_index = selector().sel_item_cnt - 1;
    return sr_marks;
}

// The keys that act on the cursor item; -1 for any other key.
static int sel_cursor_key(int ch) {
    switch (ch) {
    case '.':
    case 'y':
        return sel_mark_cursor_item(toggle_action(selector().sel_item_index));
    case '*':
        return sel_toggle_subject();
    case 'k':
    case 'j':
    case ',':
        return sel_mark_cursor_item('k');
    case 'm':
    case '\\':
        return sel_mark_cursor_item('-');
    case 'M':
        return sel_mark_cursor_item('M');
    case '@':
        return sel_toggle_page();
    case 'p':
    case '[':
        // Moving wraps at both ends: with 10 items, back from 0 goes to 9 and forward from 9 to 0.
        selector().sel_item_index =
            selector().sel_item_index ? selector().sel_item_index - 1 : selector().sel_item_cnt - 1;
        return kNextKey;
    case 'n':
    case ']':
        selector().sel_item_index = selector().sel_item_index + 1 < selector().sel_item_cnt
                                        ? selector().sel_item_index + 1
                                        : 0;
        return kNextKey;
    default:
        return -1;
    }
}

// Reads keys until one asks for a redraw or an end; returns its code.
static int sel_read_key(CommandLine& line, bool& range) {
    for (;;) {
        // With no items there is no line to rest on, so the cursor waits at the prompt.
        selector().sel_line = selector().sel_item_cnt
                                  ? selector().sel_items[selector().sel_item_index].line
                                  : prompt_line();
        sel_goto_line(selector().sel_line);
        fflush(stdout);
        eat_typeahead();
        // The spinner character is the cursor item's letter while articles are cached in the
        // background, as the terminal cursor stands at that item; afterwards it is blank again.
        spinner_state().spin_char = sel_letter(selector().sel_item_index);
        cache_until_key();
        spinner_state().spin_char = ' ';
        // errno is cleared first so that EINTR afterwards must come from this read. An interrupted
        // read is treated as a form feed, which redraws the page.
        errno = 0;
        getcmd(line);
        int ch = static_cast<unsigned char>(line.key());
        if (errno == EINTR) ch = '\f';
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): the defaults are command letters
        if (ch == ' ') ch = selector().sel_at_end ? selector().end_dflt : selector().page_dflt;
        erase_status();
        // Control-C as a character introduces a mouse report. sel_mouse pushes its outcome back as
        // keys, which the next round reads.
        if (ch == 3) {
            sel_mouse();
            continue;
        }
        // The first '-' opens a range and waits for the closing item letter. It is echoed only on
        // terminals without cursor addressing.
        if (ch == '-' && !range) {
            range = true;
            if (term_state().CM.empty()) {
                putchar('-');
                fflush(stdout);
            }
            continue;
        }
        // strchr would match key 0 at the end of the string, so ch is tested as well. Item letters
        // win over commands that use the same key.
        const char* at = strchr(selector().sel_chars.c_str(), ch);
        if (ch && at) {
            if (!sel_item_key(static_cast<int>(at - selector().sel_chars.c_str()), range)) continue;
            return sr_marks;
        }
        range = false;
        // These keys index sel_items through the cursor, so they are ignored while the page has no
        // items.
        if (!selector().sel_item_cnt && strchr(".y*kj,m\\M@pn[]", ch)) continue;
        int code = sel_cursor_key(ch);
        if (code == kNextKey) continue;
        if (code < 0) code = sel_command(line, ch);
        if (code == sr_next_key) {
            // The command had nothing to do, but if text is on the screen the list still has to be
            // drawn again.
            if (!selector().clean_screen) return sr_page;
            continue;
        }
        return code;
    }
}

// Undoes what do_selector set up. The order matters: marks are applied first, then the reread
// state ends, then the subjects are sorted and counted, and the current article is chosen last
// from the result.
static void sel_leave(art_ref before, char oldmode, bool old_clear_on_stop) {
    sel_cleanup();
    if (read_marks_state().output_chase_phrase) putchar('\n');
    cache_state().sel_rereading = false;
    thread_state().sel_mask = 1;
    // Reading follows the article selector's order only after article mode with a sort other than
    // 1 or 5. Otherwise the list is emptied and the subjects are sorted for normal movement.
    bool keep_order =
        thread_state().sel_mode == 2 && selector().sel_sort != 1 && selector().sel_sort != 5;
    if (!keep_order) {
        thread_state().have_artptr_list = false;
        thread_state().artptr_list.clear();
        thread_state().artptr = 0;
        sort_subjects();
        if (!top_state().ThreadedGroup) thread_state().srchahead = -1;
    } else
        thread_state().srchahead = 0;
    // Set before the recount and again after it, because counting can change how many articles are
    // selected.
    reader_state().selected_only = reader_state().selected_count > 0;
    if (selector().sel_ret != '#') count_subjects(selector().sel_ret == '+' ? 2 : 3);
    reader_state().selected_only = reader_state().selected_count > 0;
    reader_state().mode = oldmode;
    if (selector().sel_ret == '+')
        set_current(before);
    else
        top_article();
    xmouse_off();
    clear_on_stop = old_clear_on_stop;
}

// Runs the selector until a command leaves it, and returns the key that says how. how is 0 for the
// present mode, 'U' for rereading, or a mode letter. Each round turns the last code into a listing
// or drawing and then reads keys for the next code.
char do_selector(CommandLine& line, int how) {
    char oldmode = reader_state().mode;
    reader_state().mode = 't';
    art_ref before = thread_state().curr_artp;
    // Nothing is current while the selector runs; before keeps the article for sel_listing and
    // sel_leave.
    set_current(0);
    cache_state().sel_rereading = how == 'U';
    bool old_clear_on_stop = clear_on_stop;
    clear_on_stop = true;
    if (how && how != 'U') set_sel_mode(how);
    xmouse_on();
    selector().sel_ret = '+';
    bool first_listing = true;
    int code = sr_relist;
    bool range = false;
    if (!cache_range(cache_state().sel_rereading ? active_state().absfirst
                                                 : read_marks_state().firstart,
                     active_state().lastart))
        code = sr_leave;
    for (;;) {
        if (code == sr_relist) {
            if (!sel_listing(how, first_listing, before)) break;
            code = sr_page;
        }
        // A status needs just the prompt line on a clean screen. Once text has been printed over
        // the list, status, prompt and mark updates all become a full page.
        if (code == sr_status) code = selector().clean_screen ? sr_prompt : sr_page;
        if ((code == sr_prompt || code == sr_marks) && !selector().clean_screen) code = sr_page;
        if (!sel_draw(code)) break;
        code = sel_read_key(line, range);
        if (code == sr_leave) break;
    }
    sel_leave(before, oldmode, old_clear_on_stop);
    return selector().sel_ret;
}

void rtsel_install() {
    // Registers the two setters in the upper table, so code that holds that table can change mode
    // and sort without calling the selector directly.
    upper.set_sel_mode = [](char c) { return set_sel_mode(c); };
    upper.set_sel_sort = [](char c) { return set_sel_sort(c); };
}

} // namespace vonk
