// The control connection: command lines, replies read line by line from an
// 8192-byte buffer, passive data connections and the short commands, every
// network wait bounded by the step alarm.
#include "ftp_engine.h"

#include "site_manager.h"
#include "write_all.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::unique_ptr<FtpConnection> g_slot;

// Set when the step alarm went off: only that may break a wait; another
// signal that interrupts a read or write just lets it go on.
volatile sig_atomic_t g_alarmFired = 0;

// How long ABOR waits for a further reply after an acceptable one: the
// reply of the interrupted transfer and that of ABOR may both be pending.
constexpr int kAbortGraceMs = 300;

// The alarm has to break the blocked call, so the handler is installed
// without SA_RESTART right before every bounded step.
void ArmAlarm() {
    struct sigaction sa {};
    sa.sa_handler = AlarmHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGALRM, &sa, nullptr);
    g_alarmFired = 0;
    alarm(kFtpStepSeconds);
}

void CancelAlarm() {
    alarm(0);
    g_alarmFired = 0;
}

void (*g_waitHook)(void*) = nullptr;
void* g_waitData = nullptr;
constexpr int kWaitSliceMs = 100;

// Waits for fd in slices, calling the wait hook between them; false once
// the step's alarm has gone off.
bool WaitReady(int fd, short events) {
    if (!g_waitHook) return true;
    for (;;) {
        if (g_alarmFired) return false;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, kWaitSliceMs);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return true; // the call itself reports it
        g_waitHook(g_waitData);
    }
}

