// Measures the thread's stack once and keeps a reserve below the limit:
// enough for the log entry that reports a refused level and for the
// unguarded work between two guarded levels.
#include "ZSLStackGuard.h"

#include <cstring>
#include <exception>
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "ZSLLog.h"

// Where the main thread's frames begin, which glibc keeps.
extern "C" void* __libc_stack_end; // NOLINT(bugprone-reserved-identifier): glibc's own

namespace zslstack {
thread_local uintptr_t limit __attribute__((tls_model("initial-exec"))) = 0;
thread_local uintptr_t outsideLimit __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local int* callNames __attribute__((tls_model("initial-exec"))) = nullptr;
constinit thread_local size_t callCount __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local size_t callCapacity __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local long quietAbove __attribute__((tls_model("initial-exec"))) = -1;
namespace {
thread_local uintptr_t low = 0;
thread_local uintptr_t reserve = 0;

// What `calls` points to, released with the thread; the entries not written
// while the unwinding of a refused recursion is quiet.
thread_local std::vector<int> callStore;
thread_local long unwritten = 0;

void beQuietWhileUnwinding() {
    if (quietAbove >= 0 || callCount == 0) return;
    const int* names = callNames;
    size_t size = callCount;
    int innermost = names[size - 1];
    size_t first = 0;
    while (names[first] != innermost)
        ++first;
    // A mutual recursion (g calls h calls g ...) repeats every name of its
    // ring, and which of them the stack refuses is chance: the quiet lasts
    // until the outermost call of any name of the ring has returned.
    std::unordered_set<int> ring(names + first, names + size);
    size_t outermost = 0;
    while (outermost < first && ring.count(names[outermost]) == 0)
        ++outermost;
    quietAbove = static_cast<long>(outermost);
}
} // namespace

// The main thread's stack as the kernel lays it out: it ends at the page
// above the program's file name, the first string exec puts on it, and
// grows down as far as the stack limit allows.  pthread_getattr_np finds the
// same by reading /proc/self/maps, which costs every script's start a good
// tenth of a millisecond.  False where the limit is unlimited or the frame
// is not inside: the caller then asks pthread_getattr_np.
bool mainThreadStack(void*& address, size_t& size) {
    if (gettid() != getpid()) return false;
    rlimit rl{};
    if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return false;
    const char* file = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    long page = sysconf(_SC_PAGESIZE);
    if (!file || page <= 0) return false;
    uintptr_t p = static_cast<uintptr_t>(page);
    uintptr_t top = (reinterpret_cast<uintptr_t>(file) + strlen(file) + 1 + p - 1) & ~(p - 1);
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (rl.rlim_cur >= top || here >= top || here < top - rl.rlim_cur) return false;
    // Its size counted, as pthread_getattr_np counts it, up to the page
    // above where the program's frames begin.
    uintptr_t bottom = top - rl.rlim_cur;
    uintptr_t end = (reinterpret_cast<uintptr_t>(__libc_stack_end) & ~(p - 1)) + p;
    if (end > top || end <= here) return false;
    address = reinterpret_cast<void*>(bottom);
    size = end - bottom;
    return true;
}

uintptr_t measure() {
    void* address = nullptr;
    size_t size = 0;
    bool known = mainThreadStack(address, size);
    if (!known) {
        pthread_attr_t attr;
        known = pthread_getattr_np(pthread_self(), &attr) == 0;
        if (known) {
            known = pthread_attr_getstack(&attr, &address, &size) == 0 && size > 0;
            pthread_attr_destroy(&attr);
        }
    }
    if (!known) {
        limit = 1;
        return limit;
    }
    // A quarter of the stack, at least 256 KB and at most 16 MB: frames of a
    // sanitized build are several times larger than a plain build's.
    uintptr_t r = size / 4;
    if (r < (256u << 10)) r = 256u << 10;
    if (r > (16u << 20)) r = 16u << 20;
    if (r > size / 2) r = size / 2;
    low = reinterpret_cast<uintptr_t>(address);
    reserve = r;
    limit = low + reserve;
    outsideLimit = low + reserve / 2;
    return limit;
}
} // namespace zslstack

void zslStackUsedUp(const std::string& what) {
    // A refusal inside the evaluation of a log entry is the logger's, not
    // a recursion of the script's.
    bool recursion = !logMessageRunning();
    // A line of the log shows the beginning of a long text.
    constexpr size_t shown = 200;
    std::string text = what.size() <= shown ? what : what.substr(0, shown) + "...";
    uintptr_t saved = zslstack::limit;
    if (zslstack::reserve > 0) zslstack::limit = zslstack::low + zslstack::reserve / 4;
    ZSL_LOG(3, 38, "Recursion too deep, the stack is used up: %s gives void", text.c_str());
    zslstack::limit = saved;
    if (recursion) zslstack::beQuietWhileUnwinding();
}

bool zslLogIsQuiet() {
    if (zslstack::quietAbove < 0) return false;
    ++zslstack::unwritten;
    return true;
}

void zslstack::growCalls() {
    callStore.resize(callStore.empty() ? 64 : callStore.size() * 2);
    callNames = callStore.data();
    callCapacity = callStore.size();
}

void zslstack::endQuiet() {
    long count = unwritten;
    quietAbove = -1;
    unwritten = 0;
    // While an exception unwinds, a log entry could throw again.
    if (count > 0 && std::uncaught_exceptions() == 0)
        ZSL_LOG(3, 41, "Unwinding the recursion: %ld further messages were not logged", count);
}

void zslStackUsedUp(const ZSLValue& what) {
    // Only as much of a large value is written as the log line shows.
    ZSLValueType k = what->kind();
    std::string text;
    if (k == ZT_LIST || k == ZT_TERM || k == ZT_MAP)
        zslWriteNested(what.rep(), text, 256);
    else
        what->writeText(text);
    zslStackUsedUp(text);
}
