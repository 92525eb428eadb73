// KILL files on disk: reading their lines, appending, rewriting the local
// file under a temporary name, and the editor command.
#include "kfile.h"

#include "artsrch.h"
#include "bits.h"
#include "common.h"
#include "intrp.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rtselect.h"
#include "ruv.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonk {

// Commands kept in KILL files are run here when a newsgroup is entered and left, and the local
// file is written back. kill_enter opens both streams, then kill_unwanted passes them, local
// first, to do_kfile, where kill_line picks a handler by each line's first character. On leaving,
// exit lines run, then rewrite_kfile saves a new THRU mark, the kept lines and the thread flags
// held in article records. Streams, the starting article number and progress flags are shared
// through one KillFileState. kfile_init must run before a rewrite, since it installs the collector
// of those flags.
static KillFileState the_kill_files;
KillFileState& kill_file_state() {
    return the_kill_files;
}

// Splits a line by its first characters only. For "<a@b> T+" the id is "<a@b>" and the action
// "T+"; with no space the whole line is the id and the action becomes "T,", which kills the
// subthread. The line must have lost its newline already, or that would end up in the id or the
// action.
KillLine parse_kill_line(const char* line) {
    KillLine k;
    if (!strncmp(line, "THRU", 4)) {
        k.kind = KillKind::Thru;
        k.thru = atol(line + 4);
    } else if (*line == '/' || *line == '?') {
        k.kind = KillKind::Search;
    } else if (*line == '&') {
        k.kind = KillKind::Switch;
    } else if (*line == '<') {
        k.kind = KillKind::Thread;
        const char* sp = strchr(line, ' ');
        k.msgid = sp ? std::string(line, sp) : line;
        k.action = sp ? sp + 1 : "T,";
    } else if (*line == '*') {
        k.kind = line[1] == 'j'   ? KillKind::StarJ
                 : line[1] == 'X' ? KillKind::StarX
                                  : KillKind::Star;
    } else if (*line == 'X') {
        k.kind = KillKind::Exit;
        k.rest = line + 1;
    }
    return k;
}

// The leading T is optional, so "T+" and "+" give the same flag. A lone "T" or an empty action
// leaves no character to look at and yields 0, which callers can OR in without effect.
unsigned short thread_action_flags(const std::string& action) {
    size_t at = !action.empty() && action[0] == 'T';
    switch (at < action.size() ? action[at] : '\0') {
    case '+':
        return auto_select_thread;
    case '.':
        return auto_select_subthread;
    case 'j':
    case 'J':
        return auto_kill_thread;
    case ',':
        return auto_kill_subthread;
    default:
        return 0;
    }
}

// Writes one character even when several flags are set: a kill wins over a selection, and a whole
// thread over a subthread. The result reads back through thread_action_flags, though a "j" in the
// file returns as "J".
char thread_action_char(unsigned short f) {
    if (f & auto_kill_thread) return 'J';
    if (f & auto_kill_subthread) return ',';
    if (f & auto_select_thread) return '+';
    if (f & auto_select_subthread) return '.';
    return '?';
}

