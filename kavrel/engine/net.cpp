// The network transport: the writer listens and serves one reader over
// TCP, the stream header first, then a frame number before every frame.
#include "net.h"

#include "engine_internal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries frames over one TCP connection, with a writing end that listens and a reading end that
// connects. Opening settles the address, makes the connection and passes the packed stream header,
// which the reader checks before it accepts the stream. After that each frame is preceded by its
// number, and the reader can put the last number back once. The listening socket and the put-back
// number are kept here for the whole process, not in the stream_end, so one writer and one reader
// can be open at a time.
int listener = -1;
int last_read = 0;
bool pushed = false;

const char* pfx() {
    return libgrab_pfx();
}
// Reads errno, so it must come straight after the call that failed.
void fail(const char* call) {
    libgrab_error("%s error: %s (%s)", pfx(), std::strerror(errno), call);
}

// Text without digits gives 0. That makes "host:" an invalid port for either end's own address,
// but leaves the writer's peer port open.
void parse_port(const std::string& text, long& port) {
    port = std::strtol(text.c_str(), nullptr, 10);
}

// An empty or "." address is the loopback address: serving every interface
// in clear text must be asked for by naming 0.0.0.0.
bool parse_address(const std::string& text, in_addr& a, bool any_is_loopback) {
    // "./" is matched here for the reader only; the writer has already split its name at the slash
    // and passes ".".
    if (text.empty() || text == "." || (!any_is_loopback && text == "./")) {
        a.s_addr = htonl(INADDR_LOOPBACK);
        return true;
    }
    // Takes dotted numbers only; a host name is refused.
    if (inet_pton(AF_INET, text.c_str(), &a) == 1) return true;
    libgrab_error("%s error: invalid internet address: %s", pfx(), text.c_str());
    return false;
}

void set_buffer(int fd, int option, long long bytes) {
    // Limited to 2 to the power 30 before the conversion to int. A frame of 768 by 576 asks for 3
    // * 768 * 576 = 1327104 bytes.
    int v = bytes > (1 << 30) ? (1 << 30) : int(bytes);
    if (setsockopt(fd, SOL_SOCKET, option, &v, sizeof v) != 0) fail("setsockopt");
}

void on_sigpipe(int sig) {
    libgrab_error("%s error: Network error (%i)", pfx(), sig);
}

bool reader_format(const char* name) {
    static const char* const names[] = {"raw24", "raw16", "raw8", "rawyuv", "pmm", "pgm", "ppm"};
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

} // namespace

// The name has the form address:port/peer:port, and each part may be left out. ":5000/" listens on
// the loopback address at port 5000 and takes any peer; without a port 31337 is used.
void net_open_write(stream_end& e) {
    e.numbered = false;
    std::string local = e.name, peer;
    bool has_peer = false;
    if (std::size_t slash = local.find('/'); slash != std::string::npos) {
        peer = local.substr(slash + 1);
        local.resize(slash);
        has_peer = true;
    }
    std::string address = local, port_text;
    long port = 31337;
    if (std::size_t colon = local.find(':'); colon != std::string::npos) {
        address = local.substr(0, colon);
        port_text = local.substr(colon + 1);
        parse_port(port_text, port);
    }
    if (port < 1 || port > 65535)
        return libgrab_error("%s error: invalid port address: %i", pfx(), int(port));
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return fail("socket");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (!parse_address(address, sa.sin_addr, true)) return;
    int one = 1;
    // Must be set before bind: it allows the port to be taken again while connections of an
    // earlier run are still winding down.
    if (setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail("setsockopt");
    if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return fail("bind");
    if (listen(listener, 10) != 0) return fail("listen");
    in_addr peer_addr{};
    bool peer_set = false;
    // 0 accepts any source port; likewise an empty or "." peer address leaves peer_set false and
    // accepts any host.
    long peer_port = 0;
    if (has_peer) {
        std::string pa = peer;
        if (std::size_t colon = peer.find(':'); colon != std::string::npos) {
            pa = peer.substr(0, colon);
            parse_port(peer.substr(colon + 1), peer_port);
        }
        if (peer_port > 65535 || peer_port < 0)
            return libgrab_error("%s error: invalid port address: %i", pfx(), int(peer_port));
        if (!pa.empty() && pa != ".") {
            if (inet_pton(AF_INET, pa.c_str(), &peer_addr) != 1)
                return libgrab_error("%s error: invalid internet address: %s", pfx(), pa.c_str());
            peer_set = true;
        }
    }
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // A signal can interrupt the wait without anything being wrong with the socket.
            if (errno == EINTR) continue;
            return fail("accept");
        }
        // Both sides are in network byte order, hence htons on the wanted port. A caller that does
        // not match is closed and the wait goes on.
        if ((peer_set && from.sin_addr.s_addr != peer_addr.s_addr) ||
            (peer_port != 0 && from.sin_port != htons(uint16_t(peer_port)))) {
            if (close(fd) != 0)
                libgrab_error("%s error: %s (close %s)", pfx(), std::strerror(errno),
                              "unauthorized connection");
            continue;
        }
        e.fd = fd;
        break;
    }
    struct sigaction act {};
    act.sa_handler = on_sigpipe;
    sigemptyset(&act.sa_mask);
    if (sigaction(SIGPIPE, &act, nullptr) != 0) return fail("signal");
    set_buffer(e.fd, SO_SNDBUF, 3LL * e.header.width * e.header.height);
    unsigned char h[STREAM_HEADER_BYTES];
    stream_header_pack(e.header, h);
    // With this flag a vanished reader shows up as an error result here instead of raising
    // SIGPIPE.
    ssize_t sent = send(e.fd, h, sizeof h, MSG_NOSIGNAL);
    if (sent < 0) return fail("send");
    if (sent != ssize_t(sizeof h)) libgrab_error("%s error: Network error", pfx());
}

