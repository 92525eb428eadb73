// Commands over many articles: number lists and ranges, ':' on the selected
// articles, the one-letter interpreter `perform`, '!' and '&'.
#include "ngstuff.h"

#include "artsrch.h"
#include "bits.h"
#include "cache.h"
#include "decode.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "macro.h"
#include "ngdata.h"
#include "respond.h"
#include "rthread.h"
#include "rtselect.h"
#include "rttree.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"
#include "thread.h"
#include "util.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace vonk {

namespace {

// Runs command letters over articles. numnum picks the articles from a typed number list and
// thread_perform from the selection; both hand a fresh copy of the commands to perform for each
// article or thread, and stop when it returns a negative value. perform looks each letter up in
// perform_commands, whose handlers act on the current article in reader_state().art and
// thread_state().artp, so the callers set these before each run. Shell and switch commands are
// copied to the command line, where escapade and switcheroo read them; these two also go back to
// the directory they started in.
std::string current_dir() {
    char where[PATH_MAX];
    return getcwd(where, sizeof where) ? where : ".";
}

// Used where going on in the wrong directory is not acceptable; the [[noreturn]] rests on
// sig_catcher(0) not coming back.
[[noreturn]] void cannot_chdir(const std::string& dir) {
    printf("Can't chdir to directory %s\n", dir.c_str());
    sig_catcher(0);
}

// What the copying commands take: the whole rest with `one_command`,
// else the rest up to the next ':'.
size_t rest_length(const char* s) {
    // For "s ~/x:m" this gives 5, leaving m as the next command, or all 7 with one_command.
    return art_search_state().one_command ? strlen(s) : strcspn(s, ":");
}

long art_long() {
    return static_cast<long>(reader_state().art);
}

} // namespace

// One command letter of a command list; `s` points at it and a handler
// that takes the rest of the list moves it to the last character it used.
struct PerformStep {
    CommandLine& line; // the commands that take the rest of the list run from it, as if typed
    // Refers to perform's own loop pointer, so a handler's advance is seen there; the loop's s++
    // then steps past the last character used.
    char*& s;
    bool thread; // a 'T' came before: act on the thread, and remember it
};

// J, and j after T
static int perform_junk_thread(PerformStep& p) {
    // Without an article record there is no thread to act on, and nothing happens. A nonzero
    // sel_mode widens the kill to the subject, otherwise to the thread.
    if (thread_state().artp) {
        int kf = kill_all | (p.thread ? kill_remember : 0);
        if (thread_state().sel_mode)
            kill_arts_subject(thread_state().artp, kf);
        else
            kill_arts_thread(thread_state().artp, kf);
    }
    return 0;
}

static int perform_junk(PerformStep& p) {
    if (p.thread) return perform_junk_thread(p);
    // An article already read is not counted off again. One without a record can still be marked
    // by its number.
    if (!(flags_of(reader_state().art) & af_read)) {
        if (thread_state().artp)
            set_read(thread_state().artp);
        else
            oneless_artnum(reader_state().art);
        if (switches().verbose) fputs("\tJunked", stdout);
    }
    // While rereading, the article is read already, so the selection is dropped outside the test
    // above.
    if (cache_state().sel_rereading && thread_state().artp) deselect_article(thread_state().artp);
    return 0;
}

// Unlike j, this goes by the article number even when there is a record, and a T before it changes
// nothing.
static int perform_kill(PerformStep&) {
    if (!(flags_of(reader_state().art) & af_read)) {
        oneless_artnum(reader_state().art);
        if (switches().verbose) fputs("\tKilled", stdout);
    }
    if (cache_state().sel_rereading && thread_state().artp) deselect_article(thread_state().artp);
    return 0;
}

// + selects the article, ++ (or T+) its thread or subject
static int perform_select(PerformStep& p) {
    char*& s = p.s;
    if (!thread_state().artp) return 0;
    if (p.thread || s[1] == '+') {
        // The second + is used up here, or the loop would take it as another command.
        if (s[1] == '+') s++;
        int reason = p.thread ? auto_select_thread : 0;
        if (thread_state().sel_mode)
            select_arts_subject(thread_state().artp, reason);
        else
            select_arts_thread(thread_state().artp, reason);
    } else {
        select_article(thread_state().artp, 0x8000);
    }
    return 0;
}

