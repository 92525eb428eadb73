// Fuzzing the thread database reader: the input is the data of an
// "XTHREAD THREAD" reply (its first byte picks the byte order); whatever it
// holds, reading ends and every walk over the threads it made ends.
#include "fuzzgroup.h"
#include "mt.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"
#include "rthread.h"
#include "ruv.h"
#include "sw.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace vonk;

static int peer = -1;

static void serve(const std::string& reply) {
    size_t at = 0;
    while (at < reply.size()) {
        ssize_t w = write(peer, reply.data() + at, reply.size() - at);
        if (w <= 0) abort();
        at += static_cast<size_t>(w);
    }
}

static std::string raw(const std::string& data) {
    return "281 " + std::to_string(data.size()) + "\r\n" + data + "\r\n.\r\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000) return 0;
    static bool once = [] {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv)) abort();
        int big = 1 << 20;
        setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        server_state().ser_rd_fp = fdopen(sv[0], "r");
        server_state().ser_wr_fp = fdopen(dup(sv[0]), "w");
        peer = sv[1];
        return true;
    }();
    (void)once;
    reader_state().use_runback = true;
    fuzz_group(30);
    bool big = size && (data[0] & 1);
    std::string init =
        big ? std::string("\0\1\2\3\0\1\2\0", 8) : std::string("\3\2\1\0\1\0\2\0", 8);
    serve(raw(init));
    if (!mt_init()) abort();
    std::string body = size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
    serve(raw(body));
    mt_data();
    // the commands the reader sent are not looked at
    char junk[4096];
    while (recv(peer, junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
    long bound = 4 * (active_state().lastart + 70000L);
    for (subject_rec* s = cache_state().first_subject; s; s = s->next) {
        long steps = 0;
        for (art_ref a = first_art(s); a; a = next_art(a))
            if (++steps > bound) abort();
    }
    close_cache();
    return 0;
}
