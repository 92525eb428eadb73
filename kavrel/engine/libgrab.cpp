// The engine's skin: the front-end operations, the one-slot message channel,
// the two event pipes, the worker thread and the error path every module
// raises through.
#include "engine_internal.h"
#include "modules.h"
#include "outside_program.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

char engine_error_text[LIBGRAB_TEXT];
char engine_prefix[LIBGRAB_TEXT];
engine_progress_t engine_progress;

int libgrab_running = -1;
int libgrab_always_abort = 1;

namespace {

struct engine_message_t {
    int code;
    char name[64];
    char value[LIBGRAB_TEXT];
};
engine_message_t engine_message;

// Front ends read the descriptors while the worker may close them at the end.
std::atomic<int> progress_pipe[2] = {-1, -1};
std::atomic<int> error_pipe[2] = {-1, -1};

// Plain pthread objects with static initialisers: they must stay usable while
// the process exits from the worker thread, so nothing here has a destructor.
pthread_mutex_t chan_mu = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t chan_cv = PTHREAD_COND_INITIALIZER;
int buffer_free = 1;
int message_posted = 0;
int progress_acked = 0;
// Progress events written to the pipe less those the front end has read.
int events_unread = 0;
// Whether the event in the progress record is a run's final one, and
// whether the event the front end read last was.
std::atomic<bool> final_posted{false};
std::atomic<bool> last_read_final{false};
bool pending_error = false;
// Messages posted and taken so far, and how many had been posted when the
// pending error was raised: the worker acts on an error from another thread
// only after the messages that were posted before it.
unsigned long posted_seq = 0, taken_seq = 0, pending_after = 0;

// Set while the worker handles a configure or inquire message, whose end
// releases the buffer once.
bool handling_option = false;

bool pending_due() {
    return pending_error && taken_seq >= pending_after;
}
bool worker_started = false;
bool worker_created = false;

// The process is ending from another thread while a run goes on: the worker
// closes its pass at its next wait, says so, and then never runs again, so
// that the modules can be closed under it.
bool stop_requested = false;
bool stop_unwinding = false;
bool worker_parked = false;
bool in_run = false;

pthread_mutex_t error_mu = PTHREAD_MUTEX_INITIALIZER;

pthread_t front_thread;
pthread_t worker_thread;
pthread_key_t thread_key;
bool key_created = false;
pthread_mutex_t cleanup_mu = PTHREAD_MUTEX_INITIALIZER;
bool cleaned_up = false;

// A terminating signal ends the process from the front thread, and the end
// needs the channel's lock to stop the worker: while the front thread holds
// the lock, the signal only marks the end, which comes once the lock is let
// go.  Ended from inside the lock, the end waited for it until it gave up
// and left the output as the worker had it (a frame half written).
thread_local volatile std::sig_atomic_t in_chan_lock = 0;
volatile std::sig_atomic_t deferred_end = 0;
// Set once the process ends: a signal then changes nothing.
volatile std::sig_atomic_t engine_exiting = 0;

[[noreturn]] void end_deferred() {
    int signo = deferred_end;
    engine_exiting = 1;
    std::exit(signo);
}

// Whether this thread is to end the process for a signal that came inside
// the lock.
bool end_is_deferred() {
    return deferred_end != 0 && engine_exiting == 0 && pthread_equal(pthread_self(), front_thread);
}

void end_if_deferred() {
    if (end_is_deferred()) end_deferred();
}

struct ChanLock {
    ChanLock() {
        in_chan_lock = 1;
        pthread_mutex_lock(&chan_mu);
    }
    ~ChanLock() {
        pthread_mutex_unlock(&chan_mu);
        in_chan_lock = 0;
        end_if_deferred();
    }
};

// The front thread's waits inside the lock look at a deferred end now and
// then, letting the lock go first.
void front_cond_wait() {
    for (;;) {
        if (end_is_deferred()) {
            pthread_mutex_unlock(&chan_mu);
            in_chan_lock = 0;
            end_deferred();
        }
        timespec until = libgrab_deadline(CLOCK_REALTIME, 50);
        if (pthread_cond_timedwait(&chan_cv, &chan_mu, &until) != ETIMEDOUT) return;
    }
}

bool on_worker() {
    return worker_started && pthread_equal(pthread_self(), worker_thread);
}

void post(int& count) {
    ChanLock l;
    // The buffer counts at most one: a release after the error path has
    // already freed it must not let two messages in.
    if (&count == &buffer_free)
        count = 1;
    else
        ++count;
    if (&count == &message_posted) ++posted_seq;
    pthread_cond_broadcast(&chan_cv);
}

// Waits on the front thread; the front end has no error path to act on.
void front_wait(int& count) {
    ChanLock l;
    while (count == 0)
        front_cond_wait();
    --count;
}

void on_alarm(bool reset_channel = true);

[[noreturn]] void park_worker_locked() {
    worker_parked = true;
    pthread_cond_broadcast(&chan_cv);
    for (;;)
        pthread_cond_wait(&chan_cv, &chan_mu);
}

// With chan_mu held, on the worker. A stop unwinds the run once; the waits
// of the closing calls then return at once, and an idle worker parks.
// Answers whether the caller should stop waiting.
bool stop_point_locked() {
    if (!stop_requested || !on_worker()) return false;
    if (in_run && !stop_unwinding) {
        stop_unwinding = true;
        pthread_mutex_unlock(&chan_mu);
        throw RunAbort{};
    }
    if (!stop_unwinding) park_worker_locked();
    return true;
}

// Waits on the worker; an error raised meanwhile on another thread is acted
// on here, which during a run does not come back.
void worker_wait(int& count) {
    pthread_mutex_lock(&chan_mu);
    for (;;) {
        if (stop_point_locked()) break;
        if (pending_due()) {
            pending_error = false;
            pthread_mutex_unlock(&chan_mu);
            on_alarm(false);
            pthread_mutex_lock(&chan_mu);
            continue;
        }
        if (count > 0) {
            --count;
            if (&count == &message_posted) ++taken_seq;
            break;
        }
        pthread_cond_wait(&chan_cv, &chan_mu);
    }
    pthread_mutex_unlock(&chan_mu);
}

std::string error_copy() {
    pthread_mutex_lock(&error_mu);
    std::string text(engine_error_text, strnlen(engine_error_text, LIBGRAB_TEXT - 1));
    pthread_mutex_unlock(&error_mu);
    return text;
}

void vformat_error(const char* fmt, va_list ap) {
    pthread_mutex_lock(&error_mu);
    std::vsnprintf(engine_error_text, LIBGRAB_TEXT, fmt, ap);
    pthread_mutex_unlock(&error_mu);
}

// What the error signal's handler does in the original design; it runs on
// the worker, either where the worker raised or where it next waits.
void on_alarm(bool reset_channel) {
    std::string text = error_copy();
    if (!text.empty()) {
        if (error_pipe[1] >= 0) {
            char zero = 0;
            [[maybe_unused]] ssize_t w = write(error_pipe[1], &zero, 1);
        }
        std::fprintf(stderr, "%s [%i/%i]\n", text.c_str(), SIGALRM, libgrab_running);
    }
    // Errors of the closing modules while the process ends are only reported.
    pthread_mutex_lock(&cleanup_mu);
    bool ending = cleaned_up;
    pthread_mutex_unlock(&cleanup_mu);
    if (ending) return;
    if (libgrab_always_abort) {
        libgrab_cleanup();
        std::exit(text.empty() ? 0 : 1);
    }
    if (reset_channel) {
        ChanLock l;
        if (!handling_option) buffer_free = 1;
        message_posted = 0;
        taken_seq = posted_seq;
        pthread_cond_broadcast(&chan_cv);
    }
    if (libgrab_running != 0) {
        libgrab_running = 0;
        throw RunAbort{};
    }
}

void on_terminate(int signo) {
    if (!pthread_equal(pthread_self(), front_thread) || engine_exiting != 0) return;
    if (in_chan_lock != 0) {
        deferred_end = signo;
        return;
    }
    engine_exiting = 1;
    std::exit(signo);
}

void on_sigalrm(int) {}

void key_destructor(void*) {
    if (on_worker()) libgrab_always_abort = 1;
    if (!worker_created) return;
    ChanLock l;
    pending_error = true;
    pending_after = posted_seq;
    pthread_cond_broadcast(&chan_cv);
}

void exit_hook() {
    libgrab_cleanup();
}

// Every signal that ends a process from outside (a key, a kill, a closed
// terminal) ends the engine the same way, output closed and temporary files
// and outside programs gone; left to its default, a hang-up or a quit key
// left a half-written file, the frame directory and the encoders running.
constexpr int terminate_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void block_terminate_signals(int how) {
    sigset_t set;
    if (sigemptyset(&set) != 0) libgrab_syserror(errno, "sigemptyset");
    for (int signo : terminate_signals)
        if (sigaddset(&set, signo) != 0) libgrab_syserror(errno, "sigaddset");
    int rc = pthread_sigmask(how, &set, nullptr);
    if (rc != 0) libgrab_syserror(rc, "sigprocmask");
}

void install_handler(int signo, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    // SIGQUIT is masked too: it is one of the ending signals now, and one
    // arriving inside the handler would end the process twice.
    if (sigfillset(&sa.sa_mask) != 0) libgrab_syserror(errno, "sigfillset");
    if (sigaction(signo, &sa, nullptr) != 0) libgrab_syserror(errno, "sigaction");
}

// A hang-up that the caller ignores (nohup) stays ignored.
bool inherited_ignore(int signo) {
    struct sigaction old;
    return sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void handle_message() {
    int code = engine_message.code;
    switch (code) {
    case 'C':
    case 'I':
        handling_option = true;
        libgrab_option(engine_message.name, engine_message.value, code == 'C');
        handling_option = false;
        post(buffer_free);
        return;
    case 'p':
    case 'c':
    case 'q':
        libgrab_error("%s internal error: not running", libgrab_pfx());
        return;
    case 's':
        post(buffer_free);
        {
            ChanLock l;
            in_run = true;
        }
        try {
            libgrab_run();
        } catch (const RunAbort&) {
        }
        {
            ChanLock l;
            in_run = false;
            if (stop_requested) park_worker_locked();
        }
        libgrab_running = 0;
        engine_progress.frame = -engine_progress.frame;
        final_posted = true;
        libgrab_post_progress();
        if (libgrab_always_abort) {
            libgrab_set_error_text("");
            libgrab_raise_error();
        }
        return;
    default:
        libgrab_error("%s internal error: unknown control message '%c'", libgrab_pfx(), code);
    }
}

void* worker(void*) {
    pthread_setspecific(thread_key, &worker_thread);
    {
        ChanLock l;
        worker_thread = pthread_self();
        worker_started = true;
    }
    block_terminate_signals(SIG_BLOCK);
    libgrab_running = 0;
    capture_init();
    convert_init();
    writer_init();
    reader_init();
    mpeg_init();
    sound_init();
    for (;;) {
        worker_wait(message_posted);
        try {
            handle_message();
        } catch (const RunAbort&) {
            // Only a run unwinds, and the run catches its own.
        }
    }
    return nullptr;
}

bool engine_ending() {
    pthread_mutex_lock(&cleanup_mu);
    bool ending = cleaned_up;
    pthread_mutex_unlock(&cleanup_mu);
    return ending;
}

void copy_text(char* dest, const char* src) {
    std::size_t n = strnlen(src, LIBGRAB_TEXT - 2);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

} // namespace

const char* libgrab_pfx() {
    return engine_prefix;
}

int libgrab_progress_fd() {
    return progress_pipe[0];
}
int libgrab_error_fd() {
    return error_pipe[0];
}

void libgrab_set_error_text(const char* text) {
    pthread_mutex_lock(&error_mu);
    std::snprintf(engine_error_text, LIBGRAB_TEXT, "%s", text);
    pthread_mutex_unlock(&error_mu);
}

void libgrab_get_error_text(char* text) {
    std::string copy = error_copy();
    std::memcpy(text, copy.c_str(), copy.size() + 1);
}

void libgrab_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vformat_error(fmt, ap);
    va_end(ap);
    libgrab_raise_error();
}

void libgrab_fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vformat_error(fmt, ap);
    va_end(ap);
    std::exit(1);
}