namespace {

std::string local_path() {
    return filexp(getval("KILLLOCAL", dflt::KILLLOCAL));
}

// Reads a whole stream from its start.
std::string slurp(FILE* f) {
    std::string text;
    // An earlier do_kfile leaves the stream at its end, so without the rewind nothing would be
    // read and a rewrite would lose the old lines.
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace

// Leaves the stream in the shared state, closing the one held before, so pointers obtained earlier
// must not be used after this call. The result is null when the file cannot be opened, which
// callers take as having no such KILL file.
FILE* open_kfile(bool local) {
    FILE*& slot = local ? kill_file_state().localkfp : kill_file_state().globkfp;
    if (slot) fclose(slot);
    slot = nullptr;
    std::string path = filexp(local ? getval("KILLLOCAL", dflt::KILLLOCAL)
                                    : getval("KILLGLOBAL", dflt::KILLGLOBAL));
    struct stat st;
    // An empty file is removed before the open, so it counts as no file at all.
    if (stat(path.c_str(), &st) == 0 && st.st_size == 0) unlink(path.c_str());
    slot = fopen(path.c_str(), "r");
    return slot;
}

void mention(const char* text) {
    if (switches().verbose) {
        standout_text(text);
        putchar('\n');
    } else {
        putchar('.');
    }
    // A lone dot has no newline to push it out of a line-buffered stdout, so progress would not
    // show without the flush.
    fflush(stdout);
}

void kf_append(const char* line) {
    std::string path = local_path();
    if (makedir(path.c_str(), 1) == 0) {
        printf(switches().verbose ? "\nDepositing command in %s..." : "\n--> %s...", path.c_str());
        fflush(stdout);
        if (switches().novice_delays) sleep(2);
        FILE* f = fopen(path.c_str(), "a+");
        if (f) {
            // The file may end in an unfinished line, which would otherwise run into the new
            // command. On an empty file the seek before the start fails and no newline is added.
            if (fseek(f, -1, SEEK_END) == 0 && getc(f) != '\n') putc('\n', f);
            // A stream opened for both reading and writing needs a reposition between getc and the
            // next write.
            fseek(f, 0, SEEK_END);
            fprintf(f, "%s\n", line);
            // Buffered text may reach the disk only at the close, so its result is what tells
            // whether the line was stored.
            bool ok = fclose(f) == 0;
            // A stream that is already open reads the same file and is rewound before use, so it
            // sees the added line; a new one is needed only when none was open.
            if (!kill_file_state().localkfp) open_kfile(true);
            fputs(ok ? "done\n" : "\n", stdout);
            if (!ok) printf("Can't open %s\n", path.c_str());
        } else {
            printf("Can't open %s\n", path.c_str());
        }
    }
    kill_file_state().has_normal_kills = true;
}

// Builds the new text without touching the disk; false means the file should go, and *out is then
// left alone. With thru 120 and a kill flag on <a@b>, the lines "THRU 90", "*j", "/foo/:j", "<a@b>
// T+" become "THRU 120", "/foo/:j", "*j", "<a@b> TJ".
bool rewritten_kfile(const std::string& old, bool have_old, long thru,
                     const std::vector<ThreadAction>& actions, std::string* out) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < old.size();) {
        size_t nl = old.find('\n', at);
        // A last line without a newline is taken up to the end of the text, and the loop then
        // stops because at passes the size.
        if (nl == std::string::npos) nl = old.size();
        lines.push_back(old.substr(at, nl - at));
        at = nl + 1;
    }
    // The value 1 is what kill_unwanted sets on entry, so equality means no other bit was added
    // since. A file holding at most a THRU line then has nothing worth keeping.
    if (have_old && threading_state().localkf_changes == 1) {
        bool empty = lines.empty() || (lines.size() == 1 && !strncmp(lines[0].c_str(), "THRU", 4));
        if (empty) return false;
    }
    // THRU comes first because it sets killfirst, where the star commands start. Star lines are
    // gathered apart and put after the searches, so that they act on what the searches left.
    std::string text = "THRU " + std::to_string(thru) + "\n", stars;
    for (const std::string& l : lines) {
        // Old thread lines are dropped because the current flags in actions replace them; copying
        // them too would bring back actions since cleared.
        if (!strncmp(l.c_str(), "THRU", 4) || l[0] == '<' || l[0] == 'T') continue;
        (l[0] == '*' ? stars : text) += l + "\n";
    }
    text += stars;
    for (const ThreadAction& a : actions)
        if (a.auto_flags) text += a.msgid + " T" + thread_action_char(a.auto_flags) + "\n";
    *out = text;
    return true;
}

