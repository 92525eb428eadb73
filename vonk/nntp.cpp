// The news server connection.  Every exchange is one command line, one
// status line and, for listings, data lines the caller reads itself.
#include "nntp.h"

#include "common.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "ngdata.h"
#include "rcstuff.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vonk {

static ServerState the_server;
ServerState& server_state() {
    return the_server;
}

namespace {
// SIGINT waits while the server is read, so that an interrupt never splits
// a line: the catcher only counts it, and the rest of a line is either in
// the stream's buffer or comes with a receive made with SIGINT held.  Held
// per receive rather than per line, it costs two calls a window instead of
// two a line.
struct HoldInterrupt {
    sigset_t old;
    HoldInterrupt() {
        sigset_t set;
        sigemptyset(&set);
        // and the signals that end the reader, so that one that comes
        // after the look at the pending flag still ends the wait below
        for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGXCPU, SIGXFSZ})
            sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~HoldInterrupt() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};
} // namespace

static void close_streams() {
    server_state().body_outstanding = false;
    if (server_state().ser_rd_fp) fclose(server_state().ser_rd_fp);
    if (server_state().ser_wr_fp) fclose(server_state().ser_wr_fp);
    server_state().ser_rd_fp = server_state().ser_wr_fp = nullptr;
}

[[noreturn]] void server_end() {
    static bool ending = false;
    if (!ending) {
        ending = true;
        if (reader_state().doing_ng) {
            if (upper.fold_marks) upper.fold_marks();
            reader_state().doing_ng = false;
        }
        if (reader_state().rc_changed && upper.write_rc) upper.write_rc();
    }
    finalize(1);
}

[[noreturn]] static void lost_connection() {
    close_streams();
    fputs("\nUnexpected close of server socket.\n", stderr);
    server_end();
}

// ------------------------------------------------------------- connection

static bool server_from_file(const char* file, std::string& name) {
    FILE* fp = fopen(file, "r");
    if (fp) {
        char line[256];
        while (fgets(line, sizeof line, fp)) {
            line[strcspn(line, "\n")] = '\0';
            if (!*line || *line == '#') continue;
            line[127] = '\0';
            name = line;
            break;
        }
        fclose(fp);
    }
    if (!name.empty()) return true;
    fprintf(stderr,
            "Couldn't get name of news server from %s\nEither fix this file, or put NNTPSERVER "
            "in your environment.\n",
            file);
    return false;
}

int nntp_connect(int startup) {
    const char* env = getenv("NNTPSERVER");
    std::string name = env ? env : "/etc/nntpserver";
    if (name[0] == '/') {
        std::string file = name;
        name.clear();
        if (!server_from_file(file.c_str(), name)) return 0;
    }
    server_state().server_name = name;
    int code = server_init(name.c_str());
    switch (code) {
    case 201:
        if (startup)
            fputs("NOTE:  This machine does not have permission to post articles.\n\n", stdout);
        return 1;
    case 200:
        return 1;
    case 400: {
        const char* text = server_state().ser_line + 3;
        while (*text == ' ')
            text++;
        fprintf(stderr, "News server %s unavailable: %s\n", name.c_str(), text);
        break;
    }
    case -1:
        fprintf(stderr, "News server %s unavailable, try again later.\n", name.c_str());
        break;
    case 502:
        fprintf(stderr, "This machine does not have permission to use the %s news server.\n\n",
                name.c_str());
        break;
    default:
        fprintf(stderr, "Unknown response code %d from %s.\n", code, name.c_str());
        break;
    }
    close_streams();
    return 0;
}

