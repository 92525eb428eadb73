// Test-only driver: exposes the %-escape interpreter, the regex engine, the
// date parser, the switches and the terminal layer on the command line.
#include "bits.h"
#include "cache.h"
#include "charsubst.h"
#include "cmpr.h"
#include "common.h"
#include "final.h"
#include "intrp.h"
#include "last.h"
#include "macro.h"
#include "ngdata.h"
#include "nntp.h"
#include "parsedate.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rtselect.h"
#include "ruv.h"
#include "scf.h"
#include "search.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vonk;

// Runs one part of the program per call: main picks a handler by the first argument, passes it the
// rest and returns its result as the exit status. Most handlers call setup_identity first, load
// switches or files into the global state, and print a result that a test can compare. term and
// signals go on into key_loop, which reads keys until the process ends. This map holds the headers
// given to interp with -H, which fetch serves to the interpreter.
static std::map<std::string, std::string> headers;
// One work area lent in turn to the init calls; the driver itself never reads it.
static char scratch[1024];

// Names match without regard to case. If both "Subject" and "subject" were given, the map's order
// puts the capital first and that one wins. For an unknown name v is left as it was.
static bool fetch(const char* name, std::string& v) {
    for (auto& [k, val] : headers)
        if (strcasecmp(k.c_str(), name) == 0) {
            v = val;
            return true;
        }
    return false;
}

// Returns 2, so a handler can end with "return usage()" and main passes the 2 on as the exit
// status.
static int usage() {
    fputs("usage: vonkdrv interp|filexp|regex|date|switches|list|getval|scfset|last|writelast|"
          "cwdcheck|term|signals|name|address|from|subject|subjstart|decode1522|qp|b64|threads|"
          "subjects ...\n",
          stderr);
    return 2;
}

static void setup_identity() {
    intrp_init(scratch);
}

// Options come as pairs of flag and value and set the state that the escapes read. The first word
// that does not look like an option is the pattern. A lone "-" counts as a pattern, and a longer
// one that starts with a dash needs "--" before it.
static int cmd_interp(int argc, char** argv) {
    int size = 1024;
    int i = 0;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; i++) {
        std::string o = argv[i];
        if (o == "--") break;
        if (i + 1 >= argc) return usage();
        const char* v = argv[++i];
        if (o == "-g") {
            reader_state().ngname = v;
            // The directory form is kept beside the name: "alt.test.x" becomes "alt/test/x".
            reader_state().ngdir = v;
            for (char& c : reader_state().ngdir)
                if (c == '.') c = '/';
        } else if (o == "-a") {
            reader_state().art = atoi(v);
            reader_state().in_ng = true;
        } else if (o == "-H") {
            const char* colon = strchr(v, ':');
            if (!colon) return usage();
            std::string val = colon + 1;
            // Just one space after the colon goes; a second one stays part of the value.
            if (!val.empty() && val[0] == ' ') val.erase(0, 1);
            headers[std::string(v, colon)] = val;
            reader_state().in_ng = true;
        } else if (o == "-s")
            size = atoi(v);
        else if (o == "-p")
            switches().cwd = v;
        else if (o == "-m")
            reader_state().mode = v[0];
        else if (o == "-u")
            reader_state().toread_count = atol(v);
        else
            return usage();
    }
    if (i < argc && std::string(argv[i]) == "--") i++;
    if (i >= argc) return usage();
    upper.fetch_header = fetch;
    setup_identity();
    // Zero-filled and at least one byte long even for a size of 0 or less, so the strlen below
    // finds an end if interp writes nothing.
    std::vector<char> out(size > 0 ? size : 1);
    interp(out.data(), size, argv[i]);
    fwrite(out.data(), 1, strlen(out.data()), stdout);
    putchar('\n');
    return 0;
}