// Reads and sends within a bounded step. Once the step's alarm has gone off
// the step is over, also when it went off between two calls rather than
// during one: the next call would otherwise wait without any bound.
ssize_t BoundedRead(int fd, void* p, std::size_t n) {
    for (;;) {
        if (g_alarmFired || !WaitReady(fd, POLLIN)) {
            errno = EINTR;
            return -1;
        }
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

ssize_t BoundedSend(int fd, const void* p, std::size_t n) {
    for (;;) {
        if (g_alarmFired || !WaitReady(fd, POLLOUT)) {
            errno = EINTR;
            return -1;
        }
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        return w;
    }
}

void ResetBuffer(FtpConnection& c) {
    c.cursor = c.fill = c.buffer;
    c.unread = 0;
    c.freeSpace = kFtpBufferSize;
}

// A line longer than the destination is cut: its first bytes are kept with
// the line end, the rest up to the LF is dropped, so that no part of it is
// taken for a reply line of its own.
int ReadLine(FtpConnection& c, char* dest, int capacity) {
    if (capacity <= 0) return 0;
    const int room = capacity - 1;
    int count = 0;
    bool cut = false;
    bool ended = false;
    char prev = 0; // the byte before the current one, across reads
    dest[0] = 0;
    for (;;) {
        while (c.unread > 0) {
            char* lf = static_cast<char*>(std::memchr(c.cursor, '\n', c.unread));
            int seg = lf ? int(lf - c.cursor) + 1 : c.unread;
            int take = seg < room - count ? seg : room - count;
            std::memcpy(dest + count, c.cursor, take);
            count += take;
            if (take < seg) cut = true;
            char beforeLf = seg >= 2 ? c.cursor[seg - 2] : prev;
            prev = c.cursor[seg - 1];
            c.cursor += seg;
            c.unread -= seg;
            if (lf) {
                if (cut) {
                    // The line end replaces the last bytes kept; a tiny
                    // destination keeps as much of it as fits.
                    const char* end = beforeLf == '\r' ? "\r\n" : "\n";
                    int endLen = int(std::strlen(end));
                    if (endLen > room) {
                        end += endLen - room;
                        endLen = room;
                    }
                    count = room - endLen;
                    std::memcpy(dest + count, end, std::size_t(endLen));
                    count += endLen;
                }
                dest[count] = 0;
                if (c.unread == 0) ResetBuffer(c);
                return count;
            }
        }
        ResetBuffer(c);
        dest[count] = 0;
        if (ended) return count > 0 ? count : -1;
        ssize_t r = BoundedRead(c.socket, c.fill, std::size_t(c.freeSpace));
        if (r < 0) {
            std::perror("read");
            return -1;
        }
        if (r == 0) {
            ended = true;
            continue;
        }
        c.fill += r;
        c.unread += int(r);
        c.freeSpace -= int(r);
    }
}

void CopyToSink(FILE* messages, const char* line) {
    if (!messages) return;
    std::fwrite(line, 1, std::strcspn(line, "\r\n"), messages);
    std::fputc('\n', messages);
}

// Runs inside the step of its whole reply (see ReadReply).
bool ReadReplyLine(FtpConnection& c, FILE* messages) {
    int n = ReadLine(c, c.replyLine, kFtpReplyLineSize);
    if (n <= 0) {
        c.dead = true;
        std::fputs("Control socket read failed\n", stderr);
        return false;
    }
    CopyToSink(messages, c.replyLine);
    return true;
}

// One complete reply; its first digit, or 0 when it could not be read.
// The whole reply is one step: a server that sends continuation lines, or
// one byte now and then, for ever must not keep the client waiting for ever.
char ReadReply(FtpConnection& c, FILE* messages) {
    ArmAlarm();
    char digit = 0;
    if (ReadReplyLine(c, messages)) {
        digit = c.replyLine[0];
        if (std::strlen(c.replyLine) >= 4 && c.replyLine[3] == '-') {
            char code[4] = {c.replyLine[0], c.replyLine[1], c.replyLine[2], ' '};
            do {
                if (!ReadReplyLine(c, messages)) {
                    digit = 0;
                    break;
                }
            } while (std::strncmp(c.replyLine, code, 4) != 0);
        }
    }
    CancelAlarm();
    return digit;
}

bool HasLineEnd(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Several commands go out in one write: the server answers them in turn.
bool SendLines(FtpConnection& c, std::initializer_list<std::string> texts) {
    std::string lines;
    for (const std::string& text : texts) {
        // A name with a line end in it would smuggle a second command onto
        // the connection.
        if (HasLineEnd(text)) {
            std::fputs("command refused: line end in its text\n", stderr);
            return false;
        }
        if (text.size() > kFtpReplyLineSize - 3) {
            std::fputs("command refused: text too long\n", stderr);
            return false;
        }
        lines += text + "\r\n";
    }
    const char* p = lines.data();
    std::size_t left = lines.size();
    ArmAlarm();
    while (left > 0) {
        ssize_t w = BoundedSend(c.socket, p, left);
        if (w <= 0) {
            // A peer that has closed the connection takes no more commands.
            if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) c.dead = true;
            CancelAlarm();
            std::perror("write");
            return false;
        }
        p += w;
        left -= std::size_t(w);
    }
    CancelAlarm();
    return true;
}

bool SendLine(FtpConnection& c, const std::string& text) {
    return SendLines(c, {text});
}

// A preliminary reply (class 1) is never the final one: the replies after
// it are read until one of class 2 to 5, within one step for all of them,
// so that a server that sends several keeps the connection in step.
char FinalAfter(FtpConnection& c, char digit, FILE* messages) {
    const time_t end = time(nullptr) + kFtpStepSeconds;
    while (digit == '1' && time(nullptr) < end)
        digit = ReadReply(c, messages);
    return digit == '1' ? 0 : digit;
}

// Sends a command and reads its reply; the reply's first digit, or 0.
char Exchange(const std::string& text, FILE* messages) {
    if (!g_slot) return 0;
    if (!SendLine(*g_slot, text)) return 0;
    return ReadReply(*g_slot, messages);
}

bool MoreReplyPending(FtpConnection& c) {
    if (c.unread > 0) return true;
    pollfd p{c.socket, POLLIN, 0};
    return poll(&p, 1, kAbortGraceMs) > 0;
}

bool IsDecimal(char ch) {
    return ch >= '0' && ch <= '9';
}

bool ConnectBounded(int fd, const sockaddr* addr, socklen_t len) {
    ArmAlarm();
    int r;
    if (g_waitHook) {
        // Without blocking, so that the window repaints while it goes on.
        int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        r = connect(fd, addr, len);
        if (r < 0 && errno == EINPROGRESS) {
            if (WaitReady(fd, POLLOUT)) {
                int err = 0;
                socklen_t el = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el);
                r = err == 0 ? 0 : -1;
                errno = err;
            } else {
                errno = ETIMEDOUT;
            }
        }
        int saved = errno;
        fcntl(fd, F_SETFL, flags);
        errno = saved;
    } else {
        r = connect(fd, addr, len);
    }
    CancelAlarm();
    return r == 0;
}

} // namespace