// Needs the local stream still open, since the lines to keep are read from it; with none open, the
// new file starts from the mark and the thread actions alone.
void rewrite_kfile(long thru) {
    std::string old;
    bool have_old = kill_file_state().localkfp != nullptr;
    if (have_old) old = slurp(kill_file_state().localkfp);
    std::vector<ThreadAction> actions;
    if (kill_file_state().kfile_thread_actions) actions = kill_file_state().kfile_thread_actions();
    std::string path = local_path(), text;
    if (!have_old) makedir(path.c_str(), 1);
    if (rewritten_kfile(old, have_old, thru, actions, &text)) {
        if (!replace_file(path, text, ".new")) {
            printf("Can't create %s\n", path.c_str());
            threading_state().localkf_changes = 0;
            kill_file_state().has_normal_kills = false;
            return;
        }
    } else {
        unlink(path.c_str());
    }
    // The old stream still refers to the replaced or removed file, so the path is opened afresh;
    // after a removal the slot becomes null.
    open_kfile(true);
    threading_state().localkf_changes = 0;
    kill_file_state().has_normal_kills = false;
}

// VISUAL is preferred to EDITOR, and an empty value counts as unset. The editor text stays
// unquoted so that it may carry options, while the path is quoted: "vi -n" and "/home/a b/KILL"
// give vi -n '/home/a b/KILL'.
std::string kfile_edit_command(const std::string& path) {
    const char* ed = getenv("VISUAL");
    if (!ed || !*ed) ed = getenv("EDITOR");
    std::string editor = ed && *ed ? ed : filexp("/usr/bin/vi");
    return editor + " " + shell_quote(path);
}

// A '<' line's action kept in the record's flags (not run).
static void remember_action(art_ref a, const std::string& action) {
    if (article_rec* r = rec_of(a)) r->auto_flags |= thread_action_flags(action);
}

// The remembered actions worth writing: records with flags, except
// placeholders that hold no data and have no replies.
static std::vector<ThreadAction> msgid_actions() {
    std::vector<ThreadAction> out;
    // The callback is a plain function without captures, so the result vector travels through the
    // context pointer.
    each_msgid(
        [](art_ref a, void* ctx) {
            const article_rec* r = rec_of(a);
            if (!r || !r->auto_flags || !r->msgid) return;
            // A placeholder with replies is kept, because its flags may still matter to the thread
            // below it.
            if ((r->flags & af_placeholder) && (r->flags & af_missing) && !r->first_child) return;
            static_cast<std::vector<ThreadAction>*>(ctx)->push_back(
                ThreadAction{std::string(*r->msgid), r->auto_flags});
        },
        &out);
    return out;
}