// -i folds case and -l turns re off for compile; another dash word is already the pattern. The
// words after the pattern are subjects, one output line each. The status is 1 for a pattern that
// does not compile and stays 0 when nothing matches.
static int cmd_regex(int argc, char** argv) {
    bool fold = false, re = true;
    int i = 0;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] && !argv[i][2]; i++) {
        if (argv[i][1] == 'i')
            fold = true;
        else if (argv[i][1] == 'l')
            re = false;
        else
            break;
    }
    if (i >= argc) return usage();
    COMPEX c;
    init_compex(&c);
    if (const char* err = compile(&c, argv[i], re, fold)) {
        printf("error: %s\n", err);
        free_compex(&c);
        return 1;
    }
    for (i++; i < argc; i++) {
        char* m = execute(&c, argv[i]);
        if (!m) {
            printf("no match\n");
            continue;
        }
        // With groups the match points into the engine's copy of the subject, without them into
        // the argument itself. The offset comes out right only against the matching base.
        const char* base = c.group_count ? c.subject_copy : argv[i];
        printf("match at %ld", static_cast<long>(m - base));
        for (int g = 1; g <= c.group_count; g++)
            printf(" \\%d=[%s]", g, getbracket(&c, g));
        putchar('\n');
    }
    free_compex(&c);
    return 0;
}

static int cmd_date(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        printf("%ld\n", static_cast<long>(parsedate(argv[i])));
    return 0;
}

static int cmd_switches(int argc, char** argv) {
    setup_identity();
    // As in main's argv, index 0 is the program name and the switches start at 1.
    std::vector<char*> args{const_cast<char*>("vonk")};
    for (int i = 0; i < argc; i++)
        args.push_back(argv[i]);
    char* b = scratch;
    sw_init(static_cast<int>(args.size()), args.data(), &b);
    pr_switches();
    return 0;
}

static int cmd_list(int argc, char** argv) {
    setup_identity();
    for (int i = 0; i < argc; i++)
        sw_list(argv[i]);
    pr_switches();
    return 0;
}

static int cmd_getval(int argc, char** argv) {
    if (argc < 1) return usage();
    setup_identity();
    scf_init();
    const char* v = getval(argv[0], argc > 1 ? argv[1] : nullptr);
    // "(null)" tells a value that was not found from an empty one.
    printf("%s\n", v ? v : "(null)");
    return 0;
}

static int cmd_scfset(int argc, char** argv) {
    if (argc < 2) return usage();
    setup_identity();
    scf_init();
    scf_newval(argv[0], argv[1]);
    // The flag is printed before scf_cleanup, so it shows what scf_newval did to it.
    printf("changed=%d\n", config_file_state().scf_changed ? 1 : 0);
    scf_cleanup();
    return 0;
}

static int cmd_last(int, char**) {
    setup_identity();
    last_init(scratch);
    // The brackets keep an empty group name visible.
    printf("[%s] %ld %ld %ld %ld\n", last_run_state().lastngname.c_str(), last_run_state().lasttime,
           last_run_state().lastactsiz, last_run_state().lastnewtime, last_run_state().lastnewsize);
    return 0;
}

static int cmd_writelast(int argc, char** argv) {
    if (argc < 2) return usage();
    setup_identity();
    // Runs before the assignments, so the fields not set here hold what last_init left in them
    // when writelast runs.
    last_init(scratch);
    reader_state().ngname = argv[0];
    last_run_state().lasttime = atol(argv[1]);
    writelast();
    return 0;
}

static int cmd_cwdcheck(int argc, char** argv) {
    setup_identity();
    // The arguments are switches; cwd_check then works on the directory they leave, and the line
    // printed shows its result.
    for (int i = 0; i < argc; i++)
        decode_switch(argv[i]);
    cwd_check();
    printf("cwd=%s\n", switches().cwd.c_str());
    return 0;
}

// fmt takes exactly one string. The flush is needed because main gives stdout a full buffer and a
// waiting test would not see the text.
static void say(const char* fmt, const std::string& s) {
    printf(fmt, s.c_str());
    fflush(stdout);
}

