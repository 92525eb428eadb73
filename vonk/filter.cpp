// The filter co-process: start and handshake, one message and one answer in
// turn, and a lost filter leaving the reader working without it.
#include "filter.h"

#include "common.h"
#include "util.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vonk {

// Runs the filter as a forked child and talks to it over a pipe pair, with one message sent and
// one answer read in turn. filter_init must succeed first: it forks, and parent_init checks the
// greeting and version before setting clip_running. From then on the judging, command and quit
// calls test that flag and go through gen_send, then read_answer. A failed write or an end of file
// in a header closes both pipes and clears the flag, so later calls return at once and articles
// count as accepted.
static FilterState the_filter;
FilterState& filter_state() {
    return the_filter;
}

namespace {

// -1 marks a closed end. gen_send and read_answer test these and not clip_running, because the
// handshake uses them before that flag is set.
int compipe = -1, anspipe = -1;
pid_t filter_pid = -1;
long last_art = 0, last_score = 0;
volatile sig_atomic_t pipe_lost = 0;

void bug(const char* text) {
    fprintf(stderr, "BUG: %s\n", text);
}

// Can be called again at no cost, since each descriptor is -1 after the first call; a handshake
// that loses the filter closes twice.
void close_pipes() {
    if (compipe >= 0) close(compipe);
    if (anspipe >= 0) close(anspipe);
    compipe = anspipe = -1;
    filter_state().clip_running = false;
}

void lost_filter() {
    close_pipes();
    fputs("\nNews Filter Process Aborted.\n", stderr);
}

// Only a flag here: the descriptors are closed where the write failed.
void on_sigpipe(int) {
    pipe_lost = 1;
}

// A pipe may hand over fewer bytes than asked, so this reads on until n bytes, end of file or an
// error; a result below n tells the caller the data was cut short.
size_t read_full(int fd, char* p, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

// Failure is not returned: the pipes are closed, so the read_answer that follows gives an empty
// answer with got and valid false.
void gen_send(const char* code, const std::vector<std::string>& args) {
    if (compipe < 0) return;
    std::string m = filter_message(code, args);
    if (!write_all(compipe, m.data(), m.size()) || pipe_lost) {
        pipe_lost = 0;
        if (filter_pid > 0) kill(filter_pid, SIGTERM);
        lost_filter();
    }
}

FilterAnswer read_answer() {
    if (anspipe < 0) return {};
    bool eof = false;
    FilterAnswer a = read_filter_answer(anspipe, &eof);
    if (eof) {
        bug("End of file");
        lost_filter();
    }
    return a;
}

// Succeeds only when an 'O' answer comes first and then a 'V' answer whose number, after one
// leading character, is at least 100: "V100" passes, "V99" does not. filter_pid is set only at the
// end, so on failure the kill here uses the pid parameter.
bool parent_init(pid_t pid) {
    // Must precede the first write: by default SIGPIPE would end the reader when the filter has
    // gone.
    signal(SIGPIPE, on_sigpipe);
    // Waits up to 20 seconds for the first byte, so that a silent program can't hang the start; an
    // interrupted wait begins anew.
    struct pollfd p = {anspipe, POLLIN, 0};
    int r;
    do
        r = poll(&p, 1, 20000);
    while (r < 0 && errno == EINTR);
    bool ok = false;
    if (r <= 0) {
        fputs("\nNo News Filter Present\n", stdout);
    } else {
        FilterAnswer a = read_answer();
        if (!a.got || a.letter != 'O') {
            bug("initial response failure -- no response");
        } else {
            gen_send("CV", {"V100"});
            a = read_answer();
            ok = a.valid && !a.args.empty() && a.letter == 'V' && a.args[0].size() > 1 &&
                 atol(a.args[0].c_str() + 1) >= 100;
            if (!ok) bug("Version response failure");
        }
    }
    if (!ok) {
        close_pipes();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, WNOHANG);
        return false;
    }
    filter_state().clip_running = true;
    filter_pid = pid;
    upper.filter_quit = filter_quit;
    return true;
}

[[noreturn]] void child(int cmd_read, int ans_write, const char* dir) {
    if (dup2(ans_write, 1) < 0) bug("dup writer failure");
    if (dup2(cmd_read, 0) < 0) bug("Dup reader failure");
    // Drops the inherited pipe ends too. A copy of the command pipe's write end kept here would
    // stop the filter from seeing end of file when the reader closes its own.
    for (int fd = 3; fd < 64; fd++)
        close(fd);
    const char* prog = getenv("NCLIP");
    if (!prog || !*prog) {
        if (chdir(dir) != 0) bug("Chdir failure");
        prog = "nclip";
    }
    std::string dot = std::string("dot=") + dir;
    char* argv[] = {const_cast<char*>("nclip"), const_cast<char*>("mode=pipe"), dot.data(),
                    nullptr};
    // exec returns only on failure, so the name is tried as a path first and then through PATH.
    execv(prog, argv);
    execvp(prog, argv);
    // If no program could be run, this hand-made header answers for it: its letter is 'E' and its
    // length "0", so parent_init fails at once instead of waiting out the poll.
    static const char error_header[14] = {'R', 'E', ' ', '-', '1', 0, 0, 0, 0, ' ', '0', 0, 0, 0};
    ssize_t w = write(1, error_header, sizeof error_header);
    (void)w;
    // _exit skips the exit handlers and stdio buffers copied from the reader.
    _exit(1);
}

} // namespace

