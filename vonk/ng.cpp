// The newsgroup article loop: enter the group, show its articles through
// the pager, read article-level commands and leave with the marks folded.
#include "ng.h"

#include "art.h"
#include "artio.h"
#include "artsrch.h"
#include "backpage.h"
#include "bits.h"
#include "cache.h"
#include "charsubst.h"
#include "decode.h"
#include "final.h"
#include "head.h"
#include "help.h"
#include "intrp.h"
#include "kfile.h"
#include "last.h"
#include "macro.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "nntp.h"
#include "rcln.h"
#include "rcstuff.h"
#include "respond.h"
#include "rthread.h"
#include "rtsel.h"
#include "rtselect.h"
#include "rttree.h"
#include "ruv.h"
#include "scanart.h"
#include "scanhelp.h"
#include "scanvirt.h"
#include "score.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "thread.h"
#include "util.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vonk {

// Runs the reading of one newsgroup, from opening it to folding its marks back into the newsrc.
// do_newsgroup alternates between putting something on the screen, through show_article or
// end_of_group, and command_loop, which reads keys and hands them to the handlers in art_commands.
// A handler changes the shared position and flags and returns an as_ code that tells the loop
// whether to prompt, read another key, step on, open the article scan or leave. The position is a
// pair, reader_state().art and thread_state().artp, with a second pair, curr_art and curr_artp,
// for what is on show; both halves of a pair have to change together. Once a group has been
// opened, the ways out of do_newsgroup pass through leave_group.
static GroupLoopState the_loop;
GroupLoopState& group_loop() {
    return the_loop;
}
// show_prompt uses this as its printf format with three strings: mail notice, character
// substitution and default commands. A replacement assigned to group_loop().prompt must take the
// same three strings in that order.
static const char* const article_prompt = "%s%sWhat next? [%s]";

// The range test matters because art is lastart + 1 at the end of the group, where there is no
// article to mark. The read flag is looked at before oneless_artnum is called, so an article that
// was already read does not raise checkcount a second time.
void mark_as_read() {
    if (reader_state().art < active_state().absfirst || reader_state().art > active_state().lastart)
        return;
    if (!(flags_of(reader_state().art) & af_read)) read_marks_state().checkcount++;
    oneless_artnum(reader_state().art);
    chase_later(reader_state().art);
}

// With unread articles left, the choice rests on srchahead, for which -1 counts as on just as 1
// does. With none left, quitting is put first only past the last article; on an article that is
// still showing, moving on stays first.
void setdfltcmd() {
    if (newsrc_state().toread[top_state().ng] > 0)
        top_state().dfltcmd = thread_state().srchahead ? "^Nnpq" : "npq";
    else
        top_state().dfltcmd = reader_state().art > active_state().lastart ? "qnp" : "npq";
}

// Looks at the mail file once in five calls, so that prompting does not cost a stat each time. The
// count runs from 0 to 4 and the look happens at 0: after a forced check it stands at 1, the next
// four calls only advance it, and the one after those looks again. Between looks the old mailcall
// text stays in use.
void setmail(bool force) {
    // the reader's count, which a shell escape and a stop set back to 0
    int& mailcount = reader_state().mailcount;
    if (force) mailcount = 0;
    if (mailcount++ == 0) {
        struct stat st;
        const char* name = filexp(getval("MAILFILE", dflt::MAILFILE));
        // Mail counts as waiting when the file has content and was written no earlier than it was
        // last read. An empty, missing or already read file clears the notice.
        if (!stat(name, &st) && st.st_size && st.st_mtime >= st.st_atime)
            group_loop().mailcall = getval("MAILCALL", dflt::MAILCALL);
        else
            group_loop().mailcall.clear();
    }
    mailcount %= 5;
}

// The MAILCALL text is kept unexpanded in mailcall and goes through interp anew for each prompt,
// so escapes in it reflect the moment of the prompt and not that of the last mail check.
std::string mail_notice() {
    char cmd_buf[512];
    interp(cmd_buf, sizeof cmd_buf, group_loop().mailcall.c_str());
    return cmd_buf;
}

// The mail notice and the default commands are brought up to date before the printf that shows
// them. dfltcmd set here is also what art_switch later hands to setdef, so prompt and behaviour
// agree.
void show_prompt() {
    setmail(false);
    setdfltcmd();
    if (switches().erase_screen && switches().can_home_clear) tputs_str(term_state().CD);
    tputs_str(term_state().SO);
    printf(group_loop().prompt, mail_notice().c_str(), current_charsubst(),
           top_state().dfltcmd.c_str());
    tputs_str(term_state().SE);
    putchar(' ');
    fflush(stdout);
}

// ---------------------------------------------------------------- dialogs

char ask_catchup(CommandLine& line) {
    // in_sel stays true only while nothing has been printed over the selector's screen. It decides
    // the refusal code below: 'N' means the screen is still intact, 'n' that text was written
    // under it or that the selector was not the caller. Help, an unknown key or an abandoned
    // number clears it.
    bool in_sel = reader_state().mode == 't';
    if (!in_sel) putchar('\n');
    int keep = 0;
    for (;;) {
        char c = in_char(
            line, switches().verbose ? "Do you really want to mark everything as read?" : "Really?",
            'C', switches().verbose ? "yn#h" : "ynh");
        printcmd(line);
        if (c == '#') {
            // Only the first digit is read here. A 0 means leaving none unread and becomes a plain
            // yes; 1 to 9 falls into the next test, which collects the rest of the number. A digit
            // typed straight at the first question takes that same path.
            c = in_char(line, "\nEnter the number of articles to leave unread:", 'C', "0");
            printcmd(line);
            if (c == '0') c = 'y';
        }
        if (c >= '1' && c <= '9') {
            // finish_command gathers the remaining digits behind the first in line.text, so typing
            // 2 and then 5 gives keep = 25. If the entry is abandoned the question is asked again
            // with keep unchanged.
            if (!finish_command(line, true)) {
                putchar('\n');
                in_sel = false;
                continue;
            }
            keep = atoi(line.text);
            c = 'y';
        }
        if (c == 'y' || c == ' ' || c == 'u') {
            // Mode 'n' works on the newsrc entry through catch_up. Other modes have the group
            // open, so the article flags are changed directly. With lastart 100 and keep 3 the
            // loop below ends at 97 and leaves 98 to 100 alone.
            if (reader_state().mode == 'n') {
                putchar('\n');
                catch_up(top_state().ng, keep);
            } else {
                for (art_num i = read_marks_state().firstart; i <= active_state().lastart - keep;
                     i++) {
                    uint16_t& fl = flags_of(i);
                    // only copies already known: asking the server for the
                    // Xref line of every article of a big group would take
                    // longer than the catch-up is worth
                    article_rec* a = article_ptr(i);
                    // This has to run before af_read is set on the next line, since the test picks
                    // out articles that were still unread; in the other order no copy in another
                    // group would be passed to chase_later.
                    if (!(fl & af_read) && !switches().olden_days && a && a->xrefs) chase_later(i);
                    fl = static_cast<uint16_t>((fl | af_read) & ~thread_state().sel_mask);
                }
                // The loop took the selection bits off the flags, so the selection totals are
                // cleared to match. Leaving selected_only on with nothing selected would make
                // show_article pass over the unread articles that were kept.
                reader_state().selected_only = false;
                thread_state().selected_subj_cnt = 0;
                reader_state().selected_count = 0;
                newsrc_state().toread[top_state().ng] = keep > 0 ? keep : 0;
                if (reader_state().dmcount) yankback(line);
                putchar('\n');
            }
            if (c == 'u') {
                newsrc_state().rcchar[top_state().ng] = '!';
                fputs("(If you meant to hit 'y' instead of 'u', press '-'.)\n", stdout);
            }
            return c == 'u' ? 'u' : 'y';
        }
        if (c == 'h') {
            fputs(switches().verbose
                      ? "\nType y or SP to mark all articles as read.\nType n to leave articles "
                        "marked as they are.\nEnter a number to mark all but the last # "
                        "articles as read.\nType u to mark everything read and unsubscribe.\n\n"
                      : "\ny or SP to mark all read.\nn to forget it.\nu to mark all and "
                        "unsubscribe.\n\n",
                  stdout);
            in_sel = false;
            continue;
        }
        if (c == 'n' || c == 'q') {
            if (in_sel) return 'N';
            putchar('\n');
            return 'n';
        }
        printf("\n%s\n", "Type h for help.\n");
        settle_down();
        in_sel = false;
    }
}

