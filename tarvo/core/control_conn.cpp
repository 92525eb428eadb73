// FTP control connection (see control_conn.h).
#include "control_conn.h"

#include "diag_log.h"
#include "pane.h"
#include "prefs.h"
#include "server_types.h"
#include "ui_hooks.h"
#include "write_all.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvo {

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, IP = 244, DM = 242;

bool quiet_or_normal() {
    return diagnostics_level() <= DIAG_NORMAL;
}

void log_if_refused(int pane, int result, const char* reply) {
    if (result > 0 && quiet_or_normal()) log_reply(pane, reply);
}

// While a reply is read, no wait may run past the end of its time: a server
// that sends a line now and then, or a byte now and then, must not keep the
// client waiting for ever.
std::optional<std::chrono::steady_clock::time_point> g_reply_deadline;

struct ReplyDeadline {
    explicit ReplyDeadline(int seconds) {
        g_reply_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    ~ReplyDeadline() { g_reply_deadline.reset(); }
    ReplyDeadline(const ReplyDeadline&) = delete;
    ReplyDeadline& operator=(const ReplyDeadline&) = delete;
};

// Sends one command and reads its reply into `reply`.
int command_and_reply(int pane, const std::string& command, char* reply, int* code) {
    int r = send_ftp_command(pane, command);
    if (r < 0) return r;
    return get_ftp_reply(pane, reply, REPLY_SIZE, code, reply_time(), false);
}

} // namespace

void wipe(std::string& s) {
    if (!s.empty()) explicit_bzero(s.data(), s.size());
    s.clear();
}

int parse_host_and_port(const std::string& text, std::string* host, int* port) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        size_t b = text.find_first_not_of(' ', i);
        if (b == std::string::npos) break;
        size_t e = text.find(' ', b);
        if (e == std::string::npos) e = text.size();
        tokens.push_back(text.substr(b, e - b));
        i = e;
    }
    if (tokens.empty()) return -1;
    int p = 21;
    if (tokens.size() > 2) return -2;
    if (tokens.size() == 2) {
        const std::string& t = tokens[1];
        // Beyond five digits it cannot be a port; 65535 is the highest one.
        if (t.size() > 5) return -2;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return -2;
        p = std::stoi(t);
        if (p > 65535) return -2;
    }
    if (host) *host = tokens[0];
    if (port) *port = p;
    return 0;
}

int open_control_connection(int index, const std::string& host, int port) {
    in_addr addr{};
    if (::inet_aton(host.c_str(), &addr) == 0) {
        addrinfo hints{}, *res = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return -1;
        addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        ::freeaddrinfo(res);
    }
    bool debug = diagnostics_level() == DIAG_DEBUG;
    if (debug) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "*** dest_addr = %lx\n",
                      static_cast<unsigned long>(addr.s_addr));
        append_to_log(buf);
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log_local_error(index, "Opening socket stream");
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = addr;
    if (debug) append_to_log("*** Will try to connect to remote\n");
    if (sys_connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0) {
        log_local_error(index, "Connecting socket stream");
        ::close(fd);
        return -1;
    }
    if (debug) append_to_log("*** Was able to connect to remote\n");
    PaneRecord& p = pane(index);
    p.control = fd;
    p.control_broken = false;
    p.control_in_head = p.control_in_tail = 0;
    p.size_unknown = false;
    // Commands are single writes each answered before the next; Nagle
    // would only hold back the telnet answers and the urgent abort.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char reply[REPLY_SIZE];
    int code = 0;
    int r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), false);
    // RFC 959 lets a server answer 120 ("ready in a moment") before its
    // 220; the wait for both is the time of one reply.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(reply_time());
    while (r == 1 && std::chrono::steady_clock::now() < until) {
        auto left = std::chrono::duration_cast<std::chrono::seconds>(
            until - std::chrono::steady_clock::now());
        r = get_ftp_reply(index, reply, sizeof reply, &code,
                          std::max(1, static_cast<int>(left.count())), false);
    }
    if (r == 2) {
        classify_by_greeting(index, reply);
        return 0;
    }
    if (r == R_TIMEOUT)
        log_timeout(index);
    else
        log_if_refused(index, r, reply);
    close_control(index);
    return -1;
}