void libgrab_fatal_line(int status, const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::exit(status);
}

void libgrab_syserror(int err, const char* what) {
    libgrab_error("%s error: %s (%s)", libgrab_pfx(), std::strerror(err), what);
}

void libgrab_raise_error() {
    if (on_worker()) {
        on_alarm();
        return;
    }
    ChanLock l;
    // Before the worker exists only the text remains; once it is created it
    // acts on the error at its first wait.
    if (!worker_created) return;
    // The worker reports the error, and ends a run, at its next wait. The
    // channel is left alone: the calling operation that raised still holds
    // the buffer and releases or posts it itself, and a message posted after
    // the error must not be dropped with it.
    pending_error = true;
    pending_after = posted_seq;
    pthread_cond_broadcast(&chan_cv);
}

void libgrab_check_pending() {
    bool pending;
    {
        pthread_mutex_lock(&chan_mu);
        bool stopping = stop_point_locked();
        pthread_mutex_unlock(&chan_mu);
        if (stopping) return;
        ChanLock l;
        pending = pending_due();
        if (pending) pending_error = false;
    }
    if (pending) on_alarm(false);
}

void libgrab_init() {
    if (key_created && pthread_getspecific(thread_key) != nullptr) return;
    // One engine per process: a call from another thread must not start a
    // second worker on the same channel.
    {
        ChanLock l;
        if (worker_created) return;
    }
    if (pthread_key_create(&thread_key, key_destructor) != 0) {
        libgrab_error("%s error: pthread_key_create", libgrab_pfx());
        return;
    }
    key_created = true;
    pthread_setspecific(thread_key, &front_thread);
    {
        ChanLock l;
        buffer_free = 1;
        message_posted = 0;
        progress_acked = 0;
    }
    install_handler(SIGALRM, on_sigalrm);
    for (int signo : terminate_signals)
        if (signo != SIGHUP || !inherited_ignore(SIGHUP)) install_handler(signo, on_terminate);
    front_thread = pthread_self();
    block_terminate_signals(SIG_UNBLOCK);
    for (std::atomic<int>* p : {progress_pipe, error_pipe}) {
        int fds[2];
        if (pipe(fds) != 0) {
            libgrab_syserror(errno, "pipe");
            continue;
        }
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        p[0] = fds[0];
        p[1] = fds[1];
    }
    libgrab_clear_progress();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int rc = pthread_create(&id, &attr, worker, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        libgrab_syserror(rc, "pthread_create");
    } else {
        ChanLock l;
        worker_created = true;
    }
    std::atexit(exit_hook);
}