// Kind 'A' works on the subject and other kinds on the thread or subthread. The result is the key
// that was carried out, except that 'Q' and 'q' both mean nothing was done: 'Q' while the
// selector's screen is untouched, 'q' otherwise. cmd_memorize uses the result to decide between
// moving on and prompting.
char ask_memorize(CommandLine& line, char kind) {
    bool subject = kind == 'A';
    const char* w = subject ? "subject" : "thread";
    const char* p = subject ? "this subject and all replies" : "replies to this article";
    bool in_sel = reader_state().mode == 't';
    if (!in_sel) putchar('\n');
    art_num save_art = reader_state().art;
    art_ref save_artp = thread_state().artp;
    char text[80];
    snprintf(text, sizeof text, "Memorize %s command:", w);
    // Runs a one-key search command for the subject kind by building it in line.text as if it had
    // been typed. The search can move the current article, so both halves of the position are put
    // back before the direct select or kill call that follows uses artp.
    auto subject_search = [&](char key) {
        line.text[0] = key;
        line.text[1] = '\0';
        art_search(line, line.text, sizeof line.text, false);
        reader_state().art = save_art;
        thread_state().artp = save_artp;
    };
    for (;;) {
        char c = in_char(line, text, 'm', "+.j,cC");
        printcmd(line);
        article_rec* a = rec_of(thread_state().artp);
        switch (c) {
        case '+':
            if (subject)
                subject_search('+');
            else if (in_sel)
                return '+';
            if (a && subject)
                select_arts_subject(thread_state().artp, 0);
            else if (a)
                select_arts_thread(thread_state().artp, auto_select_thread);
            if (!in_sel) fputs("\nSelection memorized.\n", stdout);
            break;
        case '.':
            if (subject)
                subject_search('.');
            else if (in_sel)
                return '+';
            if (a) select_subthread(thread_state().artp, subject ? 0 : auto_select_subthread);
            if (reader_state().mode != 't') fputs("\nSelection memorized.\n", stdout);
            break;
        case ',':
            if (subject) subject_search(',');
            // The thread kind adds kill_remember to kill_all; the subject kind leaves it out,
            // having already run its search command. The 'j' case below follows the same split.
            if (a)
                kill_subthread(thread_state().artp, subject ? kill_all : kill_all | kill_remember);
            if (reader_state().mode != 't') fputs("\nKill memorized.\n", stdout);
            break;
        case 'j':
            if (subject) {
                subject_search('K');
                if (a && a->subject) kill_subject(a->subject, kill_all);
            } else if (a && a->subject)
                kill_thread(a->subject->thread, kill_all | kill_remember);
            if (reader_state().mode != 't') fputs("\nKill memorized.\n", stdout);
            break;
        case 'c':
            if (a && a->subject) {
                if (subject)
                    clear_subject(a->subject);
                else
                    clear_thread(a->subject->thread);
            }
            break;
        case 'C':
            if (a) clear_subthread(thread_state().artp);
            break;
        case 'h':
            if (switches().verbose)
                printf(
                    "\nType + or SP to auto-select this %s (i.e. includes future articles).\nType "
                    ". to auto-select %s.\nType j to auto-kill (junk) this %s.\nType , to "
                    "auto-kill %s.\nType c to clear all selection/killing on this %s.\nType C "
                    "to clear all selection/killing on %s.\nType q to abort the operation.\n\n",
                    w, p, w, p, w, p);
            else
                printf("\n+ or SP auto-selects this %s.\n. auto-selects %s.\nj auto-kills this "
                       "%s.\n, auto-kills %s.\nc clears auto-commands for this %s.\nC clears "
                       "auto-commands for %s.\nq aborts.\n\n",
                       w, p, w, p, w, p);
            in_sel = false;
            continue;
        case 'q':
            if (in_sel) return 'Q';
            putchar('\n');
            return 'q';
        default:
            printf("\n%s\n", "Type h for help.\n");
            settle_down();
            in_sel = false;
            continue;
        }
        if (!in_sel) putchar('\n');
        return c;
    }
}

// ------------------------------------------------------------ the commands

static int not_a_command() {
    printf("\n%s", "Type h for help.\n");
    settle_down();
    return as_prompt;
}

// Guards the handlers that need a real article. It is true past the last article or when the
// number has no article record, and it has then printed the reason itself, so a caller just
// returns as_prompt.
static bool no_article() {
    if (reader_state().art <= active_state().lastart && thread_state().artp) return false;
    fputs(switches().verbose ? "\nYou're at the end of the group.\n" : "\nEnd of group.\n", stdout);
    return true;
}

static bool not_threaded() {
    if (top_state().ThreadedGroup) return false;
    fputs(switches().verbose ? "\nThis group is not threaded.\n" : "\nUnthreaded group.\n", stdout);
    return true;
}

// Where to go once the current article is dealt with. A reader who came from the article scan or a
// virtual group goes back there, unless a follow option is on or s_follow_temp was set by an
// explicit move; then reading carries on at the article level.
static int back_to_list() {
    if (group_loop().sa_in && !group_loop().sa_follow && !group_loop().s_follow_temp)
        return as_to_scan;
    if (group_loop().sv_reading && !group_loop().sv_follow && !group_loop().s_follow_temp)
        return as_leave_next;
    return as_step;
}

// The default-key rule: -1 when the command goes on.
static int default_key_rule() {
    // A key taken by default counts as done with this article, which sends a scan or virtual-group
    // reader back where they came from. A key typed on purpose sets s_follow_temp instead, and
    // from then on default_key_rule and back_to_list keep the reader among the articles.
    if (group_loop().sa_in && util_state().s_default_cmd && !group_loop().sa_follow &&
        !group_loop().s_follow_temp)
        return as_to_scan;
    if (group_loop().sv_reading && util_state().s_default_cmd && !group_loop().sv_follow &&
        !group_loop().s_follow_temp)
        return as_leave_next;
    if (!util_state().s_default_cmd) group_loop().s_follow_temp = true;
    return -1;
}

// Undoes whatever a search or failed move did to the position by returning to the article on show.
// Both halves are restored, since handlers use the number and the record side by side.
static void back_to_current() {
    reader_state().art = group_loop().curr_art;
    thread_state().artp = thread_state().curr_artp;
}