// Opens, appends and closes for each line, so the log is complete even if the process ends right
// after. Without VONKDRV_LOG nothing is written.
static void marker(const char* what) {
    if (const char* f = getenv("VONKDRV_LOG")) {
        if (FILE* fp = fopen(f, "a")) {
            fprintf(fp, "%s\n", what);
            fclose(fp);
        }
    }
}

// One-key commands read through the key maps, as the reader's levels do.
static int key_loop() {
    // No path breaks out of this loop: q hands over to finalize, which ends the process, and a
    // signal may end it too.
    for (;;) {
        fputs("\ncmd> ", stdout);
        // A test that waits for the prompt sees it before the read begins.
        fflush(stdout);
        eat_typeahead();
        getcmd(command_line());
        // EINTR means that a signal cut the read short, so there is no key to look at in the
        // command line.
        if (errno == EINTR) {
            fputs("interrupted\n", stdout);
            fflush(stdout);
            // Waits up to 100 times 0.1 s, about ten seconds, with a sig_poll after each pause.
            // panic ends the wait early.
            for (int i = 0; i < 100 && !panic; i++) {
                usleep(100000); // busy elsewhere: the interrupt is not handled yet
                sig_poll();
            }
            continue;
        }
        // Unsigned, so a byte above 127 is printed below as a positive number.
        unsigned char c = static_cast<unsigned char>(command_line().text[0]);
        if (c == 'q') finalize(0);
        if (c == ':' || c == '/' || c == 'g') {
            // The key just read begins a longer command; finish_command reads the rest and returns
            // false when it is given up.
            if (finish_command(command_line(), true))
                say("line=[%s]", command_line().text);
            else
                say("%scancelled", "");
            continue;
        }
        if (c == 'M') {
            page_init();
            std::string text;
            // Sixty lines are more than a 24-line screen holds, so the pager has to stop on the
            // way. The value printed after it tells how the paging ended.
            for (int n = 1; n <= 60; n++)
                text += "line " + std::to_string(n) + "\n";
            int r = print_lines(text.c_str(), 0);
            printf("\nprint_lines=%d\n", r);
            continue;
        }
        if (c == 'S') {
            page_init();
            show_macros();
            continue;
        }
        if (c == 'P') {
            char a = in_char(command_line(), "Really?", 'A', "yn");
            printf("\nanswer=%c\n", a);
            continue;
        }
        if (c == 'o') {
            key_map_state().use_xterm_mouse = true;
            // Each o flips the mouse from its present state. The status printed is read back
            // afterwards, so it shows whether the call took effect.
            if (key_map_state().xmouse_status)
                xmouse_off();
            else
                xmouse_on();
            printf("mouse=%d\n", key_map_state().xmouse_status ? 1 : 0);
            continue;
        }
        if (c == '\f') {
            // The mail count is shown so that a test can tell whether the 3 set by cmd_signals is
            // still there.
            printf("redraw %dx%d mailcount=%d\n", term_state().LINES, term_state().COLS,
                   reader_state().mailcount);
            continue;
        }
        if (c == 'Q') {
            char answer[512];
            interp(answer, sizeof answer, "%\"\nYour name? \"[%q]");
            printf("got=%s\n", answer);
            continue;
        }
        printf("key=%d", c);
        fflush(stdout);
    }
}

// The switches are read between term_init and term_set, so term_set finds their values in place.
// The first line shows the terminal type and size it arrived at.
static int cmd_term(int argc, char** argv) {
    term_init();
    setup_identity();
    std::vector<char*> args{const_cast<char*>("vonk")};
    for (int i = 0; i < argc; i++)
        args.push_back(argv[i]);
    char* b = scratch;
    sw_init(static_cast<int>(args.size()), args.data(), &b);
    final_init();
    term_set(scratch);
    reader_state().mode = 'a';
    printf("term %s %dx%d\n", getenv("TERM") ? getenv("TERM") : "(unset)", term_state().LINES,
           term_state().COLS);
    return key_loop();
}

