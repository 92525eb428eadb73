// Start-up, the newsgroup prompt and the way out.  Everything below the
// prompt (the article level and the scan modes) is reached through `later`.
#include "ruv.h"

#include "artsrch.h"
#include "ngstuff.h"

#include "cache.h"
#include "cmpr.h"
#include "head.h"
#include "help.h"
#include "kfile.h"
#include "mt.h"
#include "ov.h"
#include "rthread.h"
#include "rtsel.h"

#include "addng.h"
#include "bits.h"
#include "common.h"
#include "filter.h"
#include "final.h"
#include "intrp.h"
#include "last.h"
#include "macro.h"
#include "ng.h"
#include "ngdata.h"
#include "ngsrch.h"
#include "nntp.h"
#include "only.h"
#include "rcln.h"
#include "rcstuff.h"
#include "respond.h"
#include "scan.h"
#include "scangroup.h"
#include "scanhelp.h"
#include "scf.h"
#include "scfmenu.h"
#include "score.h"
#include "search.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vonk {

// Starts the reader, runs the loop that offers one newsgroup after another, and writes the newsrc
// on leaving. ruv_main installs the callbacks, calls initialize, then Loop::run, which settles on
// a group, prompts, reads a key and hands it to the matching entry of ng_commands. Handlers answer
// in two ways: they change top_state().ng, the newsrc line to go to, and return a Next that says
// whether to prompt, read again or move. Lines run from 0 to nextrcline - 1; nextrcline itself is
// the end prompt, and anything greater ends the pass.
static TopState the_top;
TopState& top_state() {
    return the_top;
}

static const char* const version_line = "vonk 1.0, the Zarn news reader";
static const char* const parent_ident = "jup, a threaded news reader";
static const char* const parent_patch = "patch level 1";
static const char* const report_address = "Send problem reports to the Zarn maintainers.";

// Keeps the two forms of the name in step: comp.lang.c also gives the directory comp/lang/c.
void set_ngname(const char* name) {
    reader_state().ngname = name;
    reader_state().ngdir = reader_state().ngname;
    for (char& c : reader_state().ngdir)
        if (c == '.') c = '/';
}

void ruv_init() {}

// ------------------------------------------------------- private directory

// Every temporary file of the run lives in one directory of its own, mode
// 0700; it is also the spool directory.
static void make_private_dir() {
    std::string tmpl =
        (interp_state().tmpdir.empty() ? std::string("/tmp") : interp_state().tmpdir) +
        "/vonk.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // null byte.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) {
        top_state().private_dir = name.data();
        chmod(top_state().private_dir.c_str(), 0700);
        interp_state().spool = top_state().private_dir;
    }
    // An empty private_dir means mkdtemp failed, and then chdir is not tried. On success the
    // directory is also the working directory, so relative file names land in it.
    if (top_state().private_dir.empty() || chdir(interp_state().spool.c_str()) != 0) {
        printf("Can't chdir to directory %s\n", interp_state().spool.c_str());
        finalize(1);
    }
}