// The result of an article search as the article level takes it.
static int search_result(int r) {
    // Turns the code from art_search into a loop step. Where the reader stays put (0, 1, 3, 6 and
    // 4 without search-ahead) the position is restored first, because the search may have left it
    // elsewhere. Code 2 keeps the new position and clears reread, so show_article still applies
    // its usual skip tests to it.
    switch (r) {
    case 0:
        back_to_current();
        return as_read_key;
    case 1:
        printf(switches().verbose ? "\n(Interrupted at article %ld)\n" : "\n(Intr at %ld)\n",
               static_cast<long>(reader_state().art));
        back_to_current();
        return as_prompt;
    case 2:
        thread_state().reread = false;
        return as_step;
    case 3:
        fputs("\n\n\n\nNot found.\n", stdout);
        back_to_current();
        if (group_loop().sa_in) return as_to_scan;
        if (group_loop().sv_reading) return as_leave_next;
        return as_prompt;
    case 4:
        fputs("done\n", stdout);
        pad(term_state().just_a_sec / 3);
        // During search-ahead, a finished command is not an end in itself: reading resumes from
        // the top article. Without it the reader gets a prompt back at the article they were on.
        if (thread_state().srchahead) {
            top_article();
            thread_state().reread = false;
            return as_step;
        }
        back_to_current();
        return as_prompt;
    case 5:
        if (group_loop().sa_in) return as_to_scan;
        if (group_loop().sv_reading) return as_leave_next;
        top_article();
        thread_state().reread = false;
        return as_step;
    case 6:
        back_to_current();
        return as_prompt;
    default:
        return as_step;
    }
}

// The key is stored in line.text because art_search takes its command from there and may read more
// into the same buffer. The last argument is true here, unlike in the dialogs that run a search
// for its side effect and restore the position themselves.
static int run_search(CommandLine& line, char key) {
    line.text[0] = key;
    return search_result(art_search(line, line.text, sizeof line.text, true));
}

// Runs the selector and translates the key it ended with. N, P and Q leave the group with exit
// codes 4, 3 and 1, while q leaves the code as it was. Keys not listed go on reading if the group
// has unread articles and leave it otherwise. Clearing sa_in first keeps later commands from
// returning to the article scan.
static int enter_selector(CommandLine& line, char key) {
    group_loop().sa_in = false;
    group_loop().s_follow_temp = true;
    xmouse_on();
    *line.text = do_selector(line, key);
    xmouse_off();
    switch (*line.text) {
    case '+':
        putchar('\n');
        return as_prompt;
    case ';':
        group_loop().sa_do_selthreads = group_loop().sa_go_explicit = true;
        return as_to_scan;
    case 'N':
        group_loop().exit_code = 4;
        return as_leave;
    case 'P':
        group_loop().exit_code = 3;
        return as_leave;
    case 'Q':
        group_loop().exit_code = 1;
        return as_leave;
    case 'q':
        return as_leave;
    default:
        return newsrc_state().toread[top_state().ng] > 0 ? as_step : as_leave;
    }
}

// The article-level redraw: the current page again from its top line.
static int redraw_article() {
    if (reader_state().art > active_state().lastart) return as_step;
    thread_state().reread = true;
    clear_screen();
    pager_state().do_fseek = true;
    pager_state().artline = pager_state().topline < 0 ? 0 : pager_state().topline;
    return as_step;
}

// Moves to the first article of the current subject, and does nothing when the record, its subject
// or a first article is lacking.
static void to_subject_start() {
    article_rec* a = rec_of(thread_state().artp);
    if (!a || !a->subject) return;
    art_ref first = first_art(a->subject);
    if (first) set_current(first);
}

static int set_unread(CommandLine& line) {
    // Settled once, since it fixes which answers are offered and accepted: past the end of the
    // group there is no thread or subthread to act on, so t, s and the space are refused there.
    bool have = reader_state().art <= active_state().lastart && thread_state().artp;
    const char* answers = have ? "+tsan" : "+an";
    const char* q = !switches().verbose ? "\nSet unread?"
                    : have              ? "\nSet unread: +select, thread, subthread, or all?"
                                        : "\nSet unread: +select or all?";
    for (;;) {
        char c = in_char(line, q, 'u', answers);
        printcmd(line);
        putchar('\n');
        article_rec* a = rec_of(thread_state().artp);
        if (c == 'h') {
            fputs(switches().verbose
                      ? "Type + to enter select thread mode using all the already-read "
                        "articles.\n(The selected threads will be marked as unread and "
                        "displayed as usual.)\n"
                      : "+ to select threads from the unread.\n",
                  stdout);
            if (have)
                fputs(switches().verbose
                          ? "Type t or SP to mark this thread's articles as unread.\nType s "
                            "to mark the current article and its descendants as unread.\n"
                          : "t or SP to mark thread unread.\ns to mark subthread unread.\n",
                      stdout);
            fputs(switches().verbose
                      ? "Type a to mark all articles in this group as unread.\nType n to "
                        "change nothing.\n"
                      : "a to mark all articles unread.\nn to change nothing.\n",
                  stdout);
            continue;
        }
        if (c == 'n' || c == 'q') return as_prompt;
        if (have && (c == 't' || c == ' ')) {
            if (a && a->subject) unkill_thread(a->subject->thread);
            to_subject_start();
            return as_step;
        }
        if (have && c == 's') {
            unkill_subthread(thread_state().artp);
            return as_step;
        }
        if (c == 'a') {
            // The sweep starts at absfirst, which can lie before the first article held as unread,
            // so check_first is told of the new lower bound beforehand.
            check_first(active_state().absfirst);
            for (art_num i = active_state().absfirst; i <= active_state().lastart; i++) {
                uint16_t& fl = flags_of(i);
                // Missing articles keep their read mark, since there is nothing to show for them.
                // Each flag that is cleared adds one to toread: if 11 and 12 are read and 12 is
                // also missing, only 11 comes back and the count rises by 1.
                if ((fl & af_read) && !(fl & af_missing)) {
                    fl = static_cast<uint16_t>(fl & ~af_read);
                    newsrc_state().toread[top_state().ng]++;
                }
            }
            count_subjects(1);
            return as_step;
        }
        if (c == '+') return enter_selector(line, 'U');
        fputs("Type h for help.\n", stdout);
        settle_down();
    }
}

// Lists the subjects of the unread articles. An interrupt ends the loop through int_count, which
// is then zeroed so that it does not reach the command loop as well. The article number is
// borrowed during the listing and restored at the end.
static int subject_list() {
    art_num save = reader_state().art;
    const char* subjline = getval("SUBJLINE", nullptr);
    page_init();
    for (art_num i = read_marks_state().firstart; i <= active_state().lastart && !int_count; i++) {
        if (flags_of(i) & af_read) continue;
        std::string subj = prefetchlines(i, SUBJ_LINE, false);
        if (subj.empty()) continue;
        char line[300];
        // The number takes at least six characters, as in "   42 " for article 42, and at most 21
        // for a 64-bit value. With the 256 allowed for the subject, that stays inside the 300 of
        // the buffer.
        int n = snprintf(line, sizeof line, "%5ld ", static_cast<long>(i));
        if (subjline) {
            // The SUBJLINE expansion works on the current article, so art has to point at the one
            // being listed while interp runs.
            reader_state().art = i;
            interp(line + n, 256, subjline);
        } else
            snprintf(line + n, 256, "%s", subj.c_str());
        // A nonzero result ends the listing. A positive one is a key the reader pressed at the
        // page break; it is pushed back so that it runs as the next command.
        int r = print_lines(line, 0);
        if (r) {
            if (r > 0) pushchar(static_cast<char>(r));
            break;
        }
    }
    int_count = 0;
    reader_state().art = save;
    return as_prompt;
}

