// tarnwick: tunes the kernel's buffer flushing, or starts the flush daemon
// and the updater that asks for flushes (or calls sync) periodically.
#include "FlushCall.h"
#include "ProcTitle.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

const char* const kVersion = "1.4";
// The index is the parameter number, which is also the option digit and the N in the function
// numbers of flushCall.
const char* const kParams[9] = {
    "Max fraction of LRU list to examine for dirty blocks",
    "Max number of dirty blocks to write each time tarnwick activated",
    "Num of clean buffers to be loaded onto free list by refill_freelist",
    "Dirty block threshold for activating tarnwick in refill_freelist",
    "Percentage of cache to scan for free clusters",
    "Time for data buffers to age before flushing",
    "Time for non-data (dir, bitmap, etc) buffers to age before flushing",
    "Time buffer cache load average constant",
    "LAV ratio (used to determine threshold for buffer fratricide)",
};

[[noreturn]] void usage(const char* prog) {
    std::fprintf(stderr, "usage: %s [-012345678] [-d] [-s sync-delay] [-f flush-delay]\n", prog);
    for (int i = 0; i < 9; ++i)
        std::fprintf(stderr, "  -%d  %s \n", i, kParams[i]);
    std::fprintf(stderr, "  -d  Display kernel parameters\n");
    std::fprintf(stderr, "  -f  Call flush this often (in seconds)\n");
    std::fprintf(stderr, "  -h  Give this help\n");
    std::fprintf(stderr, "  -s  If acting as update then call sync this often (in seconds)\n");
    std::exit(1);
}

// Parameter 5 with value 3000 becomes flushCall(13, 3000). A refusal ends the program, but
// parameters set by earlier options keep their new values.
void setParameter(int n, int value) {
    int func = 2 * n + 3;
    int rc = flushCall(func, value);
    if (rc != 0) {
        std::fprintf(stderr, "tarnwake: tarnwick(%d,%d)=%d %d\n", func, value, rc, errno);
        std::exit(1);
    }
}

void showParameters() {
    std::printf("tarnwick version %s\n", kVersion);
    for (int n = 0; n < 9; ++n) {
        // Shown as 0 when the kernel does not fill it in.
        int value = 0;
        int rc = flushCall(2 * n + 2, reinterpret_cast<long>(&value));
        std::printf("%d: %5d %s\n", n, value, kParams[n]);
        // The first failure ends the list, after its line has been shown with 0. errno is saved
        // before fflush can change it, and the flush puts the lines shown so far ahead of the
        // message.
        if (rc != 0) {
            int err = errno;
            std::fflush(stdout);
            std::fprintf(stderr, "tarnwake:(%d) tarnwick(%08x,&d)=%d %d\n", n, 2 * n + 2, rc, err);
            break;
        }
    }
    std::fflush(stdout);
}

// Closes every descriptor the daemons inherited and gives them /dev/null,
// so nothing they or a library write lands in a file opened later.
void detachDescriptors() {
    for (int fd = 0; fd < 256; ++fd)
        close(fd);
    // open takes the lowest free number, which is 0 now that the loop has closed them all; the
    // copies then fill standard output and error.
    int null = open("/dev/null", O_RDWR);
    if (null == 0) {
        dup2(0, 1);
        dup2(0, 2);
    }
}

[[noreturn]] void startDaemons(unsigned flushDelay, unsigned syncDelay) {
    detachDescriptors();
    if (chdir("/") != 0) {
        // Nothing to report to: the descriptors are gone.
    }
    // Ignored signals stay ignored across fork, so setting them here covers both daemons.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN);

    if (fork() == 0) {
        setProcTitle("tarnwick (daemon)");
        setsid();
        flushCall(0, 0); // a working kernel keeps this process for good
        _exit(1);
    }
    // The starting process leaves here, so the caller gets control back while the child goes on as
    // the updater.
    if (fork() != 0) _exit(0);
    setProcTitle("update (tarnwick)");
    setsid();
    // Runs until a flush fails, then the updater turns to sync for good. With the kernel back end
    // the first call fails, so this happens after one flushDelay.
    for (;;) {
        sleep(flushDelay);
        if (flushCall(1, 0) != 0) break;
    }
    setProcTitle("update (sync)");
    for (;;) {
        sleep(syncDelay);
        syncAll();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must come before getopt, which may reorder argv: the title area is measured by following the
    // strings in their original order.
    initProcTitle(argc, argv);
    unsigned flushDelay = 5;
    unsigned syncDelay = 30;
    bool display = false;
    int c;
    while ((c = getopt(argc, argv, "dhs:f:1:2:3:4:5:6:7:8:0:")) != -1) {
        switch (c) {
        case 'd':
            // Acts at once, in option order: -1 100 -d shows the new value, -d -1 100 the old one,
            // though it is still set afterwards. Either way no daemon starts.
            display = true;
            showParameters();
            break;
        case 'f':
            flushDelay = static_cast<unsigned>(std::atoi(optarg));
            break;
        case 's':
            syncDelay = static_cast<unsigned>(std::atoi(optarg));
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
            setParameter(c - '0', std::atoi(optarg));
            break;
        // Serves -h as well as unknown options and missing values, so asking for help also exits
        // with 1.
        default:
            usage(argv[0]);
        }
    }
    if (display) return 0;
    // Other users get one flush attempt, its result ignored, and one sync instead of the daemons.
    if (geteuid() != 0) {
        flushCall(1, 0);
        syncAll();
        std::fprintf(stderr, "%s: not run as superuser, tarnwick() and sync() called.\n", argv[0]);
        return 0;
    }
    // Buffered text must go out now: startDaemons closes the descriptors, and _exit does not
    // flush.
    std::fflush(stdout);
    startDaemons(flushDelay, syncDelay);
}
