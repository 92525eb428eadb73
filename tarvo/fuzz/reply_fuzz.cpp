// libFuzzer target: the input as what an FTP server sends on the control
// connection: replies are read one after another (telnet commands, lines
// without a code, overlong lines) and each one classifies the server by its
// greeting and by its SYST answer.
#include "control_conn.h"
#include "diag_log.h"
#include "pane.h"
#include "prefs.h"
#include "scratch_dir.h"
#include "server_types.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir home("tarvo-fuzz");
    static bool ready = [] {
        std::signal(SIGPIPE, SIG_IGN);
        setenv("HOME", home.path().c_str(), 1);
        initialize_prefs();
        read_prefs_from_file();
        return true;
    }();
    (void)ready;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
    // The whole input waits in the socket; the server side then hangs up.
    int bufsize = static_cast<int>(size) + 4096;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &bufsize, sizeof bufsize);
    setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &bufsize, sizeof bufsize);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(sv[1], data + sent, size - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(sv[1], SHUT_WR);
    init_pane_records();
    pane(1).control = sv[0];
    clear_log_text();
    for (int i = 0; i < 64; ++i) {
        char reply[REPLY_SIZE];
        int code = 0;
        int r = get_ftp_reply(1, reply, sizeof reply, &code, 1, false);
        if (r < 0) break;
        if (std::strlen(reply) >= sizeof reply) __builtin_trap();
        classify_by_greeting(1, reply);
        classify_by_syst(1, reply);
        if (pane(1).system < SYS_UNIX || pane(1).system > SYS_NT) __builtin_trap();
    }
    close_control(1);
    close(sv[1]);
    return 0;
}