// Handles the commands that begin with an underscore. The second key is cut to seven bits before
// the switch. If the reader backs out of typing it, the loop waits for another key without a fresh
// prompt.
static int two_key(CommandLine& line) {
    if (!finish_dblchar(line)) return as_read_key;
    char c = static_cast<char>(line.text[1] & 0177);
    switch (c) {
    case '+':
        if (no_article()) return as_prompt;
        if (top_state().ThreadedGroup) {
            select_arts_thread(thread_state().artp, 0);
            fputs("\nSelected all articles in this thread.\n", stdout);
        } else {
            select_arts_subject(thread_state().artp, 0);
            fputs("\nSelected all articles in this subject.\n", stdout);
        }
        to_subject_start();
        // If the thread's first article is the one already on show, redrawing it would gain
        // nothing, so only the prompt returns. Otherwise the loop steps to show that first
        // article.
        if (thread_state().artp == thread_state().curr_artp) return as_prompt;
        return as_step;
    case '-':
        if (no_article()) return as_prompt;
        if (thread_state().sel_mode == 0) {
            deselect_arts_thread(thread_state().artp);
            fputs("\nDeselected all articles in this thread.\n", stdout);
        } else {
            deselect_arts_subject(thread_state().artp);
            fputs("\nDeselected all articles in this subject.\n", stdout);
        }
        return as_prompt;
    case 'C':
        advance_charsubst();
        redraw_article();
        return as_step;
    case 'N':
        // Moves by article number, not by thread order. From past the end it wraps to absfirst.
        // With lastart 50, article 50 goes to 51, which is the end of the group, and so reread is
        // not set there.
        reader_state().art = reader_state().art > active_state().lastart ? active_state().absfirst
                                                                         : reader_state().art + 1;
        thread_state().artp = ref_of_num(reader_state().art);
        if (reader_state().art <= active_state().lastart) thread_state().reread = true;
        thread_state().srchahead = 0;
        return as_step;
    case 'P':
        reader_state().art--;
        thread_state().artp = ref_of_num(reader_state().art);
        break;
    case 'T':
    case 'a':
    case 's':
    case 't':
        return enter_selector(line, c);
    default:
        return not_a_command();
    }
    // _P goes on as the last step of P, with the key not P
    if (reader_state().art >= active_state().absfirst) {
        thread_state().reread = true;
        thread_state().srchahead = 0;
        return as_step;
    }
    printf(switches().verbose ? "\nThere are no%s%s articles prior to this one.\n"
                              : "\nNo previous%s%s articles\n",
           " unread", reader_state().selected_only ? " selected" : "");
    back_to_current();
    return as_prompt;
}

// Serves p (any is false) and P (any is true). p walks back over read, missing and unfetchable
// articles until it drops below firstart; if that fails, it takes position at absfirst and goes
// through the same final step and message as P. Going back counts as an explicit move, hence
// s_follow_temp.
static int previous(bool any) {
    group_loop().s_follow_temp = true;
    if (!any) {
        for (;;) {
            dec_art(reader_state().selected_only, false);
            if (reader_state().art < read_marks_state().firstart) break;
            if (!(flags_of(reader_state().art) & (af_read | af_missing)) &&
                parseheader(reader_state().art)) {
                thread_state().srchahead = 0;
                return as_step;
            }
        }
        reader_state().art = active_state().absfirst;
        thread_state().artp = ref_of_num(reader_state().art);
    }
    dec_art(false, true);
    if (reader_state().art >= active_state().absfirst) {
        thread_state().reread = true;
        thread_state().srchahead = 0;
        return as_step;
    }
    printf(switches().verbose ? "\nThere are no%s%s articles prior to this one.\n"
                              : "\nNo previous%s%s articles\n",
           any ? "" : " unread", reader_state().selected_only ? " selected" : "");
    back_to_current();
    return as_prompt;
}

// The brackets move within the reply tree: [ and { go up to the parent or root, ] and } to a leaf,
// ( and ) to a sibling. The target may well have been read, so reread is set to get it past the
// skip test in show_article. A failed move leaves the flags alone and just prompts.
static int tree_move(char key) {
    if (no_article()) return as_prompt;
    if (not_threaded()) return as_prompt;
    bool found = false;
    switch (key) {
    case '[':
    case '{':
        found = find_parent(key == '{');
        if (!found)
            printf(switches().verbose ? "\nThere is no %s article prior to this one.\n"
                                      : "\nNo prior %s.\n",
                   key == '[' ? "parent" : "root");
        break;
    case ']':
    case '}':
        found = find_leaf(key == '}');
        if (!found)
            fputs(switches().verbose ? "\nThis is the last leaf in this tree.\n" : "\nLast leaf.\n",
                  stdout);
        break;
    default:
        found = key == '(' ? find_prev_sib() : find_next_sib();
        if (!found)
            printf(switches().verbose ? "\nThis article has no %s sibling.\n"
                                      : "\nNo %s sibling.\n",
                   key == '(' ? "previous" : "next");
        break;
    }
    if (!found) return as_prompt;
    thread_state().reread = true;
    group_loop().s_follow_temp = true;
    return as_step;
}

// Reads the rest of a scoring or virtual-group line after its notice.
static bool read_line_after(CommandLine& line, const char* notice, const char* start) {
    // Puts the start character at the front of the buffer, with a DEL in place of its terminator,
    // and lets finish_command take the rest. The callers therefore pass on line.text + 1, which
    // skips the start character, and ignore the line when false comes back.
    strcpy(line.text, start);
    line.text[strlen(start)] = '\177';
    fputs(notice, stdout);
    fflush(stdout);
    return finish_command(line, true);
}

// Carries out 'n'. A result of -1 is no loop step: it tells art_switch to treat the key as ^N,
// which happens in an unthreaded group while search-ahead is on.
static int next_command(CommandLine& line) {
    int d = default_key_rule();
    if (d >= 0) return d;
    if (reader_state().art > active_state().lastart) {
        // Past the end, 'n' leaves a group with nothing unread. With unread articles left it
        // starts over at the top one, or goes back to the scan or virtual group that the reader
        // came from.
        if (newsrc_state().toread[top_state().ng] <= 0) return as_leave;
        top_article();
        if (group_loop().sa_in) return as_to_scan;
        if (group_loop().sv_reading) return as_leave_next;
        thread_state().srchahead = 0;
        return as_step;
    }
    if (switches().scanon && !top_state().ThreadedGroup && thread_state().srchahead) {
        *line.text = 016;
        return -1;
    }
    if (group_loop().sa_in && top_state().ThreadedGroup) {
        // The old record is kept because inc_art changes artp. Coming from the scan, 'n' stays
        // among the articles only as long as the next one belongs to the same unit: the thread for
        // sel_mode 0, the subject for sel_mode 1. Crossing that border returns to the scan list.
        art_ref old = thread_state().artp;
        inc_art(reader_state().selected_only, false);
        article_rec *o = rec_of(old), *a = rec_of(thread_state().artp);
        if (!o || !a) return as_to_scan;
        if (thread_state().sel_mode == 0 &&
            (!o->subject || !a->subject || o->subject->thread != a->subject->thread))
            return as_to_scan;
        if (thread_state().sel_mode == 1 && o->subject != a->subject) return as_to_scan;
        if (thread_state().sel_mode == 2 && util_state().s_default_cmd) return as_to_scan;
    } else {
        inc_art(reader_state().selected_only, false);
        if (reader_state().art > active_state().lastart) top_article();
    }
    thread_state().srchahead = 0;
    return as_step;
}

// The article-level commands, one handler per key (or group of keys that
// share one); each returns the loop's next step.