void AlarmHandler(int) {
    g_alarmFired = 1;
}

void FtpSetWaitHook(void (*hook)(void*), void* data) {
    g_waitHook = hook;
    g_waitData = data;
}

void FtpMarkDead() {
    if (g_slot) g_slot->dead = true;
}

FtpConnection* FtpCurrent() {
    return g_slot.get();
}

int FtpReadLine(char* destination, int capacity) {
    if (!g_slot) return -1;
    return ReadLine(*g_slot, destination, capacity);
}

bool FtpGetReply(char expected, FILE* messages) {
    if (!g_slot) return false;
    char digit = ReadReply(*g_slot, messages);
    if (expected != '1') digit = FinalAfter(*g_slot, digit, messages);
    return digit == expected;
}

bool FtpCommandFits(const std::string& text) {
    return !HasLineEnd(text) && text.size() <= kFtpReplyLineSize - 3;
}

bool FtpCommand(const std::string& text, char expected, FILE* messages) {
    char digit = Exchange(text, messages);
    if (expected != '1' && g_slot) digit = FinalAfter(*g_slot, digit, messages);
    return digit == expected;
}

bool FtpConnect(const std::string& host, int port, FILE* messages) {
    if (port < 0) {
        servent* se = getservbyname("ftp", "tcp");
        if (!se) {
            std::fputs("getservbyname: no service ftp/tcp\n", stderr);
            return false;
        }
        port = ntohs(se->s_port);
    } else if (port < 1 || port > 65535) {
        std::fprintf(stderr, "port %d is outside 1 to 65535\n", port);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int gai = getaddrinfo(host.c_str(), nullptr, &hints, &res);
    if (gai != 0 || !res) {
        std::fprintf(stderr, "gethostbyname: %s\n", gai_strerror(gai));
        return false;
    }
    sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(res->ai_addr);
    freeaddrinfo(res);
    addr.sin_port = htons(std::uint16_t(port));

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("socket");
        return false;
    }
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
        std::perror("setsockopt");
        close(fd);
        return false;
    }
    if (!ConnectBounded(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) {
        std::perror("connect");
        close(fd);
        return false;
    }
    auto c = std::make_unique<FtpConnection>();
    c->socket = fd;
    ResetBuffer(*c);
    // RFC 959 lets a server answer 120 ("ready in a moment") before 220.
    if (FinalAfter(*c, ReadReply(*c, messages), messages) != '2') {
        close(fd);
        return false;
    }
    // Callers close the old connection first; one left over must not leak.
    if (g_slot) FtpClose();
    g_slot = std::move(c);
    return true;
}

bool FtpLogin(const std::string& user, const std::string& password, FILE* messages) {
    if (!g_slot) return false;
    if (user.size() + 5 > 63 || password.size() + 5 > 63) {
        std::fputs("login refused: user name or password too long\n", stderr);
        return false;
    }
    char d = Exchange("user " + user, messages);
    if (d == '2') // logged in without a password
        return true;
    if (d != '3') return false;
    return Exchange("pass " + password, messages) == '2';
}