FilterAnswer read_filter_answer(int fd, bool* eof) {
    FilterAnswer a;
    char head[14];
    *eof = false;
    if (read_full(fd, head, sizeof head) < sizeof head) {
        *eof = true;
        return a;
    }
    a.got = true;
    a.letter = head[1];
    // The body length is three ASCII digits at bytes 10 to 12; the added NUL lets atoi stop there.
    // Zero means a complete answer without arguments.
    char num[4] = {head[10], head[11], head[12], 0};
    int len = atoi(num);
    if (len <= 0) {
        a.valid = true;
        return a;
    }
    std::string body(static_cast<size_t>(len), '\0');
    if (read_full(fd, body.data(), body.size()) < body.size()) {
        a.got = false;
        return a;
    }
    // The oversized body has already been read, so the next header still starts at the right byte;
    // only its contents are refused.
    if (len > 255) return a;
    a.valid = split_answer_body(body, &a.args);
    return a;
}

std::string filter_message(const char* code, const std::vector<std::string>& args) {
    std::string body;
    for (const std::string& a : args)
        body += a + '\0';
    char head[15];
    // The %c puts a real NUL at byte 8, so the string is built with an explicit length of 14,
    // which also takes in the closing NUL. For "CV" with "V100" the body is 5 bytes, the digits
    // are "005" and the message is 19 bytes.
    snprintf(head, sizeof head, "%.2s      %c %03zu", code, '\0', body.size() % 1000);
    return std::string(head, 14) + body;
}

bool split_answer_body(const std::string& body, std::vector<std::string>* args) {
    // The NUL required at the end guarantees that find succeeds in the loop below. "a\0b\0" gives
    // "a" and "b"; a lone NUL gives one empty argument.
    if (body.empty() || body.back() != '\0') return false;
    for (size_t at = 0; at < body.size();) {
        size_t nul = body.find('\0', at);
        args->push_back(body.substr(at, nul - at));
        at = nul + 1;
    }
    return true;
}

int filter_init(const char* dir) {
    int cmd[2], ans[2];
    if (pipe(cmd) != 0) return -1;
    if (pipe(ans) != 0) {
        close(cmd[0]);
        close(cmd[1]);
        return -1;
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        bug("Fork Failure");
        for (int fd : {cmd[0], cmd[1], ans[0], ans[1]})
            close(fd);
        return -1;
    }
    if (pid == 0) child(cmd[0], ans[1], dir);
    // The parent must let go of the child's ends: while it held ans[1] itself, reading answers
    // would never reach end of file.
    close(cmd[0]);
    close(ans[1]);
    compipe = cmd[1];
    anspipe = ans[0];
    return parent_init(pid) ? 0 : -1;
}

// Returns 0 only for a valid 'R' answer; no filter, a lost one or an unusable answer gives 1, so
// the article is kept.
int filter_art(const char* path, const char*, const char* group, long art_num) {
    if (!filter_state().clip_running) return 1;
    gen_send("CA", {group, std::to_string(art_num), "F", std::string(path).substr(0, 255)});
    // Cleared before the answer is read, so a missing score never leaves the previous article's
    // value under the new number.
    last_score = 0;
    last_art = art_num;
    FilterAnswer a = read_answer();
    if (a.valid && a.letter == 'R') {
        if (!a.args.empty()) last_score = atol(a.args[0].c_str());
        return 0;
    }
    if (a.valid && a.letter == 'A' && !a.args.empty()) last_score = atol(a.args[0].c_str());
    return 1;
}

// Only the latest judged article's score is kept; another number gives 0.
int filter_score_art(long art_num) {
    return art_num == last_art ? static_cast<int>(last_score) : 0;
}

bool filter_command(const char* text) {
    if (!filter_state().clip_running) return false;
    // 254 characters and the NUL make a body of at most 255 bytes.
    gen_send("CP", {std::string(text).substr(0, 254)});
    FilterAnswer a = read_answer();
    return a.got && a.letter == 'O';
}

void filter_quit() {
    if (!filter_state().clip_running) return;
    gen_send("CQ", {});
    FilterAnswer a = read_answer();
    close_pipes();
    // An answer without arguments counts as agreement whatever its letter; with arguments it must
    // be 'O'.
    if (!a.got || (!a.args.empty() && a.letter != 'O')) {
        bug("Quit failure");
        if (filter_pid > 0) kill(filter_pid, SIGTERM);
    }
    // WNOHANG keeps the reader from waiting on a filter that is slow to end.
    if (filter_pid > 0) waitpid(filter_pid, nullptr, WNOHANG);
    filter_pid = -1;
}

} // namespace vonk
