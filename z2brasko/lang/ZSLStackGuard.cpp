// Measures the thread's stack once and keeps a reserve below the limit:
// enough for the log entry that reports a refused level and for the
// unguarded work between two guarded levels.
#include "ZSLStackGuard.h"

#include <exception>
#include <pthread.h>
#include <unordered_set>
#include <vector>

#include "ZSLLog.h"

namespace zslstack {
thread_local uintptr_t limit __attribute__((tls_model("initial-exec"))) = 0;
namespace {
thread_local uintptr_t low = 0;
thread_local uintptr_t reserve = 0;

// The names of the running calls, outermost first; while the unwinding of
// a refused recursion is quiet, the number of calls it lasts beyond, and
// the entries not written meanwhile.
thread_local std::vector<int> calls;
thread_local long quietAbove = -1;
thread_local long unwritten = 0;

void beQuietWhileUnwinding() {
    if (quietAbove >= 0 || calls.empty()) return;
    int innermost = calls.back();
    size_t first = 0;
    while (calls[first] != innermost)
        ++first;
    // A mutual recursion (g calls h calls g ...) repeats every name of its
    // ring, and which of them the stack refuses is chance: the quiet lasts
    // until the outermost call of any name of the ring has returned.
    std::unordered_set<int> ring(calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end());
    size_t outermost = 0;
    while (outermost < first && ring.count(calls[outermost]) == 0)
        ++outermost;
    quietAbove = static_cast<long>(outermost);
}
} // namespace

uintptr_t measure() {
    pthread_attr_t attr;
    void* address = nullptr;
    size_t size = 0;
    bool known = pthread_getattr_np(pthread_self(), &attr) == 0;
    if (known) {
        known = pthread_attr_getstack(&attr, &address, &size) == 0 && size > 0;
        pthread_attr_destroy(&attr);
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
    return limit;
}
} // namespace zslstack

bool zslStackHasRoomOutsideEvaluation() {
    if (zslstack::limit == 0) zslstack::measure();
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > zslstack::low + zslstack::reserve / 2;
}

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

ZSLRecursionFrame::ZSLRecursionFrame(int name) {
    zslstack::calls.push_back(name);
}

ZSLRecursionFrame::~ZSLRecursionFrame() {
    zslstack::calls.pop_back();
    if (zslstack::quietAbove < 0 ||
        static_cast<long>(zslstack::calls.size()) > zslstack::quietAbove)
        return;
    long count = zslstack::unwritten;
    zslstack::quietAbove = -1;
    zslstack::unwritten = 0;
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