bool FtpCwd(const std::string& dir) {
    return FtpCommand("cwd " + dir, '2', nullptr);
}

bool FtpMkdir(const std::string& name) {
    return FtpCommand("mkd " + name.substr(0, name.find('/')), '2', nullptr);
}

bool FtpRmdir(const std::string& name) {
    return FtpCommand("RMD " + name, '2', nullptr);
}

bool FtpDelete(const std::string& name) {
    return FtpCommand("DELE " + name, '2', nullptr);
}

bool FtpRename(const std::string& from, const std::string& to) {
    if (!FtpCommand("RNFR " + from, '3', nullptr)) return false;
    return FtpCommand("RNTO " + to, '2', nullptr);
}

bool ParsePwd(const char* replyLine, SiteRecord& site) {
    if (site.systemType > 4) return false;
    std::string line(replyLine, std::strcspn(replyLine, "\r\n"));
    std::size_t q = line.find('"');
    if (q == std::string::npos) return false;
    // The name runs to the closing quote; a quote inside it is doubled.
    std::string dir;
    std::size_t i = q + 1;
    bool closed = false;
    while (i < line.size()) {
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                dir += '"';
                i += 2;
                continue;
            }
            closed = true;
            break;
        }
        dir += line[i++];
    }
    // Without its closing quote the line was cut (or is malformed): what it
    // holds is only the start of the directory.
    if (!closed) return false;
    if (dir.size() > sizeof site.directory - 1) return false;
    SetField(site.directory, dir);
    return true;
}

bool FtpPwd(SiteRecord& site) {
    if (!g_slot) return false;
    if (Exchange("pwd", nullptr) != '2') return false;
    return ParsePwd(g_slot->replyLine, site);
}

bool FtpSize(const std::string& name, std::int64_t& size) {
    if (!FtpCommand("size " + name, '2', nullptr)) return false;
    const char* p = g_slot->replyLine;
    if (std::strlen(p) < 5) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p + 4, &end, 10);
    if (end == p + 4 || errno != 0 || v < 0) return false;
    size = v;
    return true;
}

bool FtpSite(const std::string& text, FILE* messages) {
    return FtpCommand("site " + text, '2', messages);
}

bool ParsePasv(const char* replyLine, int& port) {
    const char* p = std::strchr(replyLine, '(');
    if (!p) return false;
    // Read by hand: the numbers come from the peer and may be any length.
    long v[6];
    ++p;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && *p++ != ',') return false;
        while (*p == ' ')
            ++p;
        if (!IsDecimal(*p)) return false;
        char* end = nullptr;
        errno = 0;
        v[i] = std::strtol(p, &end, 10);
        if (errno != 0 || v[i] > 255) return false;
        p = end;
    }
    port = int(v[4] * 256 + v[5]);
    return port != 0;
}