// - deselects the article, -- its thread or subject
static int perform_deselect(PerformStep& p) {
    char*& s = p.s;
    if (!thread_state().artp) return 0;
    // Only a second - widens this to the thread or subject; a T before it is not looked at.
    if (s[1] == '-') {
        s++;
        if (thread_state().sel_mode)
            deselect_arts_subject(thread_state().artp);
        else
            deselect_arts_thread(thread_state().artp);
    } else {
        deselect_article(thread_state().artp);
    }
    return 0;
}

static int perform_mark_unread(PerformStep&) {
    uint16_t fl = flags_of(reader_state().art);
    // A missing article stays read, as there is nothing to come back to.
    if ((fl & af_read) && !(fl & af_missing)) {
        onemore(reader_state().art);
        if (switches().verbose) fputs("\tMarked unread", stdout);
    }
    return 0;
}

// %: the rest is expanded and performed as a command list of its own
static int perform_expanded(PerformStep& p) {
    char*& s = p.s;
    // n counts what follows the %, so the template takes n + 1 characters. Moving s by n later
    // leaves it on the last of them, and perform goes on at the ':' or the end.
    size_t n = rest_length(s + 1);
    std::string templ(s, n + 1);
    char expanded[1024];
    if (!dointerp(expanded, sizeof expanded, templ.c_str(), nullptr)) return -1;
    // The inner perform raises the count too; putting it back keeps the article from being counted
    // twice.
    long counted = reader_state().perform_cnt;
    int r = perform(p.line, expanded, false);
    reader_state().perform_cnt = counted;
    if (r < 0) return -1;
    s += n;
    return 0;
}

// ! & s S w W e |: the rest is a command line of its own
static int perform_command_line(PerformStep& p) {
    CommandLine& line = p.line;
    char*& s = p.s;
    // Kept before the move, which may overwrite the place s points at.
    char ch = *s;
    size_t n = rest_length(s);
    if (n >= sizeof line.text) n = sizeof line.text - 1;
    memmove(line.text, s, n); // the list may be on the line itself
    line.text[n] = '\0';
    s += n - 1;
    if (ch == '!') {
        escapade(line);
        if (switches().verbose) fputs("\tShell escaped", stdout);
    } else if (ch == '&') {
        // A bare & or && only displays settings or macros, so no "Switched" is due.
        bool quiet = !line.text[1] || (line.text[1] == '&' && !line.text[2]);
        switcheroo(line);
        if (switches().verbose && !quiet) fputs("\tSwitched", stdout);
    } else {
        putchar('\t');
        save_article(line);
        if (!switches().verbose) putchar('\n');
    }
    return 0;
}

// Each character of letters is a command of its own; a negative result from run ends the whole
// list.
struct PerformCommand {
    const char* letters;
    int (*run)(PerformStep&);
};

// The first row holding the letter wins, so a letter belongs in one row only. Blanks, ':' and 'T'
// are dealt with before the lookup and cannot be commands here.
static const PerformCommand perform_commands[] = {
    {"j", perform_junk},
    {"J", perform_junk_thread},
    {"x", perform_kill},
    {",",
     [](PerformStep& p) {
         if (thread_state().artp)
             kill_subthread(thread_state().artp, kill_all | (p.thread ? kill_remember : 0));
         return 0;
     }},
    {"+", perform_select},
    {".",
     [](PerformStep& p) {
         if (thread_state().artp)
             select_subthread(thread_state().artp, p.thread ? auto_select_subthread : 0);
         return 0;
     }},
    {"-", perform_deselect},
    {"m", perform_mark_unread},
    {"M",
     [](PerformStep&) {
         delay_unmark(reader_state().art);
         oneless_artnum(reader_state().art);
         if (switches().verbose) fputs("\tWill return", stdout);
         return 0;
     }},
    {"=",
     [](PerformStep&) {
         printf("\t%s", fetchlines(reader_state().art, SUBJ_LINE).c_str());
         if (!switches().verbose) putchar('\n');
         return 0;
     }},
    {"C",
     [](PerformStep&) {
         // Both messages share the ending: "Cancelled" or "Not cancelled".
         bool done = cancel_article() == 0;
         printf("\t%sancelled", done ? "C" : "Not c");
         return 0;
     }},
    {"t",
     [](PerformStep&) {
         entire_tree(thread_state().curr_artp);
         return 0;
     }},
    {"%", perform_expanded},
    {"!&sSwWe|", perform_command_line},
};