int wait_for_input(int fd, int seconds, bool keep_interface) {
    using clock = std::chrono::steady_clock;
    auto& h = ui_hooks();
    // With the interface locked the window is still repainted.
    bool repaint_only = !keep_interface && h.process_exposures;
    int xfd = (keep_interface || repaint_only) && h.x_fd ? h.x_fd() : -1;
    auto restart = [&] {
        auto d = clock::now() + std::chrono::seconds(seconds);
        return g_reply_deadline && *g_reply_deadline < d ? *g_reply_deadline : d;
    };
    auto deadline = restart();
    // Exposures Xlib has already queued leave nothing on the socket to wake us.
    if (repaint_only && xfd >= 0) h.process_exposures();
    for (;;) {
        // Data that is always ready (a flood of lines) must not outlast it.
        if (g_reply_deadline && clock::now() >= *g_reply_deadline) return 0;
        fd_set rd, ex;
        FD_ZERO(&rd);
        FD_ZERO(&ex);
        FD_SET(fd, &rd);
        FD_SET(fd, &ex);
        if (xfd >= 0) {
            FD_SET(xfd, &rd);
            FD_SET(xfd, &ex);
        }
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - clock::now());
        if (left.count() < 0) left = std::chrono::microseconds(0);
        timeval tv{static_cast<time_t>(left.count() / 1000000),
                   static_cast<suseconds_t>(left.count() % 1000000)};
        int n = ::select(std::max(fd, xfd) + 1, &rd, nullptr, &ex, &tv);
        // A signal (a viewer ending) must not break the exchange: wait on
        // for the time that is left.
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && xfd >= 0 && (FD_ISSET(xfd, &rd) || FD_ISSET(xfd, &ex))) {
            if (repaint_only)
                h.process_exposures();
            else if (h.process_x_event)
                h.process_x_event();
            if (FD_ISSET(fd, &rd) || FD_ISSET(fd, &ex)) return n;
            if (!repaint_only) deadline = restart();
            continue;
        }
        return n;
    }
}

ssize_t read_connection(int index, int fd, char* buf, size_t size, int seconds,
                        bool keep_interface) {
    if (size == 0) return 0;
    int w = wait_for_input(fd, seconds, keep_interface);
    if (w == 0) return R_TIMEOUT;
    if (w < 0) return R_FAIL;
    ssize_t n = sys_read(fd, buf, size);
    if (n < 0) {
        log_local_error(index, "Reading connection");
        return R_FAIL;
    }
    return n;
}

ssize_t write_connection(int index, int fd, const void* data, size_t length) {
    if (!write_all(fd, data, length, MSG_NOSIGNAL)) {
        int err = errno;
        log_local_error(index, "Writing connection");
        return err == EPIPE || err == ECONNRESET ? R_LOST : R_FAIL;
    }
    return static_cast<ssize_t>(length);
}