// The outcome of a connection whose connect() was interrupted; errno holds
// its error when it failed.
static bool connect_finished(int s) {
    pollfd p{s, POLLOUT, 0};
    int r;
    while ((r = poll(&p, 1, -1)) < 0 && errno == EINTR)
        fatal_poll();
    if (r < 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
    errno = err;
    return err == 0;
}

int get_tcp_socket(const char* name) {
    struct servent* sp = getservbyname("nntp", "tcp");
    if (!sp) {
        fputs("nntp/tcp: Unknown service.\n", stderr);
        return -1;
    }
    std::vector<in_addr> addrs;
    in_addr a;
    if (isdigit(static_cast<unsigned char>(name[0])) && inet_aton(name, &a)) addrs.push_back(a);
    if (addrs.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) {
            fprintf(stderr, "%s: Unknown host.\n", name);
            return -1;
        }
        for (addrinfo* p = res; p; p = p->ai_next)
            addrs.push_back(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr);
        freeaddrinfo(res);
    }
    bool failed_before = false;
    for (in_addr& ad : addrs) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) {
            perror("socket");
            return -1;
        }
        fcntl(s, F_SETFD, FD_CLOEXEC);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = static_cast<in_port_t>(sp->s_port);
        sin.sin_addr = ad;
        if (failed_before) fprintf(stderr, "trying %s\n", inet_ntoa(ad));
        if (connect(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0) return s;
        // a caught signal (a window-size change at start-up) interrupts the
        // wait, not the connection: wait for its outcome instead
        if (errno == EINTR && connect_finished(s)) return s;
        int e = errno;
        fprintf(stderr, "connection to %s: ", inet_ntoa(ad));
        errno = e;
        perror("");
        close(s);
        failed_before = true;
    }
    fputs("giving up...\n", stderr);
    return -1;
}

// A server that keeps a small send buffer (INN keeps 24 KB) can put no more
// than that in flight; every time it fills, the sender waits for our ACK,
// and a delayed ACK makes a large article crawl in steps of tens of
// milliseconds.  Quick acknowledgement lapses after a few segments, so the
// read side of the connection asks for it again after every receive.
static ssize_t read_acking(void* cookie, char* buffer, size_t size) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    HoldInterrupt hold;
    // the wait for the server takes an interrupt (a second one ends the
    // reader), the receive of what has come does not
    pollfd p{fd, POLLIN, 0};
    if (ending_signal_pending()) {
        errno = EINTR;
        return -1;
    }
    if (ppoll(&p, 1, nullptr, &hold.old) < 0) return -1;
    ssize_t n = read(fd, buffer, size);
    int one = 1;
    if (n > 0) setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    return n;
}

static int close_acking(void* cookie) {
    return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
}

FILE* nntp_reading_stream(int s) {
    cookie_io_functions_t io{};
    io.read = read_acking;
    io.close = close_acking;
    FILE* fp = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(s)), "r", io);
    // a large buffer: one receive and one acknowledgement per window (one
    // reading stream at a time, so one buffer serves every connection)
    static char buffer[65536];
    if (fp) setvbuf(fp, buffer, _IOFBF, sizeof buffer);
    return fp;
}

int server_init(const char* name) {
    int s = get_tcp_socket(name);
    if (s < 0) return -1;
    int s2 = dup(s);
    server_state().ser_rd_fp = nntp_reading_stream(s);
    if (!server_state().ser_rd_fp) {
        perror("server_init: fdopen #1");
        close(s);
        if (s2 >= 0) close(s2);
        return -1;
    }
    server_state().ser_wr_fp = s2 >= 0 ? fdopen(s2, "w") : nullptr;
    if (!server_state().ser_wr_fp) {
        perror("server_init: fdopen #2");
        close_streams();
        if (s2 >= 0) close(s2);
        return -1;
    }
    fcntl(s2, F_SETFD, FD_CLOEXEC);
    server_state().CompliantServer = false;
    server_state().awaiting_greeting = true;
    nntp_check(false);
    server_state().awaiting_greeting = false;
    if (*server_state().ser_line == '2') {
        char line[512];
        nntp_command("XMODE READER");
        nntp_gets(line, sizeof line);
        if (atoi(line) == 500) {
            nntp_command("MODE READER");
            nntp_gets(line, sizeof line);
        } else
            server_state().CompliantServer = true;
        if (atoi(line) != 500)
            safecpy(server_state().ser_line, line, sizeof server_state().ser_line);
    }
    return atoi(server_state().ser_line);
}

// ------------------------------------------------------------------ lines