// Runs one command list on the current article. It returns 0 when the list is done, and -1 for an
// unknown letter, a failed handler or an interrupt, which tells the callers to stop their walk.
// output_level puts the article number in front.
int perform(CommandLine& line, char* cmdlst, bool output_level) {
    bool ch_thread = false;
    if (output_level) {
        if (reader_state().perform_one_line) {
            putchar('\r');
            tputs_str(term_state().CE);
        }
        printf("%-6ld ", art_long());
        fflush(stdout);
    }
    reader_state().perform_cnt++;
    for (char* s = cmdlst; *s; s++) {
        char ch = *s;
        if (isspace(static_cast<unsigned char>(ch)) || ch == ':') continue;
        // T holds for the rest of the list, past any ':' as well: in "Tj:+" both j and + act on
        // the thread. A list expanded by % starts without it.
        if (ch == 'T') {
            ch_thread = true;
            continue;
        }
        const PerformCommand* cmd = nullptr;
        for (const PerformCommand& k : perform_commands)
            if (strchr(k.letters, ch)) {
                cmd = &k;
                break;
            }
        if (!cmd) {
            printf("\t???%s\n", s);
            return -1;
        }
        PerformStep step{line, s, ch_thread};
        if (cmd->run(step) < 0) return -1;
        fflush(stdout);
        // Blanks and T do not count as the one command, since they never get this far.
        if (art_search_state().one_command) break;
    }
    if (output_level && switches().verbose && !reader_state().perform_one_line) putchar('\n');
    // An interrupt is looked at only after the list has run, and cleared here because the -1 now
    // carries it.
    if (int_count) {
        int_count = 0;
        return -1;
    }
    return 0;
}

// Takes a list such as "5,7-9j" and returns 0 when the commands have run, 1 when the line was not
// finished, 2 when a lone number has become the current article, and 3 after a message about a
// failure or interrupt.
int numnum(CommandLine& line) {
    art_num oldart = reader_state().art;
    art_ref oldartp = thread_state().artp;
    reader_state().perform_cnt = 0;
    if (!finish_command(line, true)) return 1;
    if (active_state().lastart <= 0) {
        fputs("\nNo articles\n", stdout);
        return 3;
    }
    if (thread_state().srchahead) thread_state().srchahead = -1;
    bool justone = true;
    char* s = line.text;
    // The list ends at the first character outside this set. A command that begins with one of
    // these, such as -, needs a ':' before it: "5:-" leaves ":-", and perform skips the colon. The
    // test of *s comes first because strchr would match the closing null.
    for (; *s && (isdigit(static_cast<unsigned char>(*s)) || strchr(" ,-.$", *s)); s++)
        if (!isdigit(static_cast<unsigned char>(*s))) justone = false;
    std::string cmdlst;
    if (*s) {
        cmdlst = s;
        justone = false;
    } else if (!justone) {
        // A list or range without commands, such as "5-7", marks its articles unread.
        cmdlst = "m";
    }
    std::string list(line.text, s);
    for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        std::string item = list.substr(at, comma - at);
        at = comma + 1;
        const char* p = item.c_str();
        while (*p == ' ')
            p++;
        // "3,5," ends in an empty item, which atol would read as 0 and the check below would raise
        // to the first article.
        if (!*p && !justone && comma == list.size() && at > 1) break; // a trailing comma
        // '.' is the article current at the start; reader_state().art itself moves as earlier
        // items are worked through.
        art_num min = *p == '.' ? oldart : static_cast<art_num>(atol(p));
        if (min < active_state().absfirst) {
            min = active_state().absfirst;
            printf("(First article is %ld)\n", static_cast<long>(active_state().absfirst));
            pad(term_state().just_a_sec / 3);
        }
        art_num max = min;
        if (const char* dash = strchr(p, '-')) {
            dash++;
            while (*dash == ' ')
                dash++;
            max = *dash == '$'   ? active_state().lastart
                  : *dash == '.' ? oldart
                                 : static_cast<art_num>(atol(dash));
        }
        if (max > active_state().lastart) {
            max = active_state().lastart;
            // A range wholly past the end shrinks to the last article: with 100 as the last,
            // "120-130" becomes 100-100. Without this it would be reported as a bad range.
            if (min > max) min = max;
            printf("(Last article is %ld)\n", static_cast<long>(active_state().lastart));
            pad(term_state().just_a_sec / 3);
        }
        if (max < min) {
            fputs("\nBad range\n", stdout);
            return 3;
        }
        if (justone) {
            reader_state().art = min;
            thread_state().artp = ref_of_num(reader_state().art);
            return 2;
        }
        // The current article is itself the loop counter, since the commands find their target
        // there.
        for (reader_state().art = min; reader_state().art <= max; reader_state().art++) {
            thread_state().artp = ref_of_num(reader_state().art);
            std::string cmds = cmdlst;
            if (perform(line, cmds.data(), true) < 0) {
                printf(switches().verbose ? "\n(Interrupted at article %ld)\n"
                                          : "\n(Intr at %ld)\n",
                       art_long());
                reader_state().art = oldart;
                thread_state().artp = oldartp;
                return 3;
            }
        }
    }
    reader_state().art = oldart;
    thread_state().artp = oldartp;
    return 0;
}

