// Signals, shutdown and the fatal path: the user's read marks are never
// lost on the way out.
#include "final.h"

#include "common.h"
#include "intrp.h"
#include "macro.h"
#include "scf.h"
#include "scoresave.h"
#include "sw.h"
#include "term.h"
#include "util.h"
#include "wholeout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vonk {

// Turns signals into an orderly end or stop. The handlers for interrupts, stops and outside ending
// signals mostly just set flags, and sig_poll or fatal_poll, called from ordinary code, acts on
// them. Faults skip the flags and enter sig_catcher directly. sig_catcher saves the read marks and
// passes to finalize, which shuts the helpers down, restores the terminal and exits or aborts;
// neither returns.
volatile sig_atomic_t int_count = 0;
bool panic = false;
bool clear_on_stop = false;

// 0 is a real value here, set by a second interrupt, so tests must compare with >= 0 and not just
// for non-zero.
static volatile sig_atomic_t fatal_pending = -1; // signal to end on, -1 = none
static volatile sig_atomic_t stop_pending = 0;

// Names come without "SIG" because sig_catcher prints that itself; 0 gives an empty name to follow
// "an internal error".
const char* signal_name(int sig) {
    switch (sig) {
    case 0:
        return "";
    case SIGHUP:
        return "HUP";
    case SIGILL:
        return "ILL";
    case SIGTRAP:
        return "TRAP";
    case SIGBUS:
        return "BUS";
    case SIGFPE:
        return "FPE";
    case SIGSEGV:
        return "SEGV";
    case SIGTERM:
        return "TERM";
    case SIGXCPU:
        return "XCPU";
    case SIGXFSZ:
        return "XFSZ";
    case SIGINT:
        return "INT";
    default:
        return "UNKNOWN";
    }
}

static void install(int sig, void (*handler)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no restart: a blocked read returns and the flag is seen
    sigaction(sig, &sa, nullptr);
}

// A signal is blocked while its own handler runs, so raising it again from there has no effect
// until it is unblocked.
static void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Can't be deferred like the others: returning from a real fault would run the failing instruction
// again.
extern "C" void fault_catcher(int sig) {
    sig_catcher(sig);
}

// The first ending signal wins; later ones don't replace it.
extern "C" void async_fatal_catcher(int sig) {
    if (fatal_pending < 0) fatal_pending = sig;
}

// Ignored while waiting is set. The first interrupt only raises int_count; another before that
// count is cleared asks for the end, with 0 as the signal. The farewell uses write because stdio
// is not allowed in a signal handler.
extern "C" void int_catcher(int) {
    if (util_state().waiting) return;
    if (int_count) {
        static const char bye[] = "\nBye-bye.\n";
        ssize_t r = write(2, bye, sizeof bye - 1);
        (void)r;
        if (fatal_pending < 0) fatal_pending = 0;
        return;
    }
    int_count = int_count + 1;
}

extern "C" void stop_catcher(int sig) {
    if (util_state().waiting) return;
    stop_pending = sig;
}

void final_init() {
    keep_output_whole();
    install(SIGTSTP, stop_catcher);
    install(SIGTTOU, stop_catcher);
    install(SIGTTIN, stop_catcher);
    install(SIGINT, int_catcher);
    // These come from outside at any moment, perhaps in the middle of an update, so they are only
    // noted for the next poll.
    for (int sig : {SIGHUP, SIGTERM, SIGXCPU, SIGXFSZ})
        install(sig, async_fatal_catcher);
    for (int sig : {SIGILL, SIGTRAP, SIGFPE, SIGBUS, SIGSEGV})
        install(sig, fault_catcher);
    install(SIGWINCH, winch_catcher);
}

// Resets just the interrupt, quit and stop signals; the ending, fault and window size handlers are
// not touched here.
void final_reinstall_after_child() {
    install(SIGINT, int_catcher);
    signal(SIGQUIT, SIG_DFL);
    install(SIGTSTP, stop_catcher);
    install(SIGTTOU, stop_catcher);
    install(SIGTTIN, stop_catcher);
}