namespace {

// One run through a KILL file: how it runs and what its lines counted.
struct KfileRun {
    CommandLine& line;   // the switch lines and thread commands run from it
    bool entering;       // on entry to the group (else its exit lines)
    bool thread_actions; // the remembered thread actions are run too
    long kill_cnt = 0, select_cnt = 0;
};

// "&": the switches on the line
KillResult kl_switches(char* bp, KfileRun& run) {
    mention(bp);
    // switcheroo works from the CommandLine, so the text is copied there first, overwriting what
    // it held.
    safecpy(run.line.text, bp, sizeof run.line.text);
    switcheroo(run.line);
    return kl_next;
}

// "/": a search through the group and the commands it runs
KillResult kl_search(char* bp, KfileRun& run) {
    // Set before the check for an empty range, so the file is known to hold searches even when
    // there is nothing to search.
    kill_file_state().has_normal_kills = true;
    if (active_state().lastart < read_marks_state().firstart) return kl_next;
    mention(bp);
    kill_file_state().kill_mentioned = true;
    char search[1025];
    safecpy(search, bp, sizeof search);
    switch (art_search(run.line, search, sizeof search, false)) {
    case srch_intr:
        printf(switches().verbose ? "\n(Interrupted at article %ld)\n" : "\n(Intr at %ld)\n",
               static_cast<long>(reader_state().art));
        // An interrupt ends the whole run: do_kfile returns -1, the global file is skipped and no
        // rewrite follows.
        return kl_interrupted;
    case srch_found:
        fputs("\tfound\n", stdout);
        break;
    case srch_notfound:
        fputs("\tnot found\n", stdout);
        break;
    case srch_subjdone:
        fputs("\tsubject not found (?)\n", stdout);
        break;
    default:
        break;
    }
    return kl_next;
}

// "<": a thread's remembered action, kept for an article not yet here
KillResult kl_thread(char* bp, KfileRun& run) {
    if (!run.thread_actions) return kl_next;
    KillLine k = parse_kill_line(bp);
    art_ref a = get_article(k.msgid);
    article_rec* r = rec_of(a);
    if (!r) return kl_next;
    // There is no article to act on yet, so the action is only stored as flags on the placeholder.
    // One with a real article is carried out by perform instead, and counted by the flags the
    // record has afterwards.
    if ((r->flags & af_placeholder) && (r->flags & af_missing)) {
        unsigned short f = thread_action_flags(k.action);
        r->auto_flags |= f;
        if (f & (auto_select_thread | auto_select_subthread))
            run.select_cnt++;
        else if (f)
            run.kill_cnt++;
    } else {
        set_current(a);
        std::string cmds = k.action;
        perform(run.line, cmds.data(), false);
        if (r->auto_flags & (auto_select_thread | auto_select_subthread))
            run.select_cnt++;
        else if (r->auto_flags & (auto_kill_thread | auto_kill_subthread))
            run.kill_cnt++;
    }
    // set_current and perform may have moved the reading position, so it is put back past the last
    // article, where do_kfile had set it.
    reader_state().art = active_state().lastart + 1;
    thread_state().artp = 0;
    return kl_next;
}

// "*j" marks read what is unread after the THRU mark, "*X" what is neither
// read nor selected; the selections go
KillResult kl_star(char* bp, KfileRun&) {
    // With "*X" an unread, unselected article is marked read, while a selected one only loses its
    // selection and stays unread. A star followed by another character gives mask 0 and skips the
    // loop.
    unsigned mask = bp[1] == 'X' ? (thread_state().sel_mask | af_read) : bp[1] == 'j' ? af_read : 0;
    if (mask)
        for (art_num a = kill_file_state().killfirst; a <= active_state().lastart; a++) {
            uint16_t& f = flags_of(a);
            if (f & af_missing) continue;
            if (!(f & mask)) {
                // A number can lack an article record; it is then marked read by number alone.
                if (art_ref r = ref_of_num(a))
                    set_read(r);
                else
                    oneless_artnum(a);
            } else if (f & thread_state().sel_mask) {
                f = static_cast<uint16_t>(f & ~thread_state().sel_mask);
                if (reader_state().selected_count > 0) reader_state().selected_count--;
            }
        }
    kill_file_state().has_normal_kills = true;
    return kl_next;
}

struct KillCommand {
    char key;
    KillResult (*run)(char* bp, KfileRun& run);
};

// Keys are compared with the first character after an exit line's X, so "X/foo/:j" uses the same
// search handler as "/foo/:j".
const KillCommand kill_commands[] = {
    {'&', kl_switches},
    {'/', kl_search},
    {'<', kl_thread},
    {'*', kl_star},
};

// One line: a THRU mark, an exit line ('X' and the command, run when the
// group is left) or a command; anything else is a comment.
KillResult kill_line(char* line, KfileRun& run) {
    if (!strncmp(line, "THRU", 4)) {
        // Work resumes one past the mark, held between absfirst and lastart + 1. With articles 100
        // to 150, "THRU 120" gives 121, and "THRU 200" gives 151, which leaves the star commands
        // nothing to do.
        art_num a = static_cast<art_num>(atol(line + 4)) + 1;
        if (a < active_state().absfirst) a = active_state().absfirst;
        if (a > active_state().lastart + 1) a = active_state().lastart + 1;
        kill_file_state().killfirst = a;
        return kl_next;
    }
    char* bp = line;
    if (*bp == 'X') {
        // Entry only notes that exit lines exist; kill_unwanted checks exitcmds on leaving to
        // decide whether the files need another run.
        if (run.entering) {
            kill_file_state().exitcmds = true;
            return kl_next;
        }
        bp++;
    } else if (!run.entering) {
        return kl_next;
    }
    for (const KillCommand& c : kill_commands)
        if (c.key == *bp) return c.run(bp, run);
    return kl_next;
}

// A zero count prints nothing; 1 gives "1 auto-kill command." and 3 gives "3 auto-kill commands."
void mention_count(long n, const char* what) {
    if (!n) return;
    char text[64];
    snprintf(text, sizeof text, "%ld auto-%s command%s.", n, what, n == 1 ? "" : "s");
    mention(text);
    kill_file_state().kill_mentioned = true;
}

} // namespace

