// Data connections (see data_port.h).
#include "data_port.h"

#include "control_conn.h"
#include "diag_log.h"
#include "pane.h"
#include "prefs.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo {

// Sets up data connections for a pane and reads the file size out of a server reply.
// open_data_port() listens on the local address of the pane's control connection and announces the
// port through exchange_port(); accept_data_connection() then waits on such a listener for the
// server to connect. Both need the control connection to be open, since the addresses come from
// it. Fd holds a descriptor until it is released or, as here, replaced and closed.
void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// Only ever asks for more: 16384 becomes 32768, while 131072 is left alone. A refusal is ignored,
// as the connection also works with a smaller buffer.
void raise_socket_buffer(int fd, int option) {
    int size = 0;
    socklen_t len = sizeof size;
    if (::getsockopt(fd, SOL_SOCKET, option, &size, &len) == 0 && size >= 32768) return;
    size = 32768;
    ::setsockopt(fd, SOL_SOCKET, option, &size, sizeof size);
}

int open_data_port(int index) {
    Fd s(::socket(AF_INET, SOCK_STREAM, 0));
    if (!s) return (log_local_error(index, "Opening stream socket"), R_FAIL);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(pane(index).control, reinterpret_cast<sockaddr*>(&addr), &len) < 0)
        return (log_local_error(index, "Gettin socket name"), R_FAIL);
    // Port 0 lets the system choose a free one; the second getsockname() below finds out which.
    addr.sin_port = 0;
    if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        return (log_local_error(index, "Binding stream socket"), R_FAIL);
    // Must come before the port is announced, because the server may connect as soon as it knows
    // it.
    if (::listen(s.get(), 1) < 0) return (log_local_error(index, "Listen"), R_FAIL);
    len = sizeof addr;
    if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&addr), &len) < 0)
        return (log_local_error(index, "Getting socket name"), R_FAIL);
    auto* a = reinterpret_cast<unsigned char*>(&addr.sin_addr);
    auto* p = reinterpret_cast<unsigned char*>(&addr.sin_port);
    char text[64];
    // The bytes are in network order, high one first: port 50000 is sent as 195,80, since 195 *
    // 256 + 80 = 50000.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], p[0], p[1]);
    int r = exchange_port(index, text);
    if (r < 0) return r;
    // From here on the caller owns the listening descriptor.
    return s.release();
}

int accept_data_connection(int index, int listener, bool keep_interface) {
    Fd l(listener);
    if (diagnostics_level() == DIAG_DEBUG) append_to_log("*** Will try to accept connection\n");
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    in_addr expected{};
    bool know_peer =
        ::getpeername(pane(index).control, reinterpret_cast<sockaddr*>(&peer), &len) == 0 &&
        peer.sin_family == AF_INET;
    if (know_peer) expected = peer.sin_addr;
    // A connection from anyone but the server is closed and the wait goes
    // on; the whole wait is bounded by the reply time.
    using clock = std::chrono::steady_clock;
    // Fixed once, outside the loop, so rejected connections do not extend the wait.
    auto deadline = clock::now() + std::chrono::seconds(reply_time());
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - clock::now());
        // The cast drops fractions, so 0.4 seconds left would become 0; the minimum of 1 can
        // stretch the wait slightly.
        int w = wait_for_input(l.get(), static_cast<int>(std::max<long>(1, left.count())),
                               keep_interface);
        if (w <= 0) {
            errno = w == 0 ? ETIMEDOUT : errno;
            log_local_error(index, "accept");
            return R_FAIL;
        }
        sockaddr_in from{};
        // accept() overwrites the length, so it is set again on each round.
        len = sizeof from;
        int fd = sys_accept(l.get(), reinterpret_cast<sockaddr*>(&from), &len);
        if (fd < 0) {
            log_local_error(index, "accept");
            return R_FAIL;
        }
        // Only the address is compared, as the data connection comes from a different port than
        // the control connection.
        if (!know_peer || (from.sin_family == AF_INET && from.sin_addr.s_addr == expected.s_addr)) {
            if (diagnostics_level() == DIAG_DEBUG)
                append_to_log("*** Was able to accept connection\n");
            return fd;
        }
        ::close(fd);
        if (clock::now() >= deadline) {
            errno = ETIMEDOUT;
            log_local_error(index, "accept");
            return R_FAIL;
        }
    }
}

// Returns -1 when no size can be read. The last '(' is used, so parentheses in a file name before
// it do no harm: "a(1).txt (2048 bytes)" gives 2048.
long long parse_transfer_size(const std::string& reply) {
    size_t open = reply.rfind('(');
    if (open == std::string::npos) return -1;
    size_t i = open + 1;
    if (i >= reply.size() || !std::isdigit(static_cast<unsigned char>(reply[i]))) return -1;
    long long n = 0;
    while (i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i]))) {
        n = n * 10 + (reply[i++] - '0');
        if (n > (1LL << 50)) return -1; // no file is that large; nothing overflows
    }
    std::string rest = reply.substr(i);
    if (rest.starts_with(" bytes)") || rest.starts_with(")")) return n;
    // "(12k)" gives 12288. With the limit above, the product is at most 2^60 and fits.
    if (rest.starts_with("k)")) return n * 1024;
    return -1;
}

} // namespace tarvo