static int cmd_next_any(CommandLine&, unsigned char) {
    int d = default_key_rule();
    if (d >= 0) return d;
    if (reader_state().art > active_state().lastart) {
        // N from past the end wraps to the first article in subject order, or to absfirst when no
        // subjects are known. If that record is absent or flagged missing, one more unrestricted
        // step is taken.
        art_ref first = cache_state().first_subject ? first_art(cache_state().first_subject) : 0;
        if (first)
            set_current(first);
        else {
            reader_state().art = active_state().absfirst;
            thread_state().artp = ref_of_num(reader_state().art);
        }
        article_rec* a = rec_of(thread_state().artp);
        if (!a || (a->flags & af_missing)) inc_art(false, true);
        thread_state().forcelast = true;
    } else {
        inc_art(false, true);
        thread_state().reread = true;
    }
    thread_state().srchahead = 0;
    return as_step;
}

// ^N and ^P
static int cmd_same_subject(CommandLine& line, unsigned char key) {
    // Tries the direct move among articles of the same subject first and runs a search with the
    // same key only when that finds nothing. The default-key rule applies to ^N alone, since ^P is
    // an explicit step back.
    bool fwd = key == 016;
    if (fwd) {
        int d = default_key_rule();
        if (d >= 0) return d;
    }
    if (fwd ? next_art_with_subj() : prev_art_with_subj()) return as_step;
    return run_search(line, static_cast<char>(key));
}

// Works as a toggle, because show_article stores the article being left as the recent one. With 20
// on show and 12 recent, '-' goes to 12 and makes 20 recent, so a second '-' returns to 20. A
// negative recent_art leaves the group with exit code 2 instead.
static int cmd_recent(CommandLine&, unsigned char) {
    if (group_loop().recent_art >= 0) {
        reader_state().art = group_loop().recent_art;
        thread_state().artp = thread_state().recent_artp;
        thread_state().reread = true;
        thread_state().forcelast = true;
        if (thread_state().srchahead) thread_state().srchahead = -1;
        return as_step;
    }
    group_loop().exit_code = 2;
    return as_leave;
}

static int cmd_top(CommandLine&, unsigned char) {
    top_article();
    thread_state().srchahead = 0;
    return as_step;
}

// forcelast is what makes this stop at the end-of-group prompt. Without it, end_of_group would
// report a group with nothing unread as finished and the loop would leave.
static int cmd_end(CommandLine&, unsigned char) {
    reader_state().art = active_state().lastart + 1;
    thread_state().artp = 0;
    thread_state().forcelast = true;
    thread_state().srchahead = 0;
    return as_step;
}

static int cmd_numnum(CommandLine& line, unsigned char) {
    thread_state().forcelast = true;
    int r = numnum(line);
    if (r == 1) return as_read_key;
    if (r == 2) {
        thread_state().reread = true;
        if (thread_state().srchahead) thread_state().srchahead = -1;
        return as_step;
    }
    return as_prompt;
}

static int cmd_search(CommandLine& line, unsigned char key) {
    thread_state().reread = true;
    term_state().page_line = 1;
    return run_search(line, static_cast<char>(key));
}

static int cmd_kill_subject(CommandLine& line, unsigned char) {
    if (no_article()) return as_prompt;
    if (article_rec* a = rec_of(thread_state().artp); a && a->subject)
        kill_subject(a->subject, kill_all);
    // Killing through the subject record suffices only when the group is threaded and the cache
    // reaches the last article. Otherwise a 'k' search goes on to look for further articles with
    // this subject.
    if (top_state().ThreadedGroup && cache_state().last_cached >= active_state().lastart)
        return back_to_list();
    return run_search(line, 'k');
}

static int cmd_kill_subject_search(CommandLine& line, unsigned char) {
    if (no_article()) return as_prompt;
    line.text[0] = 'K';
    art_search(line, line.text, sizeof line.text, false);
    // The search runs for its effect, so the position is restored before the subject is looked up.
    // Without that the kill could hit the subject of whichever article the search ended on.
    back_to_current();
    if (article_rec* a = rec_of(thread_state().artp); a && a->subject)
        kill_subject(a->subject, kill_all);
    return back_to_list();
}

static int cmd_kill_subthread(CommandLine&, unsigned char) {
    if (no_article()) return as_prompt;
    if (top_state().ThreadedGroup)
        kill_subthread(thread_state().artp, kill_all);
    else
        mark_as_read();
    return back_to_list();
}

// In an unthreaded group this falls back to killing by subject, under the same cache test as 'k'.
// In a threaded one it kills the whole thread and returns to the scan whenever the reader came
// from it, whatever the follow flags say, which differs from back_to_list.
static int cmd_kill_thread(CommandLine& line, unsigned char) {
    if (no_article()) return as_prompt;
    if (!top_state().ThreadedGroup) {
        if (article_rec* a = rec_of(thread_state().artp); a && a->subject)
            kill_subject(a->subject, kill_all);
        if (cache_state().last_cached >= active_state().lastart) return back_to_list();
        return run_search(line, 'k');
    }
    if (article_rec* a = rec_of(thread_state().artp); a && a->subject)
        kill_thread(a->subject->thread, kill_all);
    if (group_loop().sa_in) return as_to_scan;
    if (group_loop().sv_reading && !group_loop().sv_follow && !group_loop().s_follow_temp)
        return as_leave_next;
    return as_step;
}

static int cmd_mark_read(CommandLine&, unsigned char) {
    putchar('\n');
    mark_as_read();
    return as_prompt;
}

static int cmd_unmark(CommandLine&, unsigned char) {
    if (reader_state().art >= active_state().absfirst &&
        reader_state().art <= active_state().lastart) {
        onemore(reader_state().art);
        printf("\nArticle %ld marked as still unread.\n", static_cast<long>(reader_state().art));
    }
    return as_prompt;
}

static int cmd_delay_unmark(CommandLine&, unsigned char) {
    if (reader_state().art <= active_state().lastart) {
        // The article is noted for its later return and then counted as read, so it drops out of
        // the present pass while still coming back.
        delay_unmark(reader_state().art);
        oneless_artnum(reader_state().art);
        printf("\nArticle %ld will return.\n", static_cast<long>(reader_state().art));
    }
    return as_prompt;
}

static int cmd_catchup(CommandLine& line, unsigned char) {
    char r = ask_catchup(line);
    if (r == 'n') return as_prompt;
    if (r == 'u') return as_leave;
    // Placing art past the end with forcelast off lets end_of_group decide. If nothing was kept,
    // toread is 0 and the group is left; if 5 were kept, the end prompt appears and reports 5
    // still unread.
    reader_state().art = active_state().lastart + 1;
    thread_state().artp = 0;
    thread_state().forcelast = false;
    return as_step;
}

// A and T
static int cmd_memorize(CommandLine& line, unsigned char key) {
    if (no_article()) return as_prompt;
    if (key == 'T' && not_threaded()) return as_prompt;
    char r = ask_memorize(line, static_cast<char>(key));
    // After a kill the loop steps on from the article; after a selection, a clear or an abort the
    // reader stays at the prompt.
    return r == ',' || r == 'j' ? as_step : as_prompt;
}

static int cmd_entire_tree(CommandLine&, unsigned char) {
    putchar('\r');
    tputs_str(switches().erase_screen && switches().can_home_clear ? term_state().CD
                                                                   : term_state().CE);
    fflush(stdout);
    term_state().page_line = 1;
    entire_tree(thread_state().curr_artp);
    return as_prompt;
}

static int cmd_thread_perform(CommandLine& line, unsigned char) {
    term_state().page_line = 1;
    if (thread_perform(line) == 0) return as_read_key;
    putchar('\n');
    back_to_current();
    return as_prompt;
}

// Turning do_hiding off lasts for one showing. show_article turns it on again once the pager
// finishes in the ordinary way, so the next article has its header hiding back.
static int cmd_show_all_headers(CommandLine&, unsigned char) {
    if (reader_state().art <= active_state().lastart) {
        thread_state().reread = true;
        pager_state().do_hiding = false;
    }
    return as_step;
}

