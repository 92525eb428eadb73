// Reference counting, kind dispatch of equal and compare, and downcasts.
#include <algorithm>
#include <sys/mman.h>

#include "ZSLBlock.h"
#include "ZSLDeclaration.h"
#include "ZSLLog.h"

const char* zslValueTypeName(int type) {
    static const char* const names[] = {"ZT_VOID",        "ZT_BOOLEAN", "ZT_INTEGER", "ZT_FLOAT",
                                        "ZT_STRING",      "ZT_TIME",    "ZT_PATH",    "ZT_SYMBOL",
                                        "ZT_DECLARATION", "ZT_LOCALE",  "ZT_LIST",    "ZT_TERM",
                                        "ZT_MAP",         "ZT_BLOCK"};
    if (type < 0 || type > 13) return "ZT_UNKNOWN";
    return names[type];
}

std::string ZSLElementRep::toString() const {
    std::string s;
    writeText(s);
    return s;
}

#ifndef ZSL_PLAIN_HEAP
namespace zslpool {
constinit thread_local FreeBlock* freeLists[poolClasses]
    __attribute__((tls_model("initial-exec"))) = {};

namespace {
// Chunks are cut from regions of the thread's own, whose pages are made
// present a step ahead of use: a script that makes many values would
// otherwise take a page fault for every 4 KB of them.  Regions grow from
// 64 KB to 2 MB, so a small script maps little.  Like the chunks, they last
// as long as the process.
constexpr size_t firstRegion = size_t{64} << 10;
constexpr size_t largestRegion = size_t{2} << 20;
constexpr size_t populateStep = size_t{64} << 10;
// Every chunk is then cut at a multiple of 16 bytes (see operator new).
static_assert(poolChunk * poolGranule % 16 == 0 && firstRegion % 16 == 0);
constinit thread_local char* regionNext __attribute__((tls_model("initial-exec"))) = nullptr;
constinit thread_local char* regionPresent __attribute__((tls_model("initial-exec"))) = nullptr;
constinit thread_local char* regionEnd __attribute__((tls_model("initial-exec"))) = nullptr;
constinit thread_local size_t regionSize __attribute__((tls_model("initial-exec"))) = 0;

char* newChunk(size_t bytes) {
    if (static_cast<size_t>(regionEnd - regionNext) < bytes) {
        size_t size = regionSize == 0 ? firstRegion : std::min(regionSize * 2, largestRegion);
        void* region =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) return static_cast<char*>(::operator new(bytes));
        regionSize = size;
        regionNext = regionPresent = static_cast<char*>(region);
        regionEnd = regionNext + size;
    }
    char* chunk = regionNext;
    regionNext += bytes;
    if (regionNext > regionPresent) {
        // Where the kernel cannot do it, the pages come at first touch.
        size_t step = std::min(populateStep, static_cast<size_t>(regionEnd - regionPresent));
        madvise(regionPresent, step, MADV_POPULATE_WRITE);
        regionPresent += step;
    }
    return chunk;
}
} // namespace

void* refill(size_t c) {
    FreeBlock*& head = freeLists[c - 1];
    size_t blockSize = c * poolGranule;
    char* chunk = newChunk(blockSize * poolChunk);
    for (size_t i = 0; i < poolChunk; ++i) {
        FreeBlock* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        b->next = head;
        head = b;
    }
    FreeBlock* b = head;
    head = b->next;
    return b;
}
} // namespace zslpool
#endif

thread_local int zslReleaseDepth __attribute__((tls_model("initial-exec"))) = 0;
thread_local bool zslReleasesPending __attribute__((tls_model("initial-exec"))) = false;

namespace {
thread_local std::vector<ZSLElementRep*> pendingReleases;
} // namespace

void zslReleasesOutlive() {
    // Using the list registers its destruction, which thread-local objects
    // made later on the same thread precede.
    pendingReleases.reserve(pendingReleases.capacity());
}

// Freeing a rep frees what it holds; a value nested a million deep (built by
// a loop) must not take a million stack frames.  Beyond a modest depth, reps
// wait for the outermost release.
void ZSLElementRep::releaseLast() {
    if (__builtin_expect(zslReleaseDepth >= zslReleaseDepthLimit, 0)) {
        deferRelease();
        return;
    }
    ++zslReleaseDepth;
    delete this;
    if (--zslReleaseDepth == 0 && __builtin_expect(zslReleasesPending, 0)) releasePending();
}

__attribute__((noinline)) void ZSLElementRep::deferRelease() {
    pendingReleases.push_back(this);
    zslReleasesPending = true;
}

__attribute__((noinline)) void ZSLElementRep::releasePending() {
    zslReleasesPending = false;
    while (!pendingReleases.empty()) {
        ZSLElementRep* next = pendingReleases.back();
        pendingReleases.pop_back();
        ++zslReleaseDepth;
        delete next;
        --zslReleaseDepth;
    }
    zslReleasesPending = false;
}

void ZSLElementRep::negativeCount() {
    ZSL_LOG(5, 1, "Negative reference counter");
}

ZSLValue ZSLElementRep::asValue() {
    return ZSLValue(static_cast<ZSLValueRep*>(this));
}
ZSLStatement ZSLElementRep::asStatement() {
    return ZSLStatement(static_cast<ZSLStatementRep*>(this));
}

#define ZSL_DOWNCAST(Name, Handle, Rep)                                                            \
    Handle ZSLValueRep::Name() {                                                                   \
        return Handle(static_cast<Rep*>(this));                                                    \
    }