void net_open_read(stream_end& e) {
    e.numbered = false;
    // A number put back on an earlier connection must not be handed out as the first of this one.
    pushed = false;
    std::string address = e.name;
    long port = 31337;
    bool had_port = false;
    if (std::size_t colon = e.name.find(':'); colon != std::string::npos) {
        address = e.name.substr(0, colon);
        parse_port(e.name.substr(colon + 1), port);
        had_port = true;
    }
    if (port <= 0 || port > 65535)
        return libgrab_error("%s error: invalid port address: %i", pfx(), int(port));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("socket");
    e.fd = fd;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (!parse_address(address, sa.sin_addr, false)) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return fail("connect");
    // Only a name without a colon gets the default port added, and only once the connection
    // stands.
    if (!had_port) e.name += ":31337";
    unsigned char h[STREAM_HEADER_BYTES];
    // The header may arrive in pieces; the flag waits for all of it, so a shorter count means the
    // transfer broke off.
    ssize_t got = recv(fd, h, sizeof h, MSG_WAITALL);
    if (got < 0) return fail("recv");
    if (got == 0) return libgrab_error("%s error: Connection refused (recv)", pfx());
    if (got != ssize_t(sizeof h)) return libgrab_error("%s error: network error", pfx());
    // The header comes from another machine: its name must end inside its
    // field and be one we read, its sizes must be ones a grab makes.
    stream_header hd = stream_header_unpack(h);
    // The name field starts at the second byte of the header. This has to be known before
    // reader_format, whose strcmp needs a terminated string.
    bool ended = std::memchr(h + 1, 0, sizeof hd.name) != nullptr;
    if (!ended || !reader_format(hd.name) || hd.width < 32 || hd.width > 768 || hd.height < 32 ||
        hd.height > 576)
        return libgrab_error("%s error: invalid stream header", pfx());
    e.header = hd;
    // Waits for the header because the frame size comes from it.
    set_buffer(fd, SO_RCVBUF, 3LL * hd.width * hd.height);
}

void net_open_numbered(stream_end& e) {
    e.numbered = false;
}

void net_next_write(stream_end&, int n) {
    stream_write_int32(n);
}

void net_next_read(stream_end&, int& n) {
    if (pushed) {
        pushed = false;
        n = last_read;
        return;
    }
    unsigned char b[4];
    stream_read(b, 4);
    // Low byte first: 44, 1, 0, 0 is 44 + 256 = 300. The unsigned casts keep the top byte's shift
    // defined, so negative numbers come through too.
    last_read =
        int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    n = last_read;
}

// One number deep: the next net_next_read returns last_read without touching the stream.
void net_unread(stream_end&) {
    pushed = true;
}

void net_close_write(stream_end& e) {
    if (listener < 0) return;
    int fd = listener;
    // Cleared before close, so a second call returns at once even if close failed. The connection
    // in e.fd is not closed here.
    listener = -1;
    if (close(fd) != 0)
        libgrab_error("%s error: %s (close %s)", pfx(), std::strerror(errno), e.name.c_str());
}