int do_kfile(CommandLine& command, FILE* kfp, bool entering) {
    // The thread_actions test must read killfirst before it is set below. kill_enter zeroes it, so
    // the first file run on entry handles "<" lines, and a later one finds it already set unless
    // firstart was 0.
    KfileRun run{command, entering, entering && !kill_file_state().killfirst};
    long oldunread = top_state().ng < static_cast<int>(newsrc_state().toread.size())
                         ? newsrc_state().toread[top_state().ng]
                         : 0;
    long oldselected = reader_state().selected_count;
    reader_state().art = active_state().lastart + 1;
    thread_state().artp = 0;
    kill_file_state().killfirst = read_marks_state().firstart;
    rewind(kfp);
    char line[1025];
    while (fgets(line, 1024, kfp)) {
        line[strcspn(line, "\n")] = '\0';
        if (kill_line(line, run) == kl_interrupted) return -1;
    }
    mention_count(run.kill_cnt, "kill");
    mention_count(run.select_cnt, "select");
    long unread = top_state().ng < static_cast<int>(newsrc_state().toread.size())
                      ? newsrc_state().toread[top_state().ng]
                      : 0;
    // Kills are measured as the drop in the group's unread count: 40 before and 33 after means 7
    // killed. Negative differences are not reported.
    long killed = oldunread - unread, selected = reader_state().selected_count - oldselected;
    if (switches().verbose && (killed > 0 || selected > 0)) {
        putchar('\n');
        if (killed > 0) printf("Killed %ld article%s", killed, killed == 1 ? "" : "s");
        if (killed > 0 && selected > 0) fputs("; ", stdout);
        if (selected > 0) printf("Selected %ld article%s", selected, selected == 1 ? "" : "s");
        fputs(".\n", stdout);
        kill_file_state().kill_mentioned = true;
    }
    return 0;
}

