// The one guard against recursion that would overflow the stack: definition
// calls, evaluation of nested terms, blocks and lists (so eval, the
// iterating builtins and module calls too), and the recursive parts of
// declarations measure how much of the thread's real stack is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZSLValue.h"

namespace zslstack {
// Below this address the thread has too little stack left for one more
// level of evaluation; 0 until measured, 1 when the stack is unknown.
extern thread_local uintptr_t limit __attribute__((tls_model("initial-exec")));
// The same for recursion outside evaluation: half of the reserve lies
// below it.
extern thread_local uintptr_t outsideLimit __attribute__((tls_model("initial-exec")));
uintptr_t measure();
// The main thread's stack (its lowest address and size) as
// pthread_getattr_np gives it, worked out without reading /proc; false on
// any other thread or where the stack has no limit.
bool mainThreadStack(void*& address, size_t& size);
// The names of the running calls (see ZSLRecursionFrame), outermost first:
// a plain array, so that a call enters and leaves in a few instructions.
extern constinit thread_local int* callNames __attribute__((tls_model("initial-exec")));
extern constinit thread_local size_t callCount __attribute__((tls_model("initial-exec")));
extern constinit thread_local size_t callCapacity __attribute__((tls_model("initial-exec")));
// While the unwinding of a refused recursion is quiet, the number of calls
// it lasts beyond (-1: not quiet).
extern constinit thread_local long quietAbove __attribute__((tls_model("initial-exec")));
void growCalls();
// Ends the quiet: the count of the entries not written.
void endQuiet();
} // namespace zslstack

// Whether the current thread may go one level deeper.
inline bool zslStackHasRoom() {
    uintptr_t limit = zslstack::limit;
    if (__builtin_expect(limit == 0, 0)) limit = zslstack::measure();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > limit;
}

// The same for recursion outside evaluation (declarations), which keeps
// half of the reserve: a declaration tested while evaluation is near the
// limit must not fail for want of stack.
inline bool zslStackHasRoomOutsideEvaluation() {
    if (__builtin_expect(zslstack::limit == 0, 0)) zslstack::measure();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > zslstack::outsideLimit;
}

// Logs that `what` was not evaluated or written for want of stack (message
// 38).  Three quarters of the reserve are lent meanwhile: the logger
// evaluates its entry under the same guard.
void zslStackUsedUp(const std::string& what);
void zslStackUsedUp(const ZSLValue& what);

// One level of a call that may recurse (a user definition, a module call),
// named by an interned name, for as long as it runs.  When the stack is
// used up, the unwinding of the recursion stays quiet: the language's log
// entries are counted, not written, until the outermost running call of the
// same name as the innermost one has returned; then one line gives the
// count (message 41).
class ZSLRecursionFrame {
  public:
    explicit ZSLRecursionFrame(int name) {
        if (__builtin_expect(zslstack::callCount == zslstack::callCapacity, 0))
            zslstack::growCalls();
        zslstack::callNames[zslstack::callCount++] = name;
    }
    ~ZSLRecursionFrame() {
        size_t size = --zslstack::callCount;
        long quiet = zslstack::quietAbove;
        if (__builtin_expect(quiet >= 0, 0) && static_cast<long>(size) <= quiet)
            zslstack::endQuiet();
    }
    ZSLRecursionFrame(const ZSLRecursionFrame&) = delete;
    ZSLRecursionFrame& operator=(const ZSLRecursionFrame&) = delete;
};