// This and the next two functions take the place of hooks in upper. They just log their names, so
// the log shows which were called and in what order.
static void fake_fold() {
    marker("fold_marks");
}
static void fake_write_rc() {
    marker("write_rc");
}
static void fake_checkpoint() {
    marker("checkpoint_rc");
}

static int cmd_signals(int argc, char** argv) {
    term_init();
    setup_identity();
    for (int i = 0; i < argc; i++)
        decode_switch(argv[i]);
    final_init();
    upper.fold_marks = fake_fold;
    upper.write_rc = fake_write_rc;
    upper.checkpoint_rc = fake_checkpoint;
    // With these two flags the state looks like an open group with unsaved newsrc changes when a
    // signal comes.
    reader_state().doing_ng = true;
    reader_state().rc_changed = true;
    reader_state().mailcount = 3; // a continue starts the mail checks afresh
    reader_state().mode = 'a';
    // Printed after the hooks and flags are set: a test that has read this line knows the process
    // id and can send its signals.
    printf("ready %ld\n", static_cast<long>(getpid()));
    fflush(stdout);
    return key_loop();
}

// name MAX TEXT, address MAX TEXT, from WIDTH TEXT, subject WIDTH TEXT,
// subjstart TEXT: one compression result between brackets
static int cmd_compress(const std::string& cmd, int argc, char** argv) {
    if (cmd == "subjstart") {
        if (argc < 1) return usage();
        printf("[%s]\n", get_subject_start(argv[0]));
        return 0;
    }
    if (argc < 2) return usage();
    int n = atoi(argv[0]);
    std::string t = argv[1], r;
    if (cmd == "name")
        r = compress_name(t, n);
    else if (cmd == "address")
        r = compress_address(t, n);
    else if (cmd == "from")
        r = compress_from_text(t, n);
    else {
        // the first, unread article of a subject made from this text
        const char* b = t.c_str();
        // Skips leading blanks and control characters. The test for > 0 stops at the NUL and,
        // where char is signed, at bytes from 0x80 on.
        while (*b > 0 && *b <= ' ')
            b++;
        const char* start = get_subject_start(b);
        // start differs from b when a prefix was skipped. For "Re: topic" it points at "topic" and
        // the flag is true.
        r = compress_subj_text(start, start != b, n);
    }
    printf("[%s]\n", r.c_str());
    return 0;
}

// decode1522, qp, b64 TEXT: the decoded bytes and a newline
static int cmd_decode(const std::string& cmd, int argc, char** argv) {
    if (argc < 1) return usage();
    // The decoders work in place, so they get a copy. Printing through c_str ends at the first
    // NUL, not at the string's old length.
    std::string t = argv[0];
    if (cmd == "qp")
        decode_qp(t.data());
    else if (cmd == "b64")
        decode_b64(t.data());
    else
        decode_1522(t.data());
    printf("%s\n", t.c_str());
    return 0;
}