ZSL_DOWNCAST(asVoid, ZSLVoid, ZSLVoidRep)
ZSL_DOWNCAST(asBoolean, ZSLBoolean, ZSLBooleanRep)
ZSL_DOWNCAST(asInteger, ZSLInteger, ZSLIntegerRep)
ZSL_DOWNCAST(asFloat, ZSLFloat, ZSLFloatRep)
ZSL_DOWNCAST(asString, ZSLString, ZSLStringRep)
ZSL_DOWNCAST(asTime, ZSLTime, ZSLTimeRep)
ZSL_DOWNCAST(asPath, ZSLPath, ZSLPathRep)
ZSL_DOWNCAST(asSymbol, ZSLSymbol, ZSLSymbolRep)
ZSL_DOWNCAST(asDeclaration, ZSLDeclaration, ZSLDeclarationRep)
ZSL_DOWNCAST(asLocale, ZSLLocale, ZSLLocaleRep)
ZSL_DOWNCAST(asList, ZSLList, ZSLListRep)
ZSL_DOWNCAST(asTerm, ZSLTerm, ZSLTermRep)
ZSL_DOWNCAST(asMap, ZSLMap, ZSLMapRep)
ZSL_DOWNCAST(asBlock, ZSLBlock, ZSLBlockRep)
#undef ZSL_DOWNCAST

namespace {
template <class Rep, class Handle> const Handle& as(const ZSLValue& v) {
    // Handles of every class have the same layout, so the other value may be
    // viewed as a handle of its kind without touching its count.
    return static_cast<const Handle&>(v);
}
} // namespace

bool ZSLValueRep::equal(const ZSLValue& other) const {
    ZSLValueType kind = this->kind();
    if (kind != other->kind()) return false;
    switch (kind) {
    case ZT_VOID:
        return static_cast<const ZSLVoidRep*>(this)->equal(as<ZSLVoidRep, ZSLVoid>(other));
    case ZT_BOOLEAN:
        return static_cast<const ZSLBooleanRep*>(this)->equal(as<ZSLBooleanRep, ZSLBoolean>(other));
    case ZT_INTEGER:
        return static_cast<const ZSLIntegerRep*>(this)->equal(as<ZSLIntegerRep, ZSLInteger>(other));
    case ZT_FLOAT:
        return static_cast<const ZSLFloatRep*>(this)->equal(as<ZSLFloatRep, ZSLFloat>(other));
    case ZT_STRING:
        return static_cast<const ZSLStringRep*>(this)->equal(as<ZSLStringRep, ZSLString>(other));
    case ZT_TIME:
        return static_cast<const ZSLTimeRep*>(this)->equal(as<ZSLTimeRep, ZSLTime>(other));
    case ZT_PATH:
        return static_cast<const ZSLPathRep*>(this)->equal(as<ZSLPathRep, ZSLPath>(other));
    case ZT_SYMBOL:
        return static_cast<const ZSLSymbolRep*>(this)->equal(as<ZSLSymbolRep, ZSLSymbol>(other));
    case ZT_DECLARATION:
        return static_cast<const ZSLDeclarationRep*>(this)->equal(
            as<ZSLDeclarationRep, ZSLDeclaration>(other));
    case ZT_LOCALE:
        return static_cast<const ZSLLocaleRep*>(this)->equal(as<ZSLLocaleRep, ZSLLocale>(other));
    case ZT_LIST:
        return static_cast<const ZSLListRep*>(this)->equal(as<ZSLListRep, ZSLList>(other));
    case ZT_TERM:
        return static_cast<const ZSLTermRep*>(this)->equal(as<ZSLTermRep, ZSLTerm>(other));
    case ZT_MAP:
        return static_cast<const ZSLMapRep*>(this)->equal(as<ZSLMapRep, ZSLMap>(other));
    case ZT_BLOCK:
        return static_cast<const ZSLBlockRep*>(this)->equal(as<ZSLBlockRep, ZSLBlock>(other));
    }
    return false;
}

int ZSLValueRep::compare(const ZSLValue& other) const {
    ZSLValueType kind = this->kind();
    ZSLValueType otherKind = other->kind();
    if (kind != otherKind) return kind < otherKind ? -1 : 1;
    switch (kind) {
    case ZT_VOID:
        return 0;
    case ZT_BOOLEAN:
        return static_cast<const ZSLBooleanRep*>(this)->compare(
            as<ZSLBooleanRep, ZSLBoolean>(other));
    case ZT_INTEGER:
        return static_cast<const ZSLIntegerRep*>(this)->compare(
            as<ZSLIntegerRep, ZSLInteger>(other));
    case ZT_FLOAT:
        return static_cast<const ZSLFloatRep*>(this)->compare(as<ZSLFloatRep, ZSLFloat>(other));
    case ZT_STRING:
        return static_cast<const ZSLStringRep*>(this)->compare(as<ZSLStringRep, ZSLString>(other));
    case ZT_PATH:
        return static_cast<const ZSLPathRep*>(this)->compare(as<ZSLPathRep, ZSLPath>(other));
    case ZT_SYMBOL:
        return static_cast<const ZSLSymbolRep*>(this)->compare(as<ZSLSymbolRep, ZSLSymbol>(other));
    default:
        break;
    }
    ZSL_LOG(3, 36, "Sorry, comparison of %s with %s not yet implemented", zslLogText(this).c_str(),
            zslLogText(other).c_str());
    return 0;
}