// After the first character, a ':' turns to unselected articles and a '.' keeps to the current
// thread or subject, in that order: "::.j" does both. Returns 0 when the line was not finished, -1
// for an unusable command, 2 when E finds no decoding under way, and otherwise 1, even after an
// interrupt.
int thread_perform(CommandLine& line) {
    if (!finish_command(line, true)) return 0;
    const char* cmdstr = line.text + 1;
    bool want_unsel = false, one_thread = false;
    if (*cmdstr == ':') {
        want_unsel = true;
        cmdstr++;
    }
    if (*cmdstr == '.') {
        if (!thread_state().artp || reader_state().art > active_state().lastart) return -1;
        one_thread = true;
        cmdstr++;
    }
    if (!*cmdstr) return -1;
    // Copied because commands such as s or ! write over line.text while the walk goes on.
    std::string cmds = cmdstr;
    // read articles instead of unread ones
    bool take_read = cmds[0] == 'm' || cache_state().sel_rereading;
    reader_state().perform_cnt = 0;
    term_state().page_line = 1;
    art_num oldart = reader_state().art;
    art_ref oldartp = thread_state().artp;
    subject_rec* start = one_thread ? rec_of(thread_state().artp)->subject : nullptr;
    // Goes back to the first subject of the thread, so that next_subject need only move forward to
    // cover all of it.
    if (start && top_state().ThreadedGroup && start->thread)
        for (subject_rec* t = start; (t = prev_subj(t, 0)) && t->thread == start->thread;)
            start = t;
    auto subject_counts = [&](subject_rec* sp) {
        if (!want_unsel && sp->visible_count <= 0) return false;
        // Comparing with want_unsel serves both cases: a selected subject passes when it is false,
        // an unselected one when it is true.
        return ((sp->flags & thread_state().sel_mask) != 0) != want_unsel;
    };
    // A null argument asks for the first subject. With one_thread the walk ends where the thread
    // does, or after a single subject when the group is not threaded.
    auto next_subject = [&](subject_rec* sp) {
        if (one_thread) {
            if (!sp) return start;
            subject_rec* n = next_subj(sp, 0);
            return n && top_state().ThreadedGroup && start && start->thread &&
                           n->thread == start->thread
                       ? n
                       : nullptr;
        }
        return next_subj(sp, 0);
    };
    auto article_counts = [&](art_ref a) {
        const article_rec* r = rec_of(a);
        if (!r || (r->flags & af_missing)) return false;
        if (((r->flags & af_read) != 0) != take_read) return false;
        return ((r->flags & thread_state().sel_mask) != 0) != want_unsel;
    };
    size_t len = cmds.size();
    // These commands are run once from a subject's first article; the other branches would repeat
    // them for each article.
    bool per_thread = cmds == "t" || cmds == "J" ||
                      (len == 2 && (cmds[0] == 'T' || cmds == "++" || cmds == "--"));
    if (per_thread) {
        for (subject_rec* sp = next_subject(nullptr); sp; sp = next_subject(sp)) {
            if (!subject_counts(sp)) continue;
            art_ref a = first_art(sp);
            if (!a) continue;
            set_current(a);
            std::string c = cmds;
            if (perform(line, c.data(), false) < 0) {
                fputs("\nInterrupted\n", stdout);
                break;
            }
            // perform was told to print no article number, and so ends no line either.
            if (switches().verbose && reader_state().mode != 't' && cmds[0] != 't' &&
                cmds[0] != 'T')
                putchar('\n');
            if (one_thread) break;
        }
    } else if (cmds == "E") {
        // The early return needs no restoring, as the current article has not been touched yet.
        if (!decode_active()) return 2;
        decode_end();
    } else if (cmds[0] == 'p') {
        // The position past the last article, with no record, stands for no current article while
        // followup runs.
        reader_state().art = active_state().lastart + 1;
        thread_state().artp = 0;
        followup(line, false);
    } else if (thread_state().have_artptr_list && !thread_state().artptr_list.empty()) {
        // Taken from oldartp, because set_current is called for other articles as the list is
        // walked.
        subject_rec* only = one_thread ? rec_of(oldartp)->subject : nullptr;
        for (art_ref a : thread_state().artptr_list) {
            const article_rec* r = rec_of(a);
            if (!r || !article_counts(a)) continue;
            if (only && r->subject != only &&
                !(r->subject && only->thread && r->subject->thread == only->thread))
                continue;
            set_current(a);
            std::string c = cmds;
            if (perform(line, c.data(), true) < 0) {
                fputs("\nInterrupted\n", stdout);
                break;
            }
        }
    } else {
        bool stop = false;
        for (subject_rec* sp = next_subject(nullptr); sp && !stop; sp = next_subject(sp)) {
            for (art_ref a = first_art(sp); a; a = next_art(a)) {
                if (!article_counts(a)) continue;
                set_current(a);
                std::string c = cmds;
                if (perform(line, c.data(), true) < 0) {
                    fputs("\nInterrupted\n", stdout);
                    // The break leaves only the articles of this subject; stop ends the outer walk
                    // as well.
                    stop = true;
                    break;
                }
            }
            // Stepping over the thread's other subjects keeps its articles from being performed
            // again. This relies on subjects of one thread standing next to each other.
            if (top_state().ThreadedGroup && sp->thread) // the walk covered the whole thread
                while (subject_rec* n = next_subj(sp, 0)) {
                    if (n->thread != sp->thread) break;
                    sp = n;
                }
            if (one_thread) break;
        }
    }
    reader_state().art = oldart;
    thread_state().artp = oldartp;
    return 1;
}