// Enters GROUP as the article level does and lists its threads (or its
// subjects); only the listing goes to standard output.
static int cmd_threads(bool subjects, int argc, char** argv) {
    if (argc < 1) return usage();
    // Anything still buffered goes to the real output before descriptor 1 is pointed at stderr.
    // From here on res alone writes to the saved descriptor, and what the program prints while it
    // enters the group lands on stderr.
    fflush(stdout);
    int out = dup(1);
    dup2(2, 1);
    FILE* res = fdopen(out, "w");
    setup_identity();
    std::vector<char*> args{const_cast<char*>("vonk")};
    // The last argument is the group; those before it are switches.
    for (int i = 0; i < argc - 1; i++)
        args.push_back(argv[i]);
    char* b = scratch;
    sw_init(static_cast<int>(args.size()), args.data(), &b);
    // The hooks are filled before access_ng enters the group.
    upper.build_cache = build_cache;
    upper.change_join_subject_len = change_join_subject_len;
    cache_init();
    if (!nntp_connect(1)) return 1;
    ngdata_init();
    rcstuff_init();
    thread_init();
    top_state().ng = find_ng(argv[argc - 1]);
    // A result below 0 or at nextrcline means that no newsrc line was found.
    if (top_state().ng < 0 || top_state().ng >= newsrc_state().nextrcline) {
        fprintf(stderr, "vonkdrv: %s is not in the .newsrc\n", argv[argc - 1]);
        return 1;
    }
    set_ngname(rc_name(top_state().ng));
    // Threading needs both the switch and a newsrc line whose mark is not '0'.
    top_state().ThreadedGroup =
        switches().use_threads && newsrc_state().rcchar[top_state().ng] != '0';
    if (!access_ng()) return 1;
    // the selector caches what it lists before it shows it
    if (!cache_range(cache_state().sel_rereading || switches().thread_always
                         ? active_state().absfirst
                         : read_marks_state().firstart,
                     active_state().lastart))
        return 1;
    count_subjects(1);
    sort_subjects();
    if (subjects) {
        // Goes through the whole linked list, while the thread listing below asks next_subj for
        // subjects with sjf_visit.
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            fprintf(res, "%s\n", s->text.c_str());
    } else {
        for (subject_rec* s = next_subj(nullptr, sjf_visit); s; s = next_subj(s, sjf_visit)) {
            std::string line;
            for (art_ref a = first_art(s); a; a = next_art(a)) {
                const article_rec* r = rec_of(a);
                // Articles that are hidden or have no message id leave no gap in the line.
                if (!article_visible(*r) || !r->msgid) continue;
                if (!line.empty()) line += ' ';
                line += *r->msgid;
            }
            // A thread with nothing left to show gives no line at all.
            if (!line.empty()) fprintf(res, "%s\n", line.c_str());
        }
    }
    fclose(res);
    // Descriptor 1 still points at stderr, so the program's buffered text goes there and not into
    // the listing.
    fflush(stdout);
    nntp_close(true);
    return 0;
}

int main(int argc, char** argv) {
    // Must come before the first output. Text then stays in the buffer until it fills, is flushed
    // or the program exits, which is why the interactive handlers flush by hand.
    setvbuf(stdout, nullptr, _IOFBF, 8192);
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // The program name and the command are cut off, so a handler's own arguments start at index 0.
    int n = argc - 2;
    char** a = argv + 2;
    if (cmd == "interp") return cmd_interp(n, a);
    if (cmd == "filexp") {
        if (n < 1) return usage();
        setup_identity();
        printf("%s\n", filexp(a[0]));
        return 0;
    }
    if (cmd == "regex") return cmd_regex(n, a);
    if (cmd == "date") return cmd_date(n, a);
    if (cmd == "switches") return cmd_switches(n, a);
    if (cmd == "list") return cmd_list(n, a);
    if (cmd == "getval") return cmd_getval(n, a);
    if (cmd == "scfset") return cmd_scfset(n, a);
    if (cmd == "last") return cmd_last(n, a);
    if (cmd == "writelast") return cmd_writelast(n, a);
    if (cmd == "cwdcheck") return cmd_cwdcheck(n, a);
    if (cmd == "term") return cmd_term(n, a);
    if (cmd == "signals") return cmd_signals(n, a);
    if (cmd == "name" || cmd == "address" || cmd == "from" || cmd == "subject" ||
        cmd == "subjstart")
        return cmd_compress(cmd, n, a);
    if (cmd == "threads" || cmd == "subjects") return cmd_threads(cmd == "subjects", n, a);
    if (cmd == "decode1522" || cmd == "qp" || cmd == "b64") return cmd_decode(cmd, n, a);
    return usage();
}