// Removes plain entries only; a subdirectory would stay and make rmdir fail. Clearing the name at
// the end turns a second call into a no-op, as both lock_check and cleanup_at_exit may get here.
static void remove_private_dir() {
    if (top_state().private_dir.empty()) return;
    if (DIR* d = opendir(top_state().private_dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
            unlink((top_state().private_dir + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(top_state().private_dir.c_str());
    top_state().private_dir.clear();
}

// ruv_main installs this as upper.nntp_cleanup, so one hook covers the connection, the lock and
// the directory. Closing lock_fd lets go of the flock; setting it to -1 keeps a second call from
// closing a descriptor twice.
static void cleanup_at_exit() {
    nntp_cleanup();
    if (top_state().lock_fd >= 0) close(top_state().lock_fd);
    top_state().lock_fd = -1;
    remove_private_dir();
}

// ---------------------------------------------------------------- the lock

static bool process_lives(long pid) {
    // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but
    // belongs to another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A lock another run still holds (its flock) counts as live even when its
// number now names some other process.
static bool lock_held(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // lock_check takes an exclusive lock, so a shared request that may not wait fails with
    // EWOULDBLOCK while the owner lives. If it succeeds, closing fd gives the probe's own lock
    // back. A file that cannot be opened counts as not held.
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// Reads the process number left in the lock file, leaves if that run is still alive, and otherwise
// replaces the file with one of its own. A file without a number gives pid 0 and is replaced with
// no question asked.
void lock_check() {
    std::string name = filexp("%./.ruvlock");
    long pid = 0;
    bool existed = false;
    if (FILE* fp = fopen(name.c_str(), "r")) {
        existed = true;
        char line[1024];
        if (fgets(line, sizeof line, fp)) pid = atol(line);
        fclose(fp);
    }
    if (pid) {
        printf(switches().verbose ? "You seem to have left a jup running, process %d.\n"
                                  : "Jup left running, #%d.\n",
               static_cast<int>(pid));
        if (process_lives(pid) || lock_held(name)) {
            fputs(switches().verbose
                      ? "\nYou may not have two copies of jup running simultaneously.  Goodbye.\n"
                      : "\nCan't start another.\n",
                  stdout);
            fflush(stdout);
            // This way out calls exit directly, so the terminal and the private directory, both
            // set up earlier in initialize, are put in order by hand.
            resetty();
            remove_private_dir();
            exit(0);
        }
        fflush(stdout);
        sleep(2);
        fputs(switches().verbose
                  ? "\nThat process does not seem to exist anymore.  The count of read "
                    "articles\nmay be incorrect in the last newsgroup accessed by that other "
                    "(defunct)\nprocess.\n\n"
                  : "\nProcess crashed.\n",
              stdout);
        if (!last_run_state().lastngname.empty())
            printf(switches().verbose ? "(The last newsgroup accessed was %s.)\n\n"
                                      : "(In %s.)\n\n",
                   last_run_state().lastngname.c_str());
        get_anything();
        putchar('\n');
    }
    int fd = -1;
    // O_EXCL makes the open fail if the name exists, so an old file has to go first. The second
    // attempt covers a file that was not there for the read above but is in the way now; it
    // unlinks whatever has the name.
    for (int attempt = 0; attempt < 2 && fd < 0; attempt++) {
        if (existed || attempt) unlink(name.c_str());
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) close(fd);
        printf("Can't create %s\n", name.c_str());
        sig_catcher(0);
    }
    // The descriptor stays open for the whole run, because the flock lasts no longer than it does.
    // lock_held in another run depends on that.
    top_state().lock_fd = fd;
    reader_state().lockname = name;
    char text[32];
    int n = snprintf(text, sizeof text, "%ld\n", top_state().our_pid);
    if (write(fd, text, static_cast<size_t>(n)) != n) {
        printf("Can't create %s\n", name.c_str());
        sig_catcher(0);
    }
}

// Shows the news file once after it has changed, by comparing its modification time with lasttime.
// initialize therefore has to call this before it sets lasttime to the present.
void newsnews_check() {
    std::string name = filexp("%X/newsnews.vonk");
    FILE* fp = fopen(name.c_str(), "r");
    if (!fp) return;
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && st.st_mtime > last_run_state().lasttime) {
        char line[1024];
        while (fgets(line, sizeof line, fp))
            fputs(line, stdout);
        get_anything();
        putchar('\n');
    }
    fclose(fp);
}

// ---------------------------------------------------------------- runback

static void runback_words(const char* text, int depth) {
    // Hands each word to setngtodo, except that a word in parentheses names a variable whose value
    // is read in the same way. In "(BG_GROUPS)" the closing parenthesis is at index 10, so
    // substr(1, 9) gives the name. An unset variable adds nothing, and a missing parenthesis ends
    // this text.
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\n' || *p == '\t')
            p++;
        if (!*p) break;
        const char* w = p;
        while (*p && *p != ' ' && *p != '\n' && *p != '\t')
            p++;
        std::string word(w, p);
        if (word[0] == '(') {
            size_t close = word.find(')');
            if (close == std::string::npos) return;
            // a variable naming itself would never end
            if (depth > 20) continue;
            std::string var = word.substr(1, close - 1);
            if (const char* v = getval(var.c_str(), nullptr)) runback_words(v, depth + 1);
        } else
            setngtodo(word.c_str());
    }
}

// Sets the background mode, in which Loop::prompt prints nothing and Loop::run enters groups by
// itself, and takes the groups to visit from BG_GROUPS.
void runback_init() {
    reader_state().use_runback = true;
    runback_words("(BG_GROUPS)", 0);
}

// ----------------------------------------------------------------- start-up

static void mouse_setting(const char* argv0) {
    // Later tests override earlier ones. A TERM beginning with xterm turns the mouse on,
    // VONKXMOUSE 1 turns it on and 2 off, and a program name ending in x turns it on whatever came
    // before. Other values of VONKXMOUSE leave the setting alone.
    const char* term = getenv("TERM");
    bool xterm = term && !strncmp(term, "xterm", 5);
    size_t n = strlen(argv0);
    bool ends_x = n && argv0[n - 1] == 'x';
    if (xterm) key_map_state().use_xterm_mouse = true;
    const char* v = getval("VONKXMOUSE", dflt::VONKXMOUSE);
    if (atoi(v) == 1) key_map_state().use_xterm_mouse = true;
    if (atoi(v) == 2) key_map_state().use_xterm_mouse = false;
    if (ends_x) key_map_state().use_xterm_mouse = true;
    // Called last, when use_xterm_mouse has its final value.
    xmouse_on();
}

// Brings the modules up in order and returns whether there is a group worth starting at. scratch
// is one static buffer lent in turn to intrp_init, sw_init, term_set and last_init.
bool initialize(int argc, char** argv) {
    static char scratch[1024];
    top_state().our_pid = static_cast<long>(getpid());
    term_init();
    search_init();
    // Looked for here, ahead of sw_init, so that checkflag is already set while intrp_init and
    // sw_init run.
    if (argc >= 2 && !strcmp(argv[1], "-c")) switches().checkflag = true;
    intrp_init(scratch);
    char* b = scratch;
    sw_init(argc, argv, &b);
    final_init();
    if (!switches().checkflag) cwd_check();
    // Comes before lock_check, which removes the directory again if another run is alive.
    make_private_dir();
    scf_init();
    // With -c the terminal setup, the lock and the news file are all left out, so such a run can
    // go on beside another one.
    if (!switches().checkflag) {
        term_set(scratch);
        last_init(scratch);
        lock_check();
        newsnews_check();
    }
    if (!nntp_connect(1)) finalize(1);
    ngdata_init();
    bool found = rcstuff_init();
    addng_init();
    ngsrch_init();
    only_init();
    ruv_init();
    ruv_rc_init();
    thread_init();
    util_init();
    respond_init();
    const char* nclip = getval("NCLIP", dflt::NCLIP);
    // The value "///" stands for no filter; anything else makes filter_init run below.
    top_state().sc_have_newsclip = strcmp(nclip, "///") != 0;
    if (top_state().sc_have_newsclip) {
        const char* xm = getval("XTERMMOUSE", dflt::XTERMMOUSE);
        const char* term = getenv("TERM");
        bool xterm = term && !strncmp(term, "xterm", 5);
        size_t n = strlen(argv[0]);
        // strchr also finds the terminating null, so an empty setting would match any list; hence
        // the extra test of *xm. y keeps to xterm terminals, a turns the mouse on everywhere, n
        // leaves it as it was, and other values go by the program name.
        if (strchr("yY1", *xm) && *xm)
            key_map_state().use_xterm_mouse = key_map_state().use_xterm_mouse || xterm;
        else if (strchr("aA", *xm) && *xm)
            key_map_state().use_xterm_mouse = true;
        else if (!strchr("nN0", *xm) || !*xm)
            key_map_state().use_xterm_mouse =
                key_map_state().use_xterm_mouse || (n && argv[0][n - 1] == 'x');
        filter_init(interp_state().dotdir.c_str());
    }
    // Any value other than exactly FALSE starts the background mode.
    if (strcmp(getval("VONKBG", dflt::VONKBG), "FALSE")) {
        runback_init();
        switches().suppress_cn = true;
    }
    top_state().write_less = !strcmp(getval("WRITE_LESS", dflt::WRITE_LESS), "TRUE");
    if (const char* g = getval("GROUPDEFAULT", nullptr)) {
        top_state().group_default = g;
        top_state().have_group_default = true;
    }
    if (!reader_state().use_runback && !switches().quickstart && find_new_groups()) {
        newsrc_state().starthere = 0;
        found = true;
    }
    last_run_state().lasttime = static_cast<long>(time(nullptr));
    writelast();
    // With a restriction in force the active file is scanned as well, and a hit there counts as
    // something to read.
    if (only_state().maxngtodo && scanactive()) found = true;
    mouse_setting(argv[0]);
    return found;
}

// --------------------------------------------------------- the prompt loop

namespace {

// Prompt prints the prompt and reads a command, Reread reads without printing it again, and Move
// leaves the command loop so that run looks at top_state().ng afresh.
enum class Next { Prompt, Reread, Move };

struct Loop {
    // The newsrc line visited before the current one; enter_group goes back to it when
    // do_newsgroup returns 2.
    int prevng = 0;
    // The step run takes over groups it does not stop at: 1 forwards, -1 after a command that goes
    // back.
    int direction = 1;
    // Makes run stop at the chosen group even with nothing unread. It holds for one stop, then run
    // clears it.
    bool show = false;
    // Set when a pass did something or the user asked to go on; run begins another pass only if it
    // is true at the end.
    bool pass_read = false;
    bool abandon = false;
    // Kept as a name and not a line number, since the - command looks the group up again through
    // get_ng.
    std::string prev_name;
    CommandLine& line = command_line(); // what its commands read their key and argument from

    Next command();
    Next enter_group();
    Next goto_group();
    Next restrict_command();
    Next list_command();
    Next abandon_command();
    void prompt();
    void runback_group();
    bool read_command();
    void run();
};

} // namespace

// In the background each group with news is entered with the start command
// "q" (the article level does its per-group work and leaves); the others
// are passed with n.
void Loop::runback_group() {
    if (newsrc_state().toread[top_state().ng] > 0) {
        printf("\n%s: ", rc_name(top_state().ng));
        fflush(stdout);
        pass_read = true;
        // The result is ignored: whatever the article level returns, the run goes on to the next
        // line, so it always reaches the end.
        do_newsgroup("q");
    }
    top_state().ng++;
}

void Loop::prompt() {
    if (reader_state().use_runback) return;
    if (top_state().ng == newsrc_state().nextrcline) {
        // The order of the letters changes with pass_read: n leads after a pass in which something
        // was read, q after an idle one.
        top_state().dfltcmd = pass_read ? "npq" : "qnp";
        printf(switches().verbose ? "\n****** End of newsgroups -- what next? [%s] "
                                  : "\n**** End -- next? [%s] ",
               top_state().dfltcmd.c_str());
    } else {
        // Decided anew for each group before it is entered: a 0 as the newsrc mark means
        // unthreaded, and toggle_threaded writes that mark.
        top_state().ThreadedGroup =
            switches().use_threads && newsrc_state().rcchar[top_state().ng] != '0';
        // A GROUPDEFAULT setting wins over the selector. Without it, select_on is a threshold: at
        // 5, a group with 5 unread offers + first and one with 4 offers y. A select_on of 0 never
        // offers + first.
        if (top_state().have_group_default)
            top_state().dfltcmd = top_state().group_default;
        else if (switches().select_on &&
                 newsrc_state().toread[top_state().ng] >= switches().select_on)
            top_state().dfltcmd = "+ynq";
        else
            top_state().dfltcmd = "ynq";
        const char* stars = top_state().ThreadedGroup ? "======" : "******";
        if (switches().verbose)
            printf("\n%s %3ld unread article%s in %s -- read now? [%s] ", stars,
                   newsrc_state().toread[top_state().ng],
                   newsrc_state().toread[top_state().ng] == 1 ? "" : "s", rc_name(top_state().ng),
                   top_state().dfltcmd.c_str());
        else
            printf("\n%s %3ld in %s -- read? [%s] ", stars + 2,
                   newsrc_state().toread[top_state().ng], rc_name(top_state().ng),
                   top_state().dfltcmd.c_str());
    }
    fflush(stdout);
}

// false when the read was interrupted (the prompt comes again)
bool Loop::read_command() {
    if (group_scan_state().sg_loop) {
        int r = sg_main();
        // -3 is the one result that carries a command for this level: the first character of
        // sg_fakecmd, or q if that is empty. It is placed in the line as if it had been typed.
        if (r != -3) return false; // group scan has ended: the prompt again
        line.text[0] = term_state().lastchar =
            group_scan_state().sg_fakecmd.empty() ? 'q' : group_scan_state().sg_fakecmd[0];
        line.text[1] = '\0';
        return true;
    }
    // STARTCMD is used once in a run. A value starting with a colon fills the line whole and is
    // returned at once; any other value is pushed as typed input and read by getcmd like keys.
    if (!top_state().auto_started) {
        top_state().auto_started = true;
        if (const char* s = getval("STARTCMD", nullptr); s && *s) {
            if (*s == ':') {
                safecpy(line.text, s, sizeof line.text);
                return true;
            }
            pushstring(s, 0);
        }
    }
    eat_typeahead();
    getcmd(line);
    // errno is tested straight after getcmd, since another call in between could change it. A form
    // feed also asks for the prompt again.
    if (errno == EINTR || *line.text == '\f') {
        putchar('\n');
        return false;
    }
    setdef(line, top_state().dfltcmd.c_str());
    printcmd(line);
    return true;
}

// Collects what the article level should begin with, enters the group and turns the result into a
// move. A dot passes the rest of the line, the keys + U = ; pass themselves followed by the
// typeahead, and the other keys pass the typeahead alone.
Next Loop::enter_group() {
    char c = *line.text;
    if (top_state().ng == newsrc_state().nextrcline) {
        fputs("\nNot on a newsgroup.", stdout);
        return Next::Prompt;
    }
    static char start[1100];
    start[0] = '\0';
    if (c == '.') {
        if (!finish_command(line, false)) return Next::Reread;
        safecpy(start, line.text + 1, sizeof start);
    } else if (strchr("+U=;", c)) {
        start[0] = c;
        // The offset of one plus the 1024 characters stays within the 1100 of start.
        save_typeahead(start + 1, 1024);
    } else
        save_typeahead(start, 1024);
    if (newsrc_state().toread[top_state().ng]) pass_read = true;
    int r = do_newsgroup(*start ? start : nullptr);
    switch (r) {
    case 1:
        return Next::Prompt;
    case 2:
        // Back to the group before; show is needed because that group may have nothing unread
        // left.
        top_state().ng = prevng;
        show = true;
        return Next::Move;
    case 3:
        direction = -1;
        if (top_state().ng > 0) top_state().ng--;
        return Next::Move;
    case 4:
    case 0:
    case -1:
        top_state().ng++;
        return Next::Move;
    default:
        // ng is left as it stands, and run decides again from there.
        return Next::Move;
    }
}

Next Loop::goto_group() {
    bool is_m = *line.text == 'm';
    if (!finish_command(line, true)) return Next::Reread;
    char* name = line.text + 1;
    while (*name == ' ')
        name++;
    // Blanks, tabs and newlines are cut from the end in place, so the test for digits below sees
    // the bare name.
    size_t n = strlen(name);
    while (n && (name[n - 1] == ' ' || name[n - 1] == '\t' || name[n - 1] == '\n'))
        name[--n] = '\0';
    std::string want = name;
    if (is_m && want.empty()) {
        if (newsrc_state().current_ng >= newsrc_state().nextrcline) return Next::Prompt;
        // m without a name means the current group, which needs a real line; at the end prompt
        // there is none.
        want = rc_name(newsrc_state().current_ng);
    } else if (strspn(name, "0123456789") == n) {
        int line = atoi(name);
        if (line >= newsrc_state().nextrcline) {
            printf("\nOnly %d groups. Try again.\n", newsrc_state().nextrcline);
            return Next::Prompt;
        }
        want = rc_name(line);
    }
    set_ngname(want.c_str());
    // The local line above hides the member only inside its branch, yet the member is named in
    // full here. want is a copy, because name points into the line that get_ng is given. If get_ng
    // fails, ng returns to the current group.
    if (!get_ng(this->line, want.c_str(), is_m ? 3 : 2)) top_state().ng = newsrc_state().current_ng;
    show = true;
    return Next::Move;
}

Next Loop::restrict_command() {
    char c = *line.text;
    if (!finish_command(line, true)) return Next::Reread;
    // The old restriction is dropped before the argument is read, so a new one replaces it, and a
    // command without an argument just lifts it.
    end_only();
    char* arg = line.text + 1;
    while (*arg == ' ')
        arg++;
    if (*arg) {
        std::string a = arg;
        sw_list(a.c_str());
        if (strstr(a.c_str(), "-d")) cwd_check();
        putchar('\n');
        if (c == 'a' && only_state().maxngtodo) scanactive();
        // Only a small o with a restriction sets emptyOnly, which makes run stop at matching
        // groups with nothing unread; O and a leave it false.
        reader_state().emptyOnly = c == 'o' && only_state().maxngtodo;
    } else
        reader_state().emptyOnly = false;
    top_state().ng = 0;
    pass_read = false;
    return Next::Move;
}

Next Loop::list_command() {
    if (!finish_command(line, true)) return Next::Reread;
    const char* pat = line.text + 1;
    while (*pat == ' ')
        pat++;
    char cmd[2048];
    snprintf(cmd, sizeof cmd, "%s '%s'", filexp("newsgroups"), pat);
    // The child gets the terminal in its normal mode; noecho_cbreak below takes it back before the
    // next prompt.
    resetty();
    int st = doshell("/bin/sh", cmd);
    if (st)
        fputs(switches().verbose ? "    (Error from newsgroups program)\n" : "(Error)\n", stdout);
    noecho_cbreak();
    return Next::Prompt;
}

Next Loop::abandon_command() {
    if (top_state().ng == newsrc_state().nextrcline) return Next::Prompt;
    // Asks until the answer is y, n or q. h explains and asks again, and any other key gets a hint
    // first.
    for (;;) {
        char a = in_char(
            line, switches().verbose ? "\nAbandon changes to current newsgroup?" : "\nAbandon?",
            'B', switches().verbose ? "yn" : "ynh");
        printcmd(line);
        if (a == 'h') {
            fputs("Type y or SP to abandon the changes to this group since you started jup.\n",
                  stdout);
            fputs("Type n to leave the group as it is.\n", stdout);
            continue;
        }
        if (a == 'y') {
            abandon_ng(top_state().ng);
            break;
        }
        if (a == 'n' || a == 'q') break;
        fputs("Type h for help.\n", stdout);
        settle_down();
    }
    // Offers the same group again whether or not the changes were dropped, even if nothing in it
    // is unread.
    show = true;
    return Next::Move;
}

// The newsgroup-level commands, one handler per key or group of keys.

static Next next_group(Loop& l) {
    if (top_state().ng < newsrc_state().nextrcline) {
        if (newsrc_state().toread[top_state().ng] > 0) l.pass_read = true;
    } else {
        putchar('\n');
        l.pass_read = true;
    }
    // At the end prompt this makes ng nextrcline + 1, which ends the pass; pass_read, set above,
    // then starts another.
    top_state().ng++;
    return Next::Move;
}

static Next move_back(Loop& l, bool show) {
    l.direction = -1;
    if (top_state().ng > 0) top_state().ng--;
    if (show) l.show = true;
    return Next::Move;
}

static Next quit(Loop& l) {
    putchar('\n');
    l.pass_read = false;
    // One past the end prompt ends the pass, and with pass_read false no other follows.
    top_state().ng = newsrc_state().nextrcline + 1;
    return Next::Move;
}

static Next exit_abandoning(Loop& l) {
    putchar('\n');
    char a = in_char(l.line, "Confirm: exit and abandon .newsrc changes?", 'A', "yn");
    printcmd(l.line);
    if (a != 'y') return Next::Prompt;
    fputs("\nMoving changed version to '.newnewsrc'.", stdout);
    putchar('\n');
    // Only noted here. ruv_main writes the newsrc as usual and then calls get_old_rc.
    l.abandon = true;
    l.pass_read = false;
    top_state().ng = newsrc_state().nextrcline + 1;
    return Next::Move;
}

static Next search_groups(Loop& l) {
    // The search may have moved ng, so the results that leave the user at the prompt set it back
    // to current_ng. After a hit the new ng stands, and show makes run stop there even with
    // nothing unread.
    switch (ng_search(l.line, l.line.text, true)) {
    case NGS_ABORT:
        return Next::Reread;
    case NGS_FOUND:
        l.show = true;
        return Next::Move;
    case NGS_INTR:
        fputs(switches().verbose ? "\n(Interrupted)\n" : "\n(Intr)\n", stdout);
        top_state().ng = newsrc_state().current_ng;
        return Next::Prompt;
    case NGS_NOTFOUND:
        fputs(switches().verbose ? "\n\nNot found -- use a or g to add newsgroups\n"
                                 : "\n\nNot found\n",
              stdout);
        top_state().ng = newsrc_state().current_ng;
        return Next::Prompt;
    default:
        top_state().ng = newsrc_state().current_ng;
        return Next::Prompt;
    }
}

static Next catch_up(Loop& l) {
    if (top_state().ng < newsrc_state().nextrcline) {
        ask_catchup(l.line);
        // Moves on only if the catch-up left nothing unread; a refusal or a partial one comes back
        // to the prompt for the same group.
        if (newsrc_state().toread[top_state().ng] == 0) {
            top_state().ng++;
            return Next::Move;
        }
    }
    return Next::Prompt;
}

static Next unsubscribe(Loop&) {
    // A negative count marks a group that is not open for reading, so it is left alone here. Mark
    // and count are changed together, and run passes over lines with a count below 0.
    if (top_state().ng < newsrc_state().nextrcline && newsrc_state().toread[top_state().ng] >= 0) {
        printf("\n\nUnsubscribed to newsgroup %s\n", rc_name(top_state().ng));
        newsrc_state().rcchar[top_state().ng] = '!';
        newsrc_state().toread[top_state().ng] = TR_UNSUB;
        reader_state().rc_changed = true;
        newsrc_state().sg_changed_newsrc = true;
        top_state().ng++;
        return Next::Move;
    }
    return Next::Prompt;
}

static Next toggle_threaded(Loop& l) {
    if (!switches().use_threads) {
        fputs("\n\nNot running in thread mode.\n", stdout);
        return Next::Prompt;
    }
    if (top_state().ng < newsrc_state().nextrcline && newsrc_state().toread[top_state().ng] >= 0) {
        // Flips the mark between 0 and a colon. The prompt reads it for ThreadedGroup, and
        // set_toread recounts the group after the change.
        newsrc_state().rcchar[top_state().ng] =
            newsrc_state().rcchar[top_state().ng] == '0' ? ':' : '0';
        printf("\n\n%s will be read %sthreaded.\n", rc_name(top_state().ng),
               newsrc_state().rcchar[top_state().ng] == '0' ? "un" : "");
        reader_state().rc_changed = true;
        set_toread(top_state().ng);
    }
    l.show = true;
    return Next::Move;
}

static Next show_version(Loop&) {
    printf("\n%s", version_line);
    fputs("\nThis source is based on:", stdout);
    printf("\n%s\n%s\n", parent_ident, parent_patch);
    printf("%s\n", report_address);
    return Next::Prompt;
}

// Ties a set of keys to one handler. The handlers are plain function pointers, so a lambda in the
// table cannot capture and works through the Loop it is given or the global state.
struct NgCommand {
    const char* keys;
    Next (*run)(Loop&);
};

// Searched from the top, and the first entry whose keys contain the character wins, so a key
// should stand in one entry only. Case matters: p and P differ in whether an empty group is shown.
// \013 is Ctrl-K.
static const NgCommand ng_commands[] = {
    {"yY\t.+;=U", [](Loop& l) { return l.enter_group(); }},
    {"n", next_group},
    {"N",
     [](Loop& l) {
         top_state().ng++;
         l.show = true;
         return Next::Move;
     }},
    {"p", [](Loop& l) { return move_back(l, false); }},
    {"P", [](Loop& l) { return move_back(l, true); }},
    {"-",
     [](Loop& l) {
         if (l.prev_name.empty() || !get_ng(l.line, l.prev_name.c_str(), 0))
             top_state().ng = newsrc_state().current_ng;
         l.show = true;
         return Next::Move;
     }},
    {"1",
     [](Loop& l) {
         // Unlike ^, this shows the first group even if it has nothing unread.
         top_state().ng = 0;
         l.show = true;
         return Next::Move;
     }},
    {"^",
     [](Loop&) {
         putchar('\n');
         top_state().ng = 0;
         return Next::Move;
     }},
    {"$",
     [](Loop& l) {
         top_state().ng = newsrc_state().nextrcline;
         // Reaching the end this way counts as a pass worth repeating, so the end prompt offers n
         // first.
         l.pass_read = true;
         return Next::Move;
     }},
    {"qQ", quit},
    {"x", exit_abandoning},
    {"gm", [](Loop& l) { return l.goto_group(); }},
    {"/?", search_groups},
    {"c", catch_up},
    {"u", unsubscribe},
    {"t", toggle_threaded},
    {"A", [](Loop& l) { return l.abandon_command(); }},
    {"oOa", [](Loop& l) { return l.restrict_command(); }},
    {"L",
     [](Loop&) {
         list_newsgroups();
         return Next::Prompt;
     }},
    {"l", [](Loop& l) { return l.list_command(); }},
    {":",
     [](Loop&) {
         // Reread skips the prompt, and the next read_command goes straight into sg_main.
         group_scan_state().sg_loop = true;
         return Next::Reread;
     }},
    {"H",
     [](Loop&) {
         sh_main();
         return Next::Move;
     }},
    {"e",
     [](Loop&) {
         scf_menu();
         return Next::Prompt;
     }},
    {"h",
     [](Loop&) {
         int k = help_ng();
         // A key typed to leave the help is pushed back and becomes the next command.
         if (k > 0) pushchar(static_cast<char>(k));
         return Next::Prompt;
     }},
    {"!", [](Loop& l) { return escapade(l.line) ? Next::Reread : Next::Prompt; }},
    {"&", [](Loop& l) { return switcheroo(l.line) ? Next::Reread : Next::Prompt; }},
    {"\013",
     [](Loop&) {
         edit_kfile(false);
         return Next::Prompt;
     }},
    {"v", show_version},
};

Next Loop::command() {
    char c = *line.text;
    // strchr would find a null character at the end of the first key string, so an empty command
    // must not reach the search.
    if (c)
        for (const NgCommand& k : ng_commands)
            if (strchr(k.keys, c)) return k.run(*this);
    printf("\n%s", "Type h for help.\n");
    settle_down();
    return Next::Prompt;
}

void Loop::run() {
    bool another_pass = true;
    while (another_pass) {
        pass_read = false;
        if (switches().findlast) {
            switches().findlast = false;
            newsrc_state().starthere = 0;
            top_state().ng = 0;
            if (!last_run_state().lastngname.empty()) {
                int r = find_ng(last_run_state().lastngname.c_str());
                if (r < newsrc_state().nextrcline) {
                    set_ngname(last_run_state().lastngname.c_str());
                    set_toread(r);
                    if (newsrc_state().toread[r] > 0) top_state().ng = r;
                }
            }
        } else {
            top_state().ng = newsrc_state().starthere;
            newsrc_state().starthere = 0;
        }
        // nextrcline itself is let in, as it is the end prompt; the loop ends when a command steps
        // beyond it.
        while (top_state().ng <= newsrc_state().nextrcline) {
            if (top_state().ng == newsrc_state().nextrcline) {
                reader_state().mode = 'f';
                if (only_state().maxngtodo && !reader_state().use_runback) {
                    if (!pass_read) {
                        fputs(switches().verbose ? "\nNo articles under restriction."
                                                 : "\nNo \"only\" articles.",
                              stdout);
                        // The restriction matched nothing, so it is lifted and pass_read is set;
                        // the next pass then covers all groups.
                        end_only();
                        pass_read = true;
                    } else
                        printf(switches().verbose ? "\nRestriction %s%s still in effect.\n"
                                                  : "\n(\"Only\" mode.)\n",
                               reader_state().ngtodo[0].c_str(),
                               only_state().maxngtodo > 1 ? ", etc." : "");
                }
            } else {
                reader_state().mode = 'n';
                bool fits = false;
                if (newsrc_state().toread[top_state().ng] >= 0) {
                    set_ngname(rc_name(top_state().ng));
                    fits = inlist(reader_state().ngname.c_str());
                    if (fits) set_toread(top_state().ng);
                    if (newsrc_state().paranoid) {
                        // current_ng is borrowed to carry ng through cleanup_rc and back, in case
                        // the line moves, and then restored so that the test for a change of group
                        // below still works.
                        int keep = newsrc_state().current_ng;
                        newsrc_state().current_ng = top_state().ng;
                        cleanup_rc(line);
                        top_state().ng = newsrc_state().current_ng;
                        newsrc_state().current_ng = keep;
                        if (top_state().ng < newsrc_state().nextrcline)
                            set_ngname(rc_name(top_state().ng));
                    }
                }
                // The cleanup may leave ng at the end; going round again lets the branch for the
                // end prompt handle it.
                if (top_state().ng >= newsrc_state().nextrcline) continue;
                if (newsrc_state().toread[top_state().ng] < 0 || !fits ||
                    (newsrc_state().toread[top_state().ng] < 1 && !show &&
                     !reader_state().emptyOnly)) {
                    top_state().ng += direction;
                    if (top_state().ng < 0) {
                        top_state().ng = 1;
                        direction = 1;
                    }
                    continue;
                }
            }
            show = false;
            // The old place is recorded only on a real change, so coming back to the same group
            // does not overwrite prevng. The end prompt has a line number but no name, and
            // prev_name then keeps the last real group.
            if (top_state().ng != newsrc_state().current_ng) {
                prevng = newsrc_state().current_ng;
                if (newsrc_state().current_ng < newsrc_state().nextrcline)
                    prev_name = rc_name(newsrc_state().current_ng);
                newsrc_state().current_ng = top_state().ng;
            }
            Next next = Next::Prompt;
            if (reader_state().use_runback) {
                if (top_state().ng < newsrc_state().nextrcline) {
                    runback_group();
                    continue;
                }
                // the end of the run in the background: the user takes over
                fputs("\nEnd of runback.\n", stdout);
                fflush(stdout);
                reader_state().use_runback = false;
                next = Next::Reread;
            }
            while (next != Next::Move) {
                if (next == Next::Prompt) prompt();
                // Reset before the read, so that only a handler for this very command can turn the
                // search backwards.
                direction = 1;
                if (!read_command()) {
                    next = Next::Prompt;
                    continue;
                }
                next = command();
            }
        }
        // The active file is fetched again between passes only, if it is open and older than
        // actFetchTime seconds: with 600, at 601 seconds or more. A value of 0 turns this off.
        another_pass = pass_read;
        if (another_pass && active_state().actfp && switches().actFetchTime &&
            time(nullptr) - active_state().lastactfetch > switches().actFetchTime) {
            fputs("Grabbing new active file...", stdout);
            fflush(stdout);
            ngdata_cleanup();
            ngdata_init();
            tputs_str(term_state().CR);
            tputs_str(term_state().CE);
        }
    }
}

int ruv_main(int argc, char** argv) {
    // The callbacks are installed before initialize, as the start-up already uses them:
    // command-line restrictions need setngtodo, and an early exit needs the cleanup.
    upper.setngtodo = only_setngtodo;
    upper.fold_marks = bits_to_rc;
    upper.write_rc = write_rc;
    upper.checkpoint_rc = checkpoint_rc;
    upper.nntp_cleanup = cleanup_at_exit;
    upper.extract_name = extract_name;
    upper.header_type_name = header_type_name;
    upper.header_type_hidden = header_type_hidden;
    upper.set_header_flags = set_header_flags;
    upper.build_cache = build_cache;
    help_init();
    kfile_init();
    upper.change_join_subject_len = change_join_subject_len;
    upper.ov_init = ov_init;
    upper.mt_init = mt_init;
    upper.cache_until_key = cache_until_key;
    rtsel_install();
    artsrch_init();
    scan_install();
    cache_init();
    // Set before initialize, so that the switches read there can replace it.
    switches().select_on = 1;
    bool found = initialize(argc, argv);
    if (only_state().maxngtodo)
        newsrc_state().starthere = 0;
    else if (!found) {
        if (switches().verbose)
            fputs(
                "No unread news in subscribed-to newsgroups.  To subscribe to a new\nnewsgroup use "
                "the g<newsgroup> command.\n",
                stdout);
        newsrc_state().starthere = newsrc_state().nextrcline;
    }
    newsrc_state().current_ng = 0;
    Loop loop;
    loop.run();
    // The order matters: the changed newsrc is written first, and after an abandoning exit
    // get_old_rc then follows it.
    write_rc();
    if (loop.abandon) get_old_rc();
    finalize(0);
}

} // namespace vonk