// "!cmd" runs in the news directory, switches().cwd or else ~/News, and comes back afterwards;
// "!!cmd" runs where the program already is.
int escapade(CommandLine& line) {
    if (!finish_command(line, true)) return -1;
    const char* s = line.text + 1;
    bool docd = *s != '!';
    if (!docd) s++;
    std::string whereiam;
    if (docd) {
        whereiam = current_dir();
        std::string dir = switches().cwd.empty() ? std::string(filexp("~/News")) : switches().cwd;
        if (chdir(dir.c_str()) != 0) cannot_chdir(dir);
    }
    while (*s == ' ')
        s++;
    // the command is the user's shell text; what its escapes put in is not
    std::string cmd = shell_interp(s, "");
    // Pending output must appear before the shell's own. The terminal mode is then reset for the
    // shell and set again as soon as it ends.
    fflush(stdout);
    resetty();
    doshell(nullptr, cmd.c_str());
    noecho_cbreak();
    if (docd && chdir(whereiam.c_str()) != 0) cannot_chdir(whereiam);
    reader_state().mailcount = 0;
    return 0;
}

// "&" alone lists the switches, "&&" the macros; "&&" with text hands it to mac_line, and anything
// else is read as switches.
int switcheroo(CommandLine& line) {
    if (!finish_command(line, true)) return -1;
    if (!line.text[1]) {
        pr_switches();
    } else if (line.text[1] == '&') {
        if (!line.text[2]) {
            page_init();
            show_macros();
        } else {
            char* s = line.text + 2;
            while (isspace(static_cast<unsigned char>(*s)))
                s++;
            char keys[1024];
            mac_line(s, keys, sizeof keys);
        }
    } else {
        // A -d may change directory, so the present one is noted before sw_list runs. The match is
        // a plain search of the line, and a chance hit merely returns to the same place.
        bool docd = instr(line.text, "-d", true) != nullptr;
        std::string whereami = docd ? current_dir() : std::string();
        sw_list(line.text + 1);
        if (docd) {
            cwd_check();
            if (chdir(whereami.c_str()) != 0) cannot_chdir(whereami);
        }
    }
    return 0;
}

} // namespace vonk