// Write the command lines in text (each ending in CR LF) in one piece.
static void send_lines(const std::string& line) {
    if (!server_state().ser_wr_fp) return;
    // a server that went away shows as the end of input at the next read;
    // the write itself must not raise SIGPIPE
    write_all_polling(fileno(server_state().ser_wr_fp), line.data(), line.size(), MSG_NOSIGNAL,
                      fatal_poll);
    // A reply often comes as a status segment and a data segment that the
    // server holds back until the first is acknowledged: acknowledge at once
    // rather than after the delayed-ACK pause, or every round trip waits it.
    int one = 1;
    setsockopt(fileno(server_state().ser_wr_fp), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

void nntp_command(const char* text) {
    safecpy(server_state().last_command, text, sizeof server_state().last_command);
    send_lines(std::string(text) + "\r\n");
}

// The next byte from the server, EOF when it has gone.  A window change or
// a stop and continue is not the server going away: read on; a signal that
// ends the reader ends it here, so that a server that never finishes its
// reply cannot hold it.
static int read_byte() {
    for (;;) {
        errno = 0;
        int c = getc_unlocked(server_state().ser_rd_fp);
        if (c != EOF || errno != EINTR || !ferror(server_state().ser_rd_fp)) return c;
        clearerr(server_state().ser_rd_fp);
        // on the way out a pending signal is no news: the server has none
        if (panic) return EOF;
        fatal_poll();
    }
}

// One line into buffer (a NUL in it is kept as a byte); 1 when it ended
// in CR LF (removed), 0 otherwise.  `got` is the number of bytes read.
static int read_line(char* buffer, int size, size_t* got = nullptr) {
    size_t n = 0;
    if (server_state().ser_rd_fp)
        while (n + 1 < static_cast<size_t>(size)) {
            int c = read_byte();
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    // a CR that fills the buffer and the LF behind it are one line end: the
    // LF left for the next read would look like a line of its own, and the
    // caller would glue the line after it onto this one
    if (n + 1 == static_cast<size_t>(size) && n && buffer[n - 1] == '\r') {
        int c = read_byte();
        if (c == '\n') {
            buffer[n - 1] = '\0';
            if (got) *got = n + 1;
            return 1;
        }
        if (c != EOF) ungetc(c, server_state().ser_rd_fp);
    }
    buffer[n] = '\0';
    if (got) *got = n;
    if (n == 0) lost_connection();
    if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
        buffer[n - 2] = '\0';
        return 1;
    }
    return 0;
}

// The next line as a status line, a longer one cut to the buffer; false
// (nothing read) at the end of input.
static bool read_status_line() {
    if (!server_state().ser_rd_fp) return false;
    int c = read_byte();
    if (c == EOF) return false;
    ungetc(c, server_state().ser_rd_fp);
    size_t n;
    if (read_line(server_state().ser_line, sizeof server_state().ser_line, &n)) return true;
    if (server_state().ser_line[n - 1] == '\n') {
        server_state().ser_line[n - 1] = '\0';
        return true;
    }
    // longer than the buffer: the rest is not a line of its own
    char rest[512];
    size_t m;
    while (!read_line(rest, sizeof rest, &m) && rest[m - 1] != '\n') {
    }
    return true;
}

static bool is_status_line(const char* line) {
    for (int i = 0; i < 3; i++)
        if (!isdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

static char replay_command(bool fatal, const char* failure);

// A server that drops an idle connection says so in a way of its own: the
// end of input, a "205" goodbye or a "400" where a reply is due.  Each is
// taken as a time-out (reconnect and ask again, once), except for the
// greeting, the answer to QUIT and a replay that already runs.
static bool dropped_reply(bool got_line) {
    if (server_state().awaiting_greeting || server_state().handling_timeout ||
        strncasecmp(server_state().last_command, "QUIT", 4) == 0)
        return false;
    if (!got_line) return true;
    int code = atoi(server_state().ser_line);
    return code == 205 || code == 400;
}

char nntp_check(bool fatal) {
    bool got_line = read_status_line();
    if (dropped_reply(got_line))
        return got_line ? nntp_handle_timeout(fatal)
                        : replay_command(fatal, "\nUnexpected close of server socket.\n");
    if (!got_line) lost_connection();
    // No status line: the rest of a list that a stray "." line ended early
    // (a header or a body with a lone dot).  It is read away up to its own
    // end, so that the broken reply costs its article only and every later
    // reply is read as its own.
    // A greeting is no reply to anything, and a peer that is no news server
    // need not send a "." ever.
    while (!server_state().awaiting_greeting && !is_status_line(server_state().ser_line)) {
        std::string line;
        if (!nntp_at_end(server_state().ser_line))
            while (nntp_data_line(line)) {
            }
        if (!read_status_line()) lost_connection();
    }
    if (atoi(server_state().ser_line) == 480) return nntp_handle_auth_err(fatal);
    if (atoi(server_state().ser_line) == 503) {
        for (const char* p = server_state().ser_line; *p; p++)
            if (strncasecmp(p, "timeout", 7) == 0) return nntp_handle_timeout(fatal);
    }
    if (fatal && *server_state().ser_line == '5') {
        fprintf(stderr, "\n%s\n", server_state().ser_line);
        server_end();
    }
    return *server_state().ser_line;
}

int nntp_gets(char* buffer, int size) {
    return read_line(buffer, size);
}

bool nntp_at_end(const char* line) {
    return line[0] == '.' && (line[1] == '\0' || (line[1] == '\r' && line[2] == '\0'));
}

bool nntp_data_line(std::string& line) {
    line.clear();
    char piece[512];
    bool at_start = true;
    for (;;) {
        int whole = nntp_gets(piece, sizeof piece);
        if (at_start && whole && nntp_at_end(piece)) return false;
        line += at_start && *piece == '.' ? piece + 1 : piece;
        // a piece of a long line is continued by the next piece, not ended
        if (whole) return true;
        at_start = false;
    }
}

char nntp_handle_auth_err(bool fatal) {
    if (fatal) {
        fprintf(stderr, "\n%s\n", server_state().ser_line);
        server_end();
    }
    return '4';
}

// Reconnects, selects the current group again and sends the interrupted
// command once more; its status goes to the caller as if nothing had
// happened.  A failed reconnection ends the program with `failure`.
static char replay_command(bool fatal, const char* failure) {
    if (server_state().handling_timeout) return '5';
    server_state().handling_timeout = true;
    char command[512];
    safecpy(command, server_state().last_command, sizeof command);
    close_streams();
    if (!nntp_connect(0) ||
        (reader_state().in_ng && !nntp_group(reader_state().ngname.c_str(), -1))) {
        fputs(failure, stderr);
        close_streams();
        server_end();
    }
    nntp_command(command);
    char r = nntp_check(fatal);
    server_state().handling_timeout = false;
    return r;
}

char nntp_handle_timeout(bool fatal) {
    return replay_command(fatal, "\n503 Server timed out.\n");
}

void nntp_close(bool send_quit) {
    if (send_quit && server_state().ser_wr_fp) {
        nntp_command("QUIT");
        // the answer to QUIT does not matter, nor does a server gone already
        if (server_state().ser_rd_fp) {
            char line[512];
            if (!fgets(line, sizeof line, server_state().ser_rd_fp)) line[0] = '\0';
        }
    }
    close_streams();
}

void nntp_cleanup() {
    if (server_state().artfp) {
        fclose(server_state().artfp);
        server_state().artfp = nullptr;
    }
    if (*server_state().artname)
        unlink((interp_state().spool + "/" + server_state().artname).c_str());
    ngdata_cleanup();
    nntp_close(true);
}

// ----------------------------------------------------------------- groups

bool nntp_group(const char* name, int row) {
    char cmd[512];
    snprintf(cmd, sizeof cmd, "GROUP %s", name);
    nntp_command(cmd);
    if (nntp_check(false) != '2') {
        switch (atoi(server_state().ser_line)) {
        case 411:
        case 480:
        case 482:
        case 501:
        case 502:
            return false;
        default:
            fprintf(stderr, "\nServer's response to GROUP %s:\n%s\n", name,
                    server_state().ser_line);
            server_end();
        }
    }
    if (row >= 0) {
        long count = 0, first = 0, last = 0;
        sscanf(server_state().ser_line, "%*d%ld%ld%ld", &count, &first, &last);
        if (count) {
            newsrc_state().abs1st[row] = static_cast<art_num>(first);
            if (last > newsrc_state().ngmax[row])
                newsrc_state().ngmax[row] = static_cast<art_num>(last);
        } else
            newsrc_state().abs1st[row] = newsrc_state().ngmax[row] + 1;
    }
    return true;
}

long nntp_stat_id(const char* msgid) {
    char cmd[512];
    snprintf(cmd, sizeof cmd, "STAT %s", msgid);
    nntp_command(cmd);
    if (nntp_check(true) != '2') return 0;
    long n = 0;
    sscanf(server_state().ser_line, "%*d%ld", &n);
    if (n || reader_state().ngname.empty()) return n;
    // a server that follows RFC 3977 says 0 here: the number in the current
    // group comes from the article's Xref line
    snprintf(cmd, sizeof cmd, "XHDR xref %s", msgid);
    nntp_command(cmd);
    if (nntp_check(false) != '2') return 0;
    std::string want = " " + reader_state().ngname + ":";
    std::string line;
    while (nntp_data_line(line)) {
        size_t at = line.find(want);
        if (at != std::string::npos && !n) n = atol(line.c_str() + at + want.size());
    }
    return n;
}

// ------------------------------------------------------------ the article

const char* nntp_artname() {
    if (!*server_state().artname)
        snprintf(server_state().artname, sizeof server_state().artname, "nruv.%ld",
                 static_cast<long>(getpid()));
    return server_state().artname;
}

// The article file lives in the reader's private directory; it is made once
// (never following a link) and emptied for each article.
static FILE* open_artfile() {
    server_state().written_to_end = false;
    if (server_state().artfp) {
        fflush(server_state().artfp);
        if (ftruncate(fileno(server_state().artfp), 0) == 0 &&
            fseek(server_state().artfp, 0, SEEK_SET) == 0)
            return server_state().artfp;
        fclose(server_state().artfp);
        server_state().artfp = nullptr;
    }
    std::string path = interp_state().spool + "/" + nntp_artname();
    unlink(path.c_str());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) server_state().artfp = fdopen(fd, "w+");
    if (!server_state().artfp) {
        if (fd >= 0) close(fd);
        fprintf(stderr, "\nUnable to write temporary file: '%s'.\n", path.c_str());
        finalize(1);
    }
    return server_state().artfp;
}

bool nntp_header(long n) {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "HEAD %ld", n);
    nntp_command(cmd);
    return nntp_check(true) == '2';
}

// The BODY sent behind a HEAD that failed: its reply (and any text it
// brings) is read away, and the HEAD's status line stays the one to report.
static void drop_outstanding_body(const char* body_cmd) {
    if (!server_state().body_outstanding) return;
    server_state().body_outstanding = false;
    char head_line[sizeof server_state().ser_line];
    safecpy(head_line, server_state().ser_line, sizeof head_line);
    safecpy(server_state().last_command, body_cmd, sizeof server_state().last_command);
    if (nntp_check(false) == '2') {
        std::string line;
        while (nntp_data_line(line)) {
        }
    }
    safecpy(server_state().ser_line, head_line, sizeof server_state().ser_line);
}

// The header lines of article n into headbuf, from the server unless the
// header reader has just read them.  When the server is asked, the BODY
// goes out with the HEAD, so an article costs one round trip, not two.
static bool fetch_header(long n, const char* body_cmd) {
    if (header_state().parsed_art == n && !header_state().raw_header.empty()) {
        server_state().headbuf = header_state().raw_header;
        return true;
    }
    char cmd[64];
    snprintf(cmd, sizeof cmd, "HEAD %ld", n);
    safecpy(server_state().last_command, cmd, sizeof server_state().last_command);
    send_lines(std::string(cmd) + "\r\n" + body_cmd + "\r\n");
    server_state().body_outstanding = server_state().ser_wr_fp != nullptr;
    if (nntp_check(true) != '2') {
        drop_outstanding_body(body_cmd);
        return false;
    }
    server_state().headbuf.clear();
    std::string line;
    while (nntp_data_line(line))
        server_state().headbuf += line + '\n';
    server_state().headbuf += '\n';
    return true;
}

static bool start_body(long n) {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "BODY %ld", n);
    if (!fetch_header(n, cmd)) return false;
    open_artfile();
    // a reconnection while the header was read has dropped the BODY sent
    // with it; then it goes out now
    if (server_state().body_outstanding) {
        server_state().body_outstanding = false;
        safecpy(server_state().last_command, cmd, sizeof server_state().last_command);
    } else {
        nntp_command(cmd);
    }
    if (nntp_check(true) != '2') {
        fclose(server_state().artfp);
        server_state().artfp = nullptr;
        errno = ENOENT;
        return false;
    }
    fwrite(server_state().headbuf.data(), 1, server_state().headbuf.size(), server_state().artfp);
    fflush(server_state().artfp);
    server_state().body_end = server_state().htype_body_start = server_state().fetched_body_start =
        ftell(server_state().artfp);
    return true;
}

FILE* nntp_body(long n) {
    if (!start_body(n)) return nullptr;
    server_state().body_pos = 0;
    rewind(server_state().artfp);
    return server_state().artfp;
}

FILE* nntp_article(long n) {
    if (!start_body(n)) return nullptr;
    std::string line;
    while (nntp_data_line(line)) {
        line += '\n';
        fwrite(line.data(), 1, line.size(), server_state().artfp);
    }
    fflush(server_state().artfp);
    server_state().body_end = ftell(server_state().artfp);
    server_state().body_pos = -1;
    rewind(server_state().artfp);
    return server_state().artfp;
}

int nntp_copybody(char* buffer, int size, long offset) {
    if (server_state().body_end >= offset) return 1;
    if (!server_state().written_to_end)
        fseek(server_state().artfp, server_state().body_end, SEEK_SET);
    server_state().written_to_end = false;
    server_state().copied_at = -1;
    for (;;) {
        int whole = nntp_gets(buffer, size - 1);
        char* s = buffer;
        if (server_state().body_at_line_start) {
            if (whole && nntp_at_end(buffer)) {
                fflush(server_state().artfp);
                fseek(server_state().artfp, server_state().body_pos, SEEK_SET);
                server_state().body_pos = -1;
                return 0;
            }
            if (*s == '.') s++;
        }
        size_t n = strlen(s);
        if (whole) s[n++] = '\n';
        server_state().copied_text = s;
        server_state().copied_at = server_state().body_end;
        // counted rather than asked: ftell costs a system call per line
        server_state().body_end += static_cast<long>(fwrite(s, 1, n, server_state().artfp));
        server_state().body_at_line_start = whole;
        if (server_state().body_end >= offset && whole) break;
    }
    fflush(server_state().artfp);
    return 1;
}

static bool key_waiting() {
    int n = 0;
    return ioctl(0, FIONREAD, &n) == 0 && n > 0;
}

int nntp_finishbody(int mode_) {
    server_state().written_to_end = false;
    if (server_state().body_pos < 0) return 0;
    char b[1024];
    if (mode_ == 1) {
        fputs(switches().verbose ? "Receiving the rest of the article..." : "Receiving...", stdout);
        fflush(stdout);
    }
    fseek(server_state().artfp, server_state().body_end, SEEK_SET);
    if (mode_ == 1 || mode_ == 2) {
        nntp_copybody(b, sizeof b, 2147483647L);
    } else {
        while (server_state().body_pos >= 0 && !macro_pending() && !key_waiting())
            if (!nntp_copybody(b, sizeof b, server_state().body_end + 1)) break;
        if (server_state().body_pos >= 0)
            fseek(server_state().artfp, server_state().body_pos, SEEK_SET);
    }
    if (mode_ == 1) {
        tputs_str(term_state().CR);
        tputs_str(term_state().CE);
        tputs_str(term_state().CR);
    }
    return 1;
}

int nntp_seekart(long offset) {
    server_state().written_to_end = false;
    if (server_state().body_pos >= 0) {
        if (offset > server_state().body_end) {
            char b[1024];
            fseek(server_state().artfp, server_state().body_end, SEEK_SET);
            nntp_copybody(b, sizeof b, offset);
            if (server_state().body_pos >= 0) server_state().body_pos = offset;
        } else
            server_state().body_pos = offset;
    }
    return fseek(server_state().artfp, offset, SEEK_SET);
}

long nntp_tellart() {
    return server_state().body_pos >= 0 ? server_state().body_pos : ftell(server_state().artfp);
}

char* nntp_readart(char* buffer, int size) {
    if (server_state().body_pos < 0) return fgets(buffer, size, server_state().artfp);
    if (server_state().body_pos == server_state().body_end) {
        if (!nntp_copybody(buffer, size, server_state().body_pos + 1)) return nullptr;
        // the copied text is also the caller's line; when it came in one
        // piece it is still in the buffer, and reading it back from the file
        // would cost a seek and a read of the whole block for every line
        long len = server_state().body_end - server_state().body_pos;
        if (server_state().copied_at == server_state().body_pos && len < size) {
            memmove(buffer, server_state().copied_text, static_cast<size_t>(len));
            buffer[len] = '\0';
            server_state().body_pos = server_state().body_end;
            server_state().written_to_end = true;
            return buffer;
        }
        fseek(server_state().artfp, server_state().body_pos, SEEK_SET);
        if (!fgets(buffer, size, server_state().artfp)) return nullptr;
        server_state().body_pos = ftell(server_state().artfp);
        if (server_state().body_pos >= server_state().body_end)
            fseek(server_state().artfp, server_state().body_end, SEEK_SET);
        return buffer;
    }
    fseek(server_state().artfp, server_state().body_pos, SEEK_SET);
    if (!fgets(buffer, size, server_state().artfp)) return nullptr;
    server_state().body_pos = ftell(server_state().artfp);
    if (server_state().body_pos >= server_state().body_end)
        fseek(server_state().artfp, server_state().body_end, SEEK_SET);
    return buffer;
}

long nntp_artsize() {
    return server_state().body_pos < 0 ? server_state().body_end : -1;
}

// ------------------------------------------------------- time and listings

static bool leap_feb(int year) {
    return year % 4 == 0;
}

time_t parse_date_reply(const char* line) {
    if (*line != '1') return -1;
    const char* p = strrchr(line, ' ');
    p = p ? p + 1 : line;
    if (strlen(p) < 14) return -1;
    for (int i = 0; i < 14; i++)
        if (!isdigit(static_cast<unsigned char>(p[i]))) return -1;
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = 0; i < len; i++)
            v = v * 10 + (p[at + i] - '0');
        return v;
    };
    int y = num(0, 4), mo = num(4, 2), d = num(6, 2), h = num(8, 2), mi = num(10, 2),
        s = num(12, 2);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12) return -1;
    int mdays = days[mo - 1] + (mo == 2 && leap_feb(y) ? 1 : 0);
    if (d < 1 || d > mdays || h > 23 || mi > 59 || s > 59) return -1;
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return timegm(&tm);
}