// ^R and ^X
static int cmd_rot13(CommandLine&, unsigned char key) {
    // ^X (octal 30) turns the rotation on and ^R turns it off, both showing the article again from
    // its start. Past the end, forcelast takes the place of reread, so the end prompt comes back
    // instead of the group being left.
    pager_state().rotate = key == 030;
    if (reader_state().art > active_state().lastart)
        thread_state().forcelast = true;
    else
        thread_state().reread = true;
    return as_step;
}

// ^B, B and b
static int cmd_back_page(CommandLine&, unsigned char key) {
    if (reader_state().art <= active_state().lastart) {
        thread_state().reread = true;
        clear_screen();
        pager_state().do_fseek = true;
        // B goes back a single line. The other keys go back a screen less two lines: with 24 lines
        // and topline 50 the target is 28. do_fseek keeps show_article from resetting the position
        // that back_page sets up.
        back_page(key == 'B' ? pager_state().topline - 1
                             : pager_state().topline - term_state().LINES + 2);
    }
    return as_step;
}

static int cmd_check_mail(CommandLine&, unsigned char) {
    putchar('\r');
    tputs_str(term_state().CE);
    // The forced check leaves the mail count at 1, so the setmail call in the prompt that follows
    // shows the new result without looking at the file again.
    setmail(true);
    return as_prompt;
}

static int cmd_save_article(CommandLine& line, unsigned char) {
    if (!save_article(line)) return as_read_key;
    // Drops an interrupt taken during the save, so that the command loop does not act on it at the
    // next key.
    int_count = 0;
    return as_prompt;
}

static int cmd_help(CommandLine&, unsigned char) {
    int k = help_art();
    // A key pressed to get out of the help is pushed back and runs as the next command.
    if (k > 0) pushchar(static_cast<char>(k));
    return as_prompt;
}

static int cmd_score_append(CommandLine& line, unsigned char) {
    if (read_line_after(line, "\nEnter score append command or type RETURN for a menu\n", ":"))
        sc_append(line.text + 1);
    return as_prompt;
}

static int cmd_score(CommandLine& line, unsigned char) {
    if (read_line_after(line, "\nEnter scoring command or type RETURN for a menu\n", ":"))
        sc_score_cmd(line.text + 1);
    return as_prompt;
}

static int cmd_virtual_group(CommandLine& line, unsigned char) {
    if (read_line_after(line, "\nType virtual group command or RETURN for menu.\n", ">") &&
        sv_online_from_article(line.text + 1))
        return as_leave_quick;
    return as_prompt;
}

struct ArtCommand {
    // Each character of the string is one key bound to the handler, so the NUL that ends the
    // string cannot itself be bound.
    const char* keys;
    // Receives the key that was pressed, which is how handlers serving several keys tell them
    // apart. The result is an as_ code for command_loop.
    int (*run)(CommandLine& line, unsigned char key);
};

// A key listed twice would go to the later entry, because the lookup table is filled in this
// order. 'n' is absent on purpose of the dispatch: art_switch deals with it before looking here.
static const ArtCommand art_commands[] = {
    {"N", cmd_next_any},
    {"\016\020", cmd_same_subject},
    {"p", [](CommandLine&, unsigned char) -> int { return previous(false); }},
    {"P", [](CommandLine&, unsigned char) -> int { return previous(true); }},
    {"-", cmd_recent},
    {"^", cmd_top},
    {"$", cmd_end},
    {".123456789", cmd_numnum},
    {"/?", cmd_search},
    {"k", cmd_kill_subject},
    {"K", cmd_kill_subject_search},
    {",", cmd_kill_subthread},
    {"J", cmd_kill_thread},
    {"j", cmd_mark_read},
    {"m", cmd_unmark},
    {"M", cmd_delay_unmark},
    {"Y",
     [](CommandLine& line, unsigned char) -> int {
         yankback(line);
         top_article();
         return as_step;
     }},
    {"c", cmd_catchup},
    {"u",
     [](CommandLine&, unsigned char) -> int {
         newsrc_state().rcchar[top_state().ng] = '!';
         return as_leave;
     }},
    {"q", [](CommandLine&, unsigned char) -> int { return as_leave; }},
    {"Q",
     [](CommandLine&, unsigned char) -> int {
         group_loop().exit_code = 1;
         return as_leave;
     }},
    {"U", [](CommandLine& line, unsigned char) -> int { return set_unread(line); }},
    {"+", [](CommandLine& line, unsigned char) -> int { return enter_selector(line, '+'); }},
    {";",
     [](CommandLine&, unsigned char) -> int {
         group_loop().sa_go_explicit = true;
         return as_to_scan;
     }},
    {"AT", cmd_memorize},
    {"[{]}()",
     [](CommandLine&, unsigned char key) -> int { return tree_move(static_cast<char>(key)); }},
    {"<>",
     [](CommandLine&, unsigned char key) -> int {
         if (key == '<')
             visit_prev_thread();
         else
             visit_next_thread();
         return as_step;
     }},
    {"t", cmd_entire_tree},
    {":", cmd_thread_perform},
    {"=", [](CommandLine&, unsigned char) -> int { return subject_list(); }},
    {"#",
     [](CommandLine&, unsigned char) -> int {
         printf(switches().verbose ? "\nThe last article is %ld.\n" : "\n%ld\n",
                static_cast<long>(active_state().lastart));
         return as_prompt;
     }},
    {"v", cmd_show_all_headers},
    {"\022\030", cmd_rot13},
    {"X",
     [](CommandLine&, unsigned char) -> int {
         // Flips the rotation and redraws from the current top line, so the reader keeps their
         // place, whereas ^R and ^X set it outright and start the article over.
         pager_state().rotate = !pager_state().rotate;
         return redraw_article();
     }},
    {"\fl", [](CommandLine&, unsigned char) -> int { return redraw_article(); }},
    {"\002Bb", cmd_back_page},
    {"\036", cmd_check_mail},
    {"\026",
     [](CommandLine&, unsigned char) -> int {
         verify_sig();
         return as_prompt;
     }},
    {"\013",
     [](CommandLine&, unsigned char) -> int {
         edit_kfile(true);
         return as_prompt;
     }},
    {"!",
     [](CommandLine& line, unsigned char) -> int {
         return escapade(line) ? as_read_key : as_prompt;
     }},
    {"&",
     [](CommandLine& line, unsigned char) -> int {
         return switcheroo(line) ? as_read_key : as_prompt;
     }},
    {"sSwWe|", cmd_save_article},
    {"E",
     [](CommandLine&, unsigned char) -> int {
         if (decode_active())
             decode_end();
         else
             putchar('\n');
         return as_prompt;
     }},
    {"rR",
     [](CommandLine&, unsigned char key) -> int {
         reply(key == 'R');
         return as_prompt;
     }},
    {"fF",
     [](CommandLine& line, unsigned char key) -> int {
         followup(line, key == 'F');
         // Makes the next refresh_group ask for new articles even in the middle of the group, so
         // that a follow-up just posted can turn up without first reaching the end.
         group_loop().forcegrow = true;
         return as_prompt;
     }},
    {"\006",
     [](CommandLine&, unsigned char) -> int {
         forward();
         return as_prompt;
     }},
    {"C",
     [](CommandLine&, unsigned char) -> int {
         cancel_article();
         return as_prompt;
     }},
    {"zZ",
     [](CommandLine&, unsigned char key) -> int {
         supersede_article(key == 'Z');
         return as_prompt;
     }},
    {"h", cmd_help},
    {"H",
     [](CommandLine&, unsigned char) -> int {
         sh_main();
         return as_prompt;
     }},
    {"\"", cmd_score_append},
    {"'", cmd_score},
    {"\005",
     [](CommandLine&, unsigned char) -> int {
         sc_score_cmd("e");
         eat_typeahead();
         return as_prompt;
     }},
    {"V", cmd_virtual_group},
    {"_", [](CommandLine& line, unsigned char) -> int { return two_key(line); }},
};