void libgrab_configure(const char* name, const char* value) {
    front_wait(buffer_free);
    if (strnlen(value, LIBGRAB_TEXT) > LIBGRAB_TEXT - 1) {
        libgrab_error("%s internal error: configure value too long '%s' (option %s)", libgrab_pfx(),
                      value, name);
        post(buffer_free);
        return;
    }
    if (strnlen(name, 64) > 63) {
        libgrab_error("%s internal error: configure option name too long", libgrab_pfx());
        post(buffer_free);
        return;
    }
    engine_message.code = 'C';
    std::strcpy(engine_message.name, name);
    std::strcpy(engine_message.value, value);
    post(message_posted);
}

void libgrab_inquire(const char* name, char* answer) {
    front_wait(buffer_free);
    if (strnlen(name, 64) > 63) {
        libgrab_error("%s internal error: configure option name too long", libgrab_pfx());
        post(buffer_free);
        return;
    }
    engine_message.code = 'I';
    std::strcpy(engine_message.name, name);
    post(message_posted);
    front_wait(buffer_free);
    std::size_t n = strnlen(engine_message.value, LIBGRAB_TEXT - 1);
    std::memcpy(answer, engine_message.value, n);
    answer[n] = '\0';
    post(buffer_free);
}

static void post_control(char code);