time_t nntp_time() {
    nntp_command(server_state().CompliantServer ? "XDATE" : "DATE");
    nntp_check(false);
    time_t t = parse_date_reply(server_state().ser_line);
    return t < 0 ? time(nullptr) : t;
}

bool nntp_newgroups(time_t t) {
    struct tm tm;
    gmtime_r(&t, &tm);
    char cmd[64];
    snprintf(cmd, sizeof cmd, "NEWGROUPS %02d%02d%02d %02d%02d%02d GMT", tm.tm_year % 100,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    nntp_command(cmd);
    return nntp_check(true) == '2';
}

bool nntp_listgroup() {
    if (!server_state().listgroup_works) return false;
    nntp_command(server_state().CompliantServer ? "XLISTGROUP" : "LISTGROUP");
    if (nntp_check(false) == '2') return true;
    server_state().listgroup_works = false;
    return false;
}

int nntp_list(const char* type, const char* arg, int len) {
    std::string cmd =
        std::string("list ") + type + " " + std::string(arg, static_cast<size_t>(len));
    nntp_command(cmd.c_str());
    if (nntp_check(false) != '2') return *server_state().ser_line == '5' ? -1 : 0;
    nntp_gets(server_state().ser_line, sizeof server_state().ser_line);
    if (nntp_at_end(server_state().ser_line)) return 0;
    return 1;
}

long nntp_readcheck() {
    if (nntp_check(false) != '2') {
        server_state().rawbytes = -1;
        return -1;
    }
    long n = -1;
    if (sscanf(server_state().ser_line, "%*d%ld", &n) != 1) n = -1;
    server_state().rawbytes = n;
    return n;
}

int nntp_read(char* buffer, long len) {
    if (server_state().rawbytes < 0) return 0;
    long want = len < server_state().rawbytes ? len : server_state().rawbytes;
    size_t got =
        want > 0 ? fread(buffer, 1, static_cast<size_t>(want), server_state().ser_rd_fp) : 0;
    if (want > 0 && got == 0) lost_connection();
    server_state().rawbytes -= static_cast<long>(got);
    if (server_state().rawbytes == 0) {
        char tail[5];
        if (fread(tail, 1, sizeof tail, server_state().ser_rd_fp) != sizeof tail) {
        }
        server_state().rawbytes = -1;
    }
    return static_cast<int>(got);
}

} // namespace vonk