int art_switch(CommandLine& line) {
    // Built on the first call and kept for later ones. The array starts out zeroed, so a key
    // without an entry yields a null handler and ends in not_a_command. Going through unsigned
    // char keeps keys above 127 from becoming negative indexes.
    static const auto by_key = [] {
        std::array<int (*)(CommandLine&, unsigned char), 256> t{};
        for (const ArtCommand& c : art_commands)
            for (const char* k = c.keys; *k; k++)
                t[static_cast<unsigned char>(*k)] = c.run;
        return t;
    }();
    setdef(line, top_state().dfltcmd.c_str());
    printcmd(line);
    unsigned char key = static_cast<unsigned char>(*line.text);
    // 'n' comes first because it may turn into ^N instead of giving a loop step. In that case the
    // changed key goes through the table like a typed one.
    if (key == 'n') {
        int r = next_command(line);
        if (r >= 0) return r;
        key = 016; // the subject scan turned n into ^N
    }
    if (auto run = by_key[key]) return run(line, key);
    return not_a_command();
}

// ------------------------------------------------------------------ the loop

static void leave_group(CommandLine& line, bool quick) {
    // A quick leave keeps the decode, the article file and in_ng as they are. With use_runback on,
    // the step that drops selections and brings back delayed articles is skipped too, but the
    // marks are still folded.
    kill_leave(line);
    sa_cleanup();
    sc_cleanup();
    if (!quick) {
        if (decode_active()) decode_end();
        chase_xrefs(false);
        reader_state().in_ng = false;
        artclose();
    }
    if (!reader_state().use_runback) {
        putchar('\n');
        deselect_all();
        yankback(line);
    }
    // Folding the flags into the newsrc line has to follow yankback, so that articles brought back
    // as unread are part of it, and has to come before write_rc, which puts the result on disk.
    bits_to_rc();
    reader_state().doing_ng = false;
    // the group's marks reach the disk as it is left, not only at the end
    // of the run: a kill or a lost server later keeps them
    if (!switches().unsafe_rc_saves || !(top_state().write_less || virtual_scan_state().sv_loop)) {
        write_rc();
        reader_state().rc_changed = false;
    }
    // The loop state is one static object that outlives the group, so a leftover scan flag would
    // otherwise send the next group's first command into the scan.
    group_loop().sa_in = group_loop().sa_go = false;
}

// What the walk hands to the prompt besides as_prompt and as_read_key.
constexpr int kDispatch = -1;   // a command is in the line already
constexpr int kWalkOn = -2;     // not an article to show
constexpr int kEndOfGroup = -3; // nothing left: leave

// New articles are looked for past the end, or when a command asked.
static void refresh_group(CommandLine& line) {
    // The old end is remembered because grow_ng can raise lastart. Suppose lastart was 100 and art
    // is 101 when the group grows to 105: normally 101 is now a new article and gets shown, but
    // with forcelast on art moves to 106, so a reader who asked for the end still gets it.
    art_num last = active_state().lastart;
    if ((reader_state().art > last || group_loop().forcegrow) &&
        !switches().keep_the_group_static) {
        group_loop().forcegrow = false;
        // A failed group request is reported and the server connection ended, after which reading
        // goes on with the articles already known.
        if (!nntp_group(reader_state().ngname.c_str(), top_state().ng)) {
            fprintf(stderr, "Your server went south for the winter:\n%s\n",
                    server_state().ser_line);
            server_end();
        }
        if (newsrc_state().ngmax[top_state().ng] > active_state().lastart)
            grow_ng(line, newsrc_state().ngmax[top_state().ng]);
        if (thread_state().forcelast && reader_state().art > last)
            reader_state().art = active_state().lastart + 1;
    }
}

// Past the last article: the end-of-group prompt.
static int end_of_group(CommandLine& line) {
    reader_state().art = active_state().lastart + 1;
    // The selected articles are used up but others are unread, so a '+' is placed in the line as
    // though typed and the selector opens without an end prompt. The position goes back first, so
    // that the selector starts from the last article shown.
    if (!thread_state().forcelast && newsrc_state().toread[top_state().ng] > 0 &&
        reader_state().selected_only && !reader_state().selected_count) {
        back_to_current();
        strcpy(line.text, "+");
        return kDispatch; // the selector at once
    }
    count_subjects(0);
    // Going past the end counts as a move: the last article shown becomes the recent one, which
    // lets '-' return to it from the end prompt. The test keeps a repeated end prompt from
    // overwriting it.
    if (group_loop().curr_art != reader_state().art) {
        group_loop().recent_art = group_loop().curr_art;
        thread_state().recent_artp = thread_state().curr_artp;
        group_loop().curr_art = reader_state().art;
        thread_state().curr_artp = 0;
    }
    // A reader who came from the scan gets the scan again in place of the end prompt; dispatch
    // sees sa_go and runs it without waiting for a key.
    if (group_loop().sa_in) {
        group_loop().sa_go = true;
        return kDispatch;
    }
    if (switches().erase_screen)
        tputs_str(term_state().CL);
    else
        fputs("\n\n", stdout);
    printf(switches().verbose ? "End of newsgroup %s." : "End of %s",
           reader_state().ngname.c_str());
    long left = newsrc_state().toread[top_state().ng];
    if (left > 0) {
        // In selected-only reading the total is split in two: with 12 unread of which 3 are
        // selected it prints 3 + 9.
        if (reader_state().selected_only)
            printf("  (%ld + %ld articles still unread)", reader_state().selected_count,
                   left - reader_state().selected_count);
        else
            printf("  (%ld article%s still unread)", left, left == 1 ? "" : "s");
    }
    // A redirected or disabled group stops at the prompt even with nothing unread, so that the
    // notice can be read; the automatic leave below applies only to groups without one.
    if (active_state().is_redirected) {
        if (active_state().redirected.empty())
            fputs("\n\n** This group has been disabled by your news admin **", stdout);
        else
            printf("\n\n** Please start using %s **", active_state().redirected.c_str());
    } else if (left <= 0 && !thread_state().forcelast)
        return kEndOfGroup;
    reader_state().mode = 'e';
    group_loop().prompt = article_prompt;
    thread_state().srchahead = 0;
    fputs("\n\n", stdout);
    return as_prompt;
}