void libgrab_control(char code) {
    front_wait(buffer_free);
    post_control(code);
}

void libgrab_control_serving(char code, void (*take_event)()) {
    for (;;) {
        bool event;
        {
            ChanLock l;
            while (buffer_free == 0 && events_unread <= 0)
                front_cond_wait();
            if (buffer_free > 0) {
                --buffer_free;
                break;
            }
            event = events_unread > 0;
        }
        if (event) take_event();
    }
    post_control(code);
}

static void post_control(char code) {
    if (code != 's' && code != 'q' && code != 'p' && code != 'c')
        libgrab_error("%s internal error: unknown control code", libgrab_pfx());
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): one of the letters checked above
    engine_message.code = code;
    post(message_posted);
}

int libgrab_read_progress(char* src, char* dest, char* conv) {
    char byte;
    if (read(progress_pipe[0], &byte, 1) != 1) {
        // The worker may end the process, closing the pipes, right after the
        // front end saw the last byte; that is no error of the front end.
        if (engine_ending())
            for (;;)
                pause();
        libgrab_error("%s error: %s (read %s)", libgrab_pfx(), std::strerror(errno),
                      "libgrab_progresspipe");
    }
    copy_text(src, engine_progress.srcprogress);
    copy_text(dest, engine_progress.destprogress);
    copy_text(conv, engine_progress.convprogress);
    int frame = engine_progress.frame;
    {
        ChanLock l;
        --events_unread;
    }
    last_read_final = final_posted.exchange(false);
    post(progress_acked);
    return frame;
}

void libgrab_inside_channel_lock(void (*f)()) {
    ChanLock l;
    f();
}

bool libgrab_run_ended() {
    return last_read_final;
}