// Runs the files with firstart replaced by starting, and puts firstart and the mode back even
// after an interrupt. Returns -1 when interrupted, else 0.
int kill_unwanted(CommandLine& line, art_num starting, const char* message, bool entering) {
    char oldmode = reader_state().mode;
    reader_state().mode = 'k';
    bool intr = false;
    long oldunread = top_state().ng < static_cast<int>(newsrc_state().toread.size())
                         ? newsrc_state().toread[top_state().ng]
                         : 0;
    if ((entering || kill_file_state().exitcmds) &&
        (kill_file_state().localkfp || kill_file_state().globkfp)) {
        // Cleared before the run because X lines met on entry set it again; on leaving it stays
        // clear, so exit commands are not repeated.
        kill_file_state().exitcmds = false;
        art_num oldfirst = read_marks_state().firstart;
        read_marks_state().firstart = starting;
        tputs_str(term_state().CL);
        if (message && (switches().verbose || entering)) fputs(message, stdout);
        kill_file_state().kill_mentioned = false;
        if (kill_file_state().localkfp) {
            // Having read the local file on entry is enough to cause a rewrite on leaving, which
            // moves the THRU mark forward.
            if (entering) threading_state().localkf_changes |= 1;
            intr = do_kfile(line, kill_file_state().localkfp, entering) < 0;
        }
        if (kill_file_state().globkfp && !intr)
            intr = do_kfile(line, kill_file_state().globkfp, entering) < 0;
        putchar('\n');
        fflush(stdout);
        if (entering && kill_file_state().kill_mentioned && switches().novice_delays) {
            if (switches().verbose)
                get_anything();
            else
                pad(term_state().just_a_sec);
        }
        if (oldunread > 0) thread_state().forcelast = false;
        read_marks_state().firstart = oldfirst;
    }
    if (!entering && threading_state().localkf_changes && !intr)
        rewrite_kfile(active_state().lastart);
    reader_state().mode = oldmode;
    return intr ? -1 : 0;
}

// The resets come before the run: a killfirst left from another group would keep the thread lines
// from being run.
void kill_enter(CommandLine& line) {
    threading_state().localkf_changes = 0;
    kill_file_state().killfirst = 0;
    kill_file_state().has_normal_kills = false;
    open_kfile(false);
    open_kfile(true);
    kill_unwanted(line, read_marks_state().firstart,
                  switches().verbose ? "Processing memorized commands...\n\n"
                                     : "Auto-processing...\n\n",
                  true);
}

void kill_leave(CommandLine& line) {
    // The exit run and the rewrite both read the local stream, so it is closed only afterwards.
    // The global one stays open until open_kfile(false) replaces it.
    kill_unwanted(line, read_marks_state().firstart, "\nCleaning up...\n\n", false);
    if (kill_file_state().localkfp) fclose(kill_file_state().localkfp);
    kill_file_state().localkfp = nullptr;
}

int edit_kfile(bool in_group) {
    // Pending changes are saved first so that the editor shows them, and before the subjects are
    // cleared, because the rewrite collects its flags from the article records.
    if (in_group && threading_state().localkf_changes) rewrite_kfile(active_state().lastart);
    if (in_group) {
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            clear_subject(s);
        threading_state().localkf_changes = 0;
    }
    std::string path = filexp(in_group ? getval("KILLLOCAL", dflt::KILLLOCAL)
                                       : getval("KILLGLOBAL", dflt::KILLGLOBAL));
    if (makedir(path.c_str(), 1) != 0) {
        printf("Can't make %s\n", path.c_str());
        return -1;
    }
    std::string cmd = kfile_edit_command(path);
    printf("\nEditing %s KILL file:\n%s\n", in_group ? "local" : "global", cmd.c_str());
    fflush(stdout);
    // The editor needs the terminal in its ordinary mode; noecho_cbreak restores the reader's mode
    // once the shell returns.
    resetty();
    int status = doshell("/bin/sh", cmd.c_str());
    noecho_cbreak();
    FILE* f = open_kfile(in_group);
    if (in_group && f) {
        // The edited file decides anew whether there are searches or star commands, and its thread
        // lines are stored as flags without being run.
        kill_file_state().has_normal_kills = false;
        char line[1024];
        rewind(f);
        while (fgets(line, sizeof line, f)) {
            if (*line == '*' || *line == '/') kill_file_state().has_normal_kills = true;
            if (*line == '<') {
                line[strcspn(line, "\n")] = '\0';
                KillLine k = parse_kill_line(line);
                remember_action(get_article(k.msgid), k.action);
            }
        }
    }
    return status;
}

void kfile_init() {
    // rewrite_kfile drops the old thread lines and relies on this hook to supply them, so without
    // it a rewrite would lose every remembered thread action.
    kill_file_state().kfile_thread_actions = msgid_actions;
}

} // namespace vonk