namespace {

// The data connection named by the PASV reply just read.
int PassiveConnect() {
    int port = 0;
    if (!ParsePasv(g_slot->replyLine, port)) return -1;
    // The data connection goes to the host we are talking to: an address
    // named in the reply could point anywhere.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getpeername(g_slot->socket, reinterpret_cast<sockaddr*>(&addr), &len) < 0 ||
        addr.sin_family != AF_INET) {
        std::perror("getpeername");
        return -1;
    }
    addr.sin_port = htons(std::uint16_t(port));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("socket");
        return -1;
    }
    int on = 1;
    linger lg{0, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0 ||
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg) < 0) {
        std::perror("setsockopt");
        close(fd);
        return -1;
    }
    if (!ConnectBounded(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) {
        std::perror("connect");
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int FtpPassive() {
    if (!FtpCommand("pasv", '2', nullptr)) return -1;
    return PassiveConnect();
}

int FtpTypedPassive(char type) {
    if (!g_slot) return -1;
    if (!SendLines(*g_slot, {std::string("type ") + type, "pasv"})) return -1;
    char typeReply = ReadReply(*g_slot, nullptr);
    // Both replies are read, so that the connection stays in step.
    if (typeReply == 0 || ReadReply(*g_slot, nullptr) != '2' || typeReply != '2') return -1;
    return PassiveConnect();
}

namespace {

void CloseData(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

} // namespace

bool FtpList(const std::string& path, const char* argument, std::string* failure) {
    auto fail = [&](std::string text) {
        text = text.substr(0, text.find_first_of("\r\n"));
        // A connection that gave no reply at all still gets its word.
        if (failure) *failure = text.empty() ? "Listing failed: no reply" : text;
        return false;
    };
    auto reply = [] { return std::string(g_slot ? g_slot->replyLine : ""); };
    if (failure) failure->clear();
    if (!FtpCommand("type A", '2', nullptr)) return fail(reply());
    int ds = FtpPassive();
    if (ds < 0) return fail("Listing failed: no data connection");
    std::string cmd = argument ? std::string("list ") + argument : std::string("list");
    if (!FtpCommand(cmd, '1', nullptr)) {
        close(ds);
        return fail(reply());
    }
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        // Nowhere to put the listing: end the transfer and keep the
        // control connection in step by reading its final reply.
        int err = errno;
        std::perror(path.c_str());
        CloseData(ds);
        FtpGetReply('2', nullptr);
        return fail(path + ": " + std::strerror(err));
    }
    bool good = true;
    bool rows = false;
    char block[kFtpBufferSize];
    for (;;) {
        // A stalled server must not hang the client: each read is bounded.
        ArmAlarm();
        ssize_t n = BoundedRead(ds, block, sizeof block);
        CancelAlarm();
        if (n <= 0) {
            if (n < 0) good = false;
            break;
        }
        rows = true;
        if (!write_all(out, block, std::size_t(n))) {
            std::perror(path.c_str());
            good = false;
            break;
        }
    }
    if (close(out) < 0) good = false;
    CloseData(ds);
    char digit = g_slot ? FinalAfter(*g_slot, ReadReply(*g_slot, nullptr), nullptr) : 0;
    if (digit == '2' && good) return true;
    // A "150" and then nothing at all: no rows, no final reply.
    if (digit == 0 && !rows) return fail("Listing failed: no reply");
    // What came is kept; the caller shows it with this word.
    std::string last = reply();
    last = last.substr(0, last.find_first_of("\r\n"));
    return fail(digit == '2' || digit == 0 || last.empty() ? "Listing incomplete"
                                                           : "Listing incomplete: " + last);
}

bool FtpAbort() {
    if (!g_slot || !SendLine(*g_slot, "abor")) return false;
    FtpConnection& c = *g_slot;
    bool ok = false;
    // Besides the reply to ABOR there may be a 426 for the transfer that
    // was cut, or the transfer's own final reply: read them all.
    for (int i = 0; i < 8; ++i) {
        char d = ReadReply(c, nullptr);
        if (d == 0) return false;
        if (d == '1' || d == '4') {
            ok = false;
            continue;
        }
        ok = d == '2' && (std::strncmp(c.replyLine, "225", 3) == 0 ||
                          std::strncmp(c.replyLine, "226", 3) == 0 ||
                          std::strstr(c.replyLine, "ABOR") != nullptr);
        if (!MoreReplyPending(c)) break;
    }
    return ok;
}

void FtpQuit(FtpConnection* connection) {
    if (!connection) return;
    if (SendLine(*connection, "quit") && !connection->dead) ReadReply(*connection, nullptr);
    close(connection->socket);
    // Only the slot owns connections.
    if (connection == g_slot.get()) g_slot.reset();
}

void FtpClose() {
    if (g_slot) FtpQuit(g_slot.get());
}