void libgrab_post_progress() {
    char zero = 0;
    if (write(progress_pipe[1], &zero, 1) != 1)
        libgrab_error("%s error: %s (write %s)", libgrab_pfx(), std::strerror(errno), "pipe");
    // Counted once the byte is in the pipe and uncounted once it is read, so
    // a positive count always means a byte to read.
    {
        ChanLock l;
        ++events_unread;
        pthread_cond_broadcast(&chan_cv);
    }
    worker_wait(progress_acked);
}

void libgrab_set_frame(int n) {
    engine_progress.frame = n;
}

void libgrab_clear_progress() {
    engine_progress.srcprogress[0] = '\0';
    engine_progress.destprogress[0] = '\0';
    engine_progress.convprogress[0] = '\0';
}

static void set_progress(char* field, const char* text, const char* which) {
    if (std::strlen(text) > LIBGRAB_TEXT - 2) {
        libgrab_error("%s internal error: %s message too long", libgrab_pfx(), which);
        return;
    }
    std::strcpy(field, text);
}

void set_srcprogress(const char* text) {
    set_progress(engine_progress.srcprogress, text, "srcprogress");
}
void set_destprogress(const char* text) {
    set_progress(engine_progress.destprogress, text, "destprogress");
}
void set_convprogress(const char* text) {
    set_progress(engine_progress.convprogress, text, "convprogress");
    libgrab_post_progress();
}

bool libgrab_try_take_message(int& code, char* name, char* value) {
    {
        ChanLock l;
        if (message_posted == 0) return false;
        --message_posted;
        ++taken_seq;
    }
    code = engine_message.code;
    std::memcpy(name, engine_message.name, sizeof engine_message.name);
    std::memcpy(value, engine_message.value, sizeof engine_message.value);
    return true;
}

int libgrab_wait_message(char* name, char* value) {
    worker_wait(message_posted);
    std::memcpy(name, engine_message.name, sizeof engine_message.name);
    std::memcpy(value, engine_message.value, sizeof engine_message.value);
    return engine_message.code;
}

void libgrab_release_buffer() {
    post(buffer_free);
}

timespec libgrab_deadline(clockid_t clock, long ms) {
    timespec until;
    clock_gettime(clock, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    return until;
}

void libgrab_worker_sleep_ms(long ms) {
    timespec until = libgrab_deadline(CLOCK_REALTIME, ms);
    // A posted message wakes the sleep too: the run loop looks at it.
    pthread_mutex_lock(&chan_mu);
    while (!pending_due() && message_posted == 0 && !stop_requested) {
        if (pthread_cond_timedwait(&chan_cv, &chan_mu, &until) == ETIMEDOUT) break;
    }
    pthread_mutex_unlock(&chan_mu);
    libgrab_check_pending();
}

bool libgrab_message_waiting() {
    ChanLock l;
    return message_posted > 0;
}

namespace {

// The worker leaves its run at its next wait or frame; one stuck in a
// device or a pipe for longer is left running, and only the pipes close.
// The exit may come from a signal that interrupted this thread inside the
// channel's lock, hence the bounded lock too.
bool stop_worker() {
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 10;
    if (pthread_mutex_timedlock(&chan_mu, &until) != 0) return false;
    bool parked = true;
    if (worker_started) {
        stop_requested = true;
        pthread_cond_broadcast(&chan_cv);
        outside_program_stop_all();
        while (!worker_parked && parked)
            parked = pthread_cond_timedwait(&chan_cv, &chan_mu, &until) != ETIMEDOUT;
    }
    pthread_mutex_unlock(&chan_mu);
    return parked;
}

} // namespace

void libgrab_cleanup() {
    pthread_mutex_lock(&cleanup_mu);
    bool done = cleaned_up;
    cleaned_up = true;
    pthread_mutex_unlock(&cleanup_mu);
    if (done) return;
    if (key_created) pthread_key_delete(thread_key);
    // A run still going on the worker owns the modules' buffers and the
    // output: it closes its pass before the modules close under it.
    if (on_worker() || stop_worker()) {
        capture_exit();
        convert_exit();
        writer_exit();
        reader_exit();
        mpeg_exit();
        sound_exit();
    }
    for (std::atomic<int>* p : {progress_pipe, error_pipe}) {
        for (int i = 0; i < 2; ++i) {
            int fd = p[i].exchange(-1);
            if (fd >= 0 && close(fd) != 0)
                libgrab_error("%s error: %s (close %s)", libgrab_pfx(), std::strerror(errno),
                              "pipe");
        }
    }
}