// Runs from sig_poll, not in a handler, so stdio and the marks checkpoint can be used. The
// terminal is put back before the stop and taken over again after it.
static void do_stop(int sig) {
    bool mouse_was_on = key_map_state().xmouse_status;
    xmouse_off();
    if (upper.checkpoint_rc) upper.checkpoint_rc();
    if (clear_on_stop) {
        clear_screen();
        putchar('\n');
    }
    fflush(stdout);
    termlib_reset();
    if (term_state().bizarre) {
        resetty();
        term_state().bizarre = true; // the no-echo mode comes back on continue
    }
    // With our handler still in place the kill would only set stop_pending again. Sending to group
    // 0 stops the whole process group, not just the reader.
    signal(sig, SIG_DFL);
    unblock(sig);
    kill(0, sig); // the process stops here
    // continued
    savetty();
    reader_state().mailcount = 0; // time has passed: look for mail at the next prompt
    if (!panic && !util_state().waiting) {
        noecho_cbreak();
        push_redraw_key();
    }
    // Drops an EINTR left by the stop, which a prompt testing errno, such as shar_confirmed, would
    // take for an interrupted read.
    errno = 0;
    if (mouse_was_on) xmouse_on();
    install(sig, stop_catcher);
}

bool ending_signal_pending() {
    return fatal_pending >= 0;
}

void fatal_poll() {
    if (fatal_pending >= 0) sig_catcher(fatal_pending);
}

void sig_poll() {
    // Ending comes first: with such a signal pending this call does not return, and a noted stop
    // is dropped.
    fatal_poll();
    winch_process();
    if (stop_pending) {
        int sig = stop_pending;
        // Cleared before stopping, or the next poll after continuing would stop again.
        stop_pending = 0;
        if (!util_state().waiting) do_stop(sig);
    }
}

[[noreturn]] void sig_catcher(int sig) {
    // A second entry means the ending itself failed, so it aborts at once rather than trying to
    // save again.
    if (panic) {
        unblock(SIGILL);
        unblock(SIGABRT);
        abort();
    }
    signal(SIGILL, SIG_DFL);
    panic = true;
    // Folding goes before the rc_changed test, so that a change it flags is still written.
    if (reader_state().doing_ng) {
        if (upper.fold_marks) upper.fold_marks();
        reader_state().doing_ng = false;
    }
    if (reader_state().rc_changed) {
        if (upper.write_rc) upper.write_rc();
        reader_state().rc_changed = false;
    }
    // After a hangup there is no terminal to read the message.
    if (sig != SIGHUP) {
        if (switches().verbose)
            printf("\nCaught %s%s--.newsrc restored\n", sig ? "a SIG" : "an internal error",
                   signal_name(sig));
        else
            printf("\nSignal %d--bye bye\n", sig);
    }
    // These three faults end in abort for a core dump; the rest, SIGFPE and SIGTRAP included, exit
    // with status 1.
    if (sig == SIGILL || sig == SIGBUS || sig == SIGSEGV) finalize(-1);
    finalize(1);
}

// A status of zero or more exits with it; a negative one aborts. Hooks in upper may be unset:
// filter_quit, for one, is set only after a filter handshake succeeds.
[[noreturn]] void finalize(int status) {
    if (upper.filter_quit) upper.filter_quit();
    sc_sv_save_at_exit();
    scf_cleanup();
    termlib_reset();
    if (term_state().bizarre) resetty();
    xmouse_off();
    if (!reader_state().lockname.empty()) unlink(reader_state().lockname.c_str());
    if (upper.nntp_cleanup) upper.nntp_cleanup();
    fflush(stdout);
    fflush(stderr);
    if (status >= 0) exit(status);
    if (chdir(interp_state().tmpdir.empty() ? "/tmp" : interp_state().tmpdir.c_str()) != 0) {
        // the core lands where the process is
    }
    // When reached from a SIGILL handler the signal is still blocked, so default actions and
    // unblocking come before the abort.
    signal(SIGILL, SIG_DFL);
    signal(SIGABRT, SIG_DFL);
    unblock(SIGILL);
    unblock(SIGABRT);
    abort();
}

} // namespace vonk