// The article at `art`, through the pager.
static int show_article(CommandLine& line) {
    thread_state().artp = ref_of_num(reader_state().art);
    // An unrequested article is passed over if it lies before absfirst, is read or missing, or is
    // unselected while only selected ones are wanted. reread overrides the whole test, which is
    // why commands that go to a particular article set it.
    if (!thread_state().reread &&
        (reader_state().art < active_state().absfirst ||
         (flags_of(reader_state().art) & (af_read | af_missing)) ||
         (reader_state().selected_only && !(flags_of(reader_state().art) & af_sel)))) {
        inc_art(reader_state().selected_only, false);
        return kWalkOn;
    }
    // The recent pair is updated only when the article really changes. A redraw of the same one
    // would otherwise make it its own recent article and '-' would have nowhere to go.
    if (thread_state().artp != thread_state().curr_artp ||
        reader_state().art != group_loop().curr_art) {
        group_loop().recent_art = group_loop().curr_art;
        thread_state().recent_artp = thread_state().curr_artp;
        group_loop().curr_art = reader_state().art;
        thread_state().curr_artp = thread_state().artp;
    }
    if (!parseheader(reader_state().art)) {
        oneless_artnum(reader_state().art);
        inc_art(reader_state().selected_only, false);
        return as_prompt;
    }
    // Without a requested position the article starts from its top. do_fseek means that a redraw
    // or back-page command has already chosen artline and topline, and these must survive.
    if (!pager_state().do_fseek) {
        pager_state().artline = 0;
        pager_state().topline = -1;
    }
    tputs_str(term_state().CL);
    int r = 0;
    if (artopen(reader_state().art)) {
        r = do_article(line);
    } else {
        printf("%s: article is not available.\n", reader_state().ngname.c_str());
        vwtary(pager_state().artline, 0);
        group_loop().prompt = article_prompt;
        thread_state().srchahead = 0;
    }
    if (r == 1) return kDispatch; // the pager's key is in the line
    // Result 1 returned above without marking, since a command broke off the paging. Result 3 also
    // leaves the article unmarked and keeps the hiding and rotation settings. An article that
    // could not be opened has r still at 0 and is therefore marked as read.
    if (r != 3) {
        if (reader_state().art >= active_state().absfirst) mark_as_read();
        pager_state().do_hiding = true;
        pager_state().rotate = false;
    }
    return as_prompt;
}

// The command the article scan or art_switch makes of the key in `line`.
static int dispatch(CommandLine& line) {
    // sa_go asks for the scan to run before any key is looked at, and is cleared first so that a
    // later request starts afresh. Results 0, -1, -2, -4 and -5 are complete in themselves, with
    // -5 and -4 giving exit codes 3 and 4; others pass the key in the line to art_switch.
    if (group_loop().sa_go) {
        group_loop().sa_go = false;
        int s = sa_main();
        if (s == 0) return as_step;
        if (s == -5 || s == -4) {
            group_loop().exit_code = s == -5 ? 3 : 4;
            return as_leave;
        }
        if (s == -2 || s == -1) return as_leave;
        if (s == -3) term_state().lastchar = line.key();
        return art_switch(line);
    }
    group_loop().sa_go = false;
    return art_switch(line);
}

// Prompts and dispatches until a command moves on (as_step) or leaves
// (the leave result).
static int command_loop(CommandLine& line, int next) {
    // The value in next decides how a round begins: as_prompt prints and reads, as_read_key reads
    // without printing, and kDispatch goes straight to the command already in the line.
    for (;;) {
        if (next == as_prompt) show_prompt();
        if (next == as_prompt || next == as_read_key) {
            // Both flags hold for one step. They are cleared before the next command is read, so a
            // handler that wants a reread or a stop at the end has to set them again.
            thread_state().reread = false;
            thread_state().forcelast = false;
            eat_typeahead();
            cache_until_key();
            // Background caching runs while waiting for a key, so the position is set to the
            // article on show right before the command is read; handlers then act on what the
            // reader sees.
            back_to_current();
            // Zeroed so that a nonzero value after getcmd can be put down to that read. An
            // interrupt then gives a new prompt; a broken-off read without one is turned into a
            // form feed, which redraws the page, unless the screen has more than 99 lines.
            errno = 0;
            getcmd(line);
            if (errno || line.key() == '\f') {
                if (term_state().LINES > 99 || int_count) {
                    int_count = 0;
                    putchar('\n');
                    next = as_prompt;
                    continue;
                }
                line.text[0] = '\f';
            }
        }
        read_marks_state().output_chase_phrase = true;
        int r = dispatch(line);
        if (r == as_step) return as_step;
        if (r == as_read_key || r == as_prompt) {
            next = r;
            continue;
        }
        if (r == as_to_scan) {
            // The scan is entered by going round once more with nothing to read: sa_go is set and
            // dispatch calls sa_main straight away.
            group_loop().sa_go = true;
            next = kDispatch;
            continue;
        }
        if (r == as_leave_next) group_loop().exit_code = 4;
        return r;
    }
}

// Returns -1 when the group could not be opened, in which case nothing has to be undone. Otherwise
// the result is exit_code: 0 for an ordinary leave, 1 after Q, 2 after '-' with no recent article,
// 3 for the previous group and 4 for the next. The caller's mode is put back on the way out.
int do_newsgroup(const char* start_cmds) {
    CommandLine& line = command_line();
    char oldmode = reader_state().mode;
    backpage_init();
    reset_charsubst();
    group_loop().exit_code = 0;
    reader_state().extractdest.clear();
    reader_state().extractprog.clear();
    if (!access_ng()) return -1;
    // Search-ahead starts at -1 when scanon is set, the group is unthreaded and at least scanon
    // articles are unread. With scanon 3, a group with 5 unread starts with it on and one with 2
    // starts with it off.
    thread_state().srchahead = switches().scanon && !top_state().ThreadedGroup &&
                                       newsrc_state().toread[top_state().ng] >= switches().scanon
                                   ? -1
                                   : 0;
    // Entering a group with nothing unread should stop at the end prompt; with this off, the first
    // end_of_group would leave at once.
    thread_state().forcelast = true;
    thread_state().curr_artp = thread_state().recent_artp = 0;
    // One past the last article stands for nothing shown yet, so the first article displayed
    // differs from it and is recorded as current.
    group_loop().curr_art = group_loop().recent_art = active_state().lastart + 1;
    group_loop().prompt = article_prompt;
    if (!reader_state().use_runback) writelast();
    kill_enter(line);
    sc_init(start_cmds && *start_cmds == ';');
    // In this mode the work is done by kill_enter on entry: the group is left again before an
    // article is shown, and its marks are still folded and saved.
    if (reader_state().use_runback) {
        leave_group(line, false);
        reader_state().mode = oldmode;
        return group_loop().exit_code;
    }
    // With no articles selected, selected-only reading would skip the whole group, so it is turned
    // off before top_article picks the starting point.
    if (!reader_state().selected_count) reader_state().selected_only = false;
    top_article();
    pager_patterns(getval("HIDELINE", nullptr), getval("PAGESTOP", nullptr));
    reader_state().doing_ng = true;
    reader_state().rc_changed = true;
    if (!switches().unsafe_rc_saves) read_marks_state().checkcount = 0;
    pager_state().do_fseek = false;
    group_loop().s_follow_temp = false;
    bool pending_start = start_cmds != nullptr;
    for (;;) {
        reader_state().mode = 'a';
        refresh_group(line);
        int next;
        // Start commands run once, from a position past the last article, so they act on the group
        // and not on some article. They are pushed as input and read as keys without a prompt; an
        // empty string pushes nothing and, if no other input waits, gives an ordinary prompt.
        if (pending_start) {
            pending_start = false;
            hide_pending();
            pushstring(start_cmds, 0);
            group_loop().curr_art = reader_state().art = active_state().lastart + 1;
            thread_state().artp = thread_state().curr_artp = 0;
            next = macro_pending() || input_pending() ? as_read_key : as_prompt;
        } else if (reader_state().art > active_state().lastart)
            next = end_of_group(line);
        else
            next = show_article(line);
        if (next == kEndOfGroup) break;
        // A skipped article has already moved the position on, so the walk goes round again
        // without a prompt until it finds one to show or reaches the end.
        if (next == kWalkOn) continue;
        int r = command_loop(line, next);
        if (r == as_step) continue;
        leave_group(line, r == as_leave_quick);
        reader_state().mode = oldmode;
        return group_loop().exit_code;
    }
    leave_group(line, false);
    reader_state().mode = oldmode;
    return group_loop().exit_code;
}

} // namespace vonk