namespace {

// One byte of a reply.  The pane's own control connection is read through
// its buffer, a block at a time; any other descriptor a byte at a time.
ssize_t reply_byte(int index, int fd, unsigned char* c, int seconds, bool keep_interface) {
    PaneRecord& p = pane(index);
    if (fd != p.control)
        return read_connection(index, fd, reinterpret_cast<char*>(c), 1, seconds, keep_interface);
    if (p.control_in_head == p.control_in_tail) {
        ssize_t n = read_connection(index, fd, p.control_in.data(), p.control_in.size(), seconds,
                                    keep_interface);
        if (n <= 0) return n;
        p.control_in_head = 0;
        p.control_in_tail = static_cast<size_t>(n);
    }
    *c = static_cast<unsigned char>(p.control_in[p.control_in_head++]);
    return 1;
}

// The answer to a telnet option request goes out only if the connection
// takes it at once: a server that floods requests and never reads would
// otherwise hold the client in the write for good, and an answer it does
// not read is lost to nobody.  A part of an answer sent is finished, so the
// stream stays whole; errors are those of any write.
ssize_t answer_option(int index, int fd, const unsigned char* answer) {
    ssize_t n = ::send(fd, answer, 3, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == 3 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return 3;
    size_t done = n > 0 ? static_cast<size_t>(n) : 0;
    ssize_t w = write_connection(index, fd, answer + done, 3 - done);
    return w < 0 ? w : 3;
}

} // namespace

int read_reply_line(int index, int fd, char* line, size_t capacity, int seconds,
                    bool keep_interface) {
    size_t stored = 0;
    for (;;) {
        unsigned char c;
        ssize_t n = reply_byte(index, fd, &c, seconds, keep_interface);
        if (n == 0) return R_LOST;
        if (n < 0) return static_cast<int>(n);
        if (c == IAC) {
            unsigned char cmd;
            n = reply_byte(index, fd, &cmd, seconds, keep_interface);
            if (n == 0) return R_LOST;
            if (n < 0) return static_cast<int>(n);
            if (cmd == WILL || cmd == WONT || cmd == DO || cmd == DONT) {
                unsigned char opt;
                n = reply_byte(index, fd, &opt, seconds, keep_interface);
                if (n == 0) return R_LOST;
                if (n < 0) return static_cast<int>(n);
                unsigned char answer[3] = {IAC, (cmd == WILL || cmd == WONT) ? DONT : WONT, opt};
                ssize_t w = answer_option(index, fd, answer);
                if (w != 3) return static_cast<int>(w < 0 ? w : ssize_t{R_FAIL});
            }
            continue;
        }
        if (c == '\r') continue;
        if (stored + 1 < capacity) line[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[stored] = '\0';
    if (stored > 3 && (line[3] == ' ' || line[3] == '-') && std::isdigit((unsigned char)line[0]) &&
        std::isdigit((unsigned char)line[1]) && std::isdigit((unsigned char)line[2]))
        return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    return 0;
}

int get_ftp_reply(int index, char* reply, size_t capacity, int* code, int seconds,
                  bool keep_interface) {
    PaneRecord& p = pane(index);
    if (capacity > 0) reply[0] = '\0';
    if (p.control_broken) return R_LOST;
    ReplyDeadline whole_reply(seconds);
    size_t used = 0;
    char line[REPLY_LINE_SIZE];
    auto append = [&](const char* l) {
        size_t n = std::strlen(l);
        if (capacity == 0) return;
        size_t room = capacity - 1 - used;
        if (n > room) n = room;
        std::memcpy(reply + used, l, n);
        used += n;
        reply[used] = '\0';
    };
    p.final_reply_line.clear();
    int first = read_reply_line(index, p.control, line, sizeof line, seconds, keep_interface);
    if (first < 0) return first;
    append(line);
    if (first == 0) {
        // A reply without a code leaves an unknown rest on the connection;
        // nothing read from it later could be trusted.
        p.control_broken = true;
        return R_FAIL;
    }
    int last = first;
    if (line[3] == '-') {
        for (;;) {
            last = read_reply_line(index, p.control, line, sizeof line, seconds, keep_interface);
            if (last < 0) return last;
            append(line);
            if (last == first && line[3] == ' ') break;
        }
    }
    p.final_reply_line = line;
    if (diagnostics_level() >= DIAG_VERBOSE) log_reply(index, reply);
    if (last == 421 ||
        (p.system == SYS_VMS && std::strncmp(line, "500 FTP connection terminated", 29) == 0)) {
        append_to_log("*** FTP server on remote host timed out.\n");
        return R_LOST;
    }
    if (code) *code = last;
    return last / 100;
}

int send_ftp_command(int index, const std::string& command) {
    if (pane(index).control_broken) return R_LOST;
    if (diagnostics_level() == DIAG_DEBUG) log_command(index, command);
    std::string line = command + "\r\n";
    ssize_t n = write_connection(index, pane(index).control, line.data(), line.size());
    wipe(line);
    if (n == static_cast<ssize_t>(command.size() + 2)) return 0;
    return n < 0 ? static_cast<int>(n) : R_FAIL;
}

int send_urgent_abort(int index) {
    if (diagnostics_level() == DIAG_DEBUG) log_command(index, "Urgent Abort");
    int fd = pane(index).control;
    const unsigned char ip[2] = {IAC, IP};
    ssize_t n = write_connection(index, fd, ip, 2);
    if (n != 2) return n < 0 ? static_cast<int>(n) : R_FAIL;
    const unsigned char iac = IAC;
    if (sys_send(fd, &iac, 1, MSG_OOB | MSG_NOSIGNAL) != 1) return R_FAIL;
    const unsigned char dm = DM;
    n = write_connection(index, fd, &dm, 1);
    if (n != 1) return n < 0 ? static_cast<int>(n) : R_FAIL;
    n = write_connection(index, fd, "ABOR\r\n", 6);
    if (n != 6) return n < 0 ? static_cast<int>(n) : R_FAIL;
    return 0;
}

// The simple exchanges map the reply as follows (logged* = the reply is
// logged at Quiet and Normal when it carried a class; note = time-out note):
//   USER: 2 -> 0, 3 -> 1, other: logged*, returned as is
//   PASS: 2 -> 0, 3 -> 1, other: logged*, -1
//   ACCT, TYPE, PORT, ALLO: 2 -> 0, other: logged*, -1
//   PASV: 2 -> 0 with the address, other -1 unlogged
//   SYST: 2 -> classify, 0; other -1 (logged* only when asked)
// and always -3 -> -3, -2 -> note, -1.

int exchange_user(int index, const std::string& user) {
    char reply[REPLY_SIZE];
    int code = 0;
    int r = command_and_reply(index, "USER " + user, reply, &code);
    if (r == 2) return 0;
    if (r == 3) return 1;
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    log_if_refused(index, r, reply);
    return r;
}

int exchange_pass(int index, const std::string& password) {
    char reply[REPLY_SIZE];
    int code = 0;
    std::string command = "PASS " + password;
    int r = send_ftp_command(index, command);
    wipe(command);
    if (r < 0) return r;
    r = get_ftp_reply(index, reply, sizeof reply, &code, reply_time(), false);
    if (r == 2) return 0;
    if (r == 3) return 1;
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    log_if_refused(index, r, reply);
    return R_FAIL;
}

static int exchange_plain(int index, const std::string& command) {
    char reply[REPLY_SIZE];
    int code = 0;
    int r = command_and_reply(index, command, reply, &code);
    if (r == 2) return 0;
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    log_if_refused(index, r, reply);
    return R_FAIL;
}

int exchange_acct(int index, const std::string& account) {
    std::string command = "ACCT " + account;
    int r = exchange_plain(index, command);
    wipe(command);
    return r;
}

int exchange_type(int index, int mode) {
    if (mode != 0 && mode != 1) return R_FAIL;
    return exchange_plain(index, mode == 0 ? "TYPE A" : "TYPE I");
}

int exchange_port(int index, const std::string& address) {
    return exchange_plain(index, "PORT " + address);
}

int exchange_allo(int index, long size) {
    return exchange_plain(index, "ALLO " + std::to_string(size));
}

int exchange_syst(int index, bool log_failure) {
    char reply[REPLY_SIZE];
    int code = 0;
    int r = command_and_reply(index, "SYST", reply, &code);
    if (r == 2) {
        classify_by_syst(index, reply);
        return 0;
    }
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    if (r != 3 && log_failure) log_if_refused(index, r, reply);
    return R_FAIL;
}

int exchange_pasv(int index, std::string* address) {
    char reply[REPLY_SIZE];
    int code = 0;
    int r = command_and_reply(index, "PASV", reply, &code);
    if (r == R_LOST) return R_LOST;
    if (r == R_TIMEOUT) return (log_timeout(index), R_FAIL);
    if (r != 2) return R_FAIL;
    const char* open = std::strchr(reply, '(');
    const char* close = open ? std::strrchr(open, ')') : nullptr;
    if (!open || !close || close - open < 2) return R_FAIL;
    if (address) *address = std::string(open + 1, close);
    return 0;
}

int sys_accept(int fd, sockaddr* addr, socklen_t* len) {
    int r;
    while ((r = ::accept(fd, addr, len)) < 0 && errno == EINTR) {
    }
    return r;
}
int sys_connect(int fd, const sockaddr* addr, socklen_t len) {
    int r = ::connect(fd, addr, len);
    if (r < 0 && errno == EINTR) {
        // The connection goes on in the background; wait for its outcome.
        fd_set wr;
        for (;;) {
            FD_ZERO(&wr);
            FD_SET(fd, &wr);
            int n = ::select(fd + 1, nullptr, &wr, nullptr, nullptr);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            int err = 0;
            socklen_t l = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &l);
            if (err) return (errno = err, -1);
            return 0;
        }
    }
    return r;
}
int sys_open_read(const char* path, int flags) {
    int r;
    while ((r = ::open(path, flags)) < 0 && errno == EINTR) {
    }
    return r;
}
int sys_open_create(const char* path, int flags, mode_t mode) {
    int r;
    while ((r = ::open(path, flags, mode)) < 0 && errno == EINTR) {
    }
    return r;
}
ssize_t sys_read(int fd, void* buf, size_t n) {
    ssize_t r;
    while ((r = ::read(fd, buf, n)) < 0 && errno == EINTR) {
    }
    return r;
}
ssize_t sys_send(int fd, const void* buf, size_t n, int flags) {
    ssize_t r;
    while ((r = ::send(fd, buf, n, flags)) < 0 && errno == EINTR) {
    }
    return r;
}
pid_t sys_wait(int* status) {
    pid_t r;
    while ((r = ::wait(status)) < 0 && errno == EINTR) {
    }
    return r;
}
char* sys_fgets(char* buf, int size, FILE* f) {
    char* r;
    for (;;) {
        r = std::fgets(buf, size, f);
        if (r || std::feof(f) || !std::ferror(f) || errno != EINTR) return r;
        std::clearerr(f);
    }
}

} // namespace tarvo
