// The ZSL value model: reference-counted representations (reps) reached only
// through small handles, the value kinds, and the scalar, list, term and map
// kinds.  Declarations are in ZSLDeclaration.h, statements and blocks in
// ZSLBlock.h.
#pragma once

#include <charconv>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

enum ZSLValueType {
    ZT_VOID = 0,
    ZT_BOOLEAN = 1,
    ZT_INTEGER = 2,
    ZT_FLOAT = 3,
    ZT_STRING = 4,
    ZT_TIME = 5,
    ZT_PATH = 6,
    ZT_SYMBOL = 7,
    ZT_DECLARATION = 8,
    ZT_LOCALE = 9,
    ZT_LIST = 10,
    ZT_TERM = 11,
    ZT_MAP = 12,
    ZT_BLOCK = 13
};

// Name of a kind as the debug output prints it ("ZT_UNKNOWN" outside 0..13).
const char* zslValueTypeName(int type);

// A number per distinct name, the same for equal names for the life of the
// process; scopes key their variables by it.
int zslInternName(const std::string& name);

// How deep the current thread is inside freeing reps, and whether reps wait
// to be freed by the outermost release (ZSLElementRep::destroy).
extern thread_local int zslReleaseDepth __attribute__((tls_model("initial-exec")));
extern thread_local bool zslReleasesPending __attribute__((tls_model("initial-exec")));
constexpr int zslReleaseDepthLimit = 256;
// A thread-local holder of values calls this when it is made, so that the
// reps it frees at the thread's end may still wait for the outermost release.
void zslReleasesOutlive();

// Marker: a handle constructed from it holds no rep.
struct ZSLNull {};

class ZSLValue;
class ZSLStatement;
class ZSLVoid;
class ZSLBoolean;
class ZSLInteger;
class ZSLFloat;
class ZSLString;
class ZSLTime;
class ZSLPath;
class ZSLSymbol;
class ZSLDeclaration;
class ZSLLocale;
class ZSLList;
class ZSLTerm;
class ZSLMap;
class ZSLBlock;

// ---------------------------------------------------------------- reps

// Reps come from per-thread free lists by size class of 8 bytes; a block
// freed by another thread than the one that made it simply joins that
// thread's list.  Sanitized builds use the general heap, so that the
// sanitizer sees every block.
#if defined(__SANITIZE_ADDRESS__)
#define ZSL_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZSL_PLAIN_HEAP 1
#endif
#endif
#ifndef ZSL_PLAIN_HEAP
namespace zslpool {
constexpr size_t poolGranule = 8;
constexpr size_t poolClasses = 32;
constexpr size_t poolChunk = 64;
struct FreeBlock {
    FreeBlock* next;
};
extern constinit thread_local FreeBlock* freeLists[poolClasses]
    __attribute__((tls_model("initial-exec")));
// Fills the empty list of class c and takes a block from it.
void* refill(size_t c);
} // namespace zslpool
#endif

class ZSLElementRep {
  public:
    ZSLElementRep() = default;
    ZSLElementRep(const ZSLElementRep&) = delete;
    ZSLElementRep& operator=(const ZSLElementRep&) = delete;
    virtual ~ZSLElementRep() = default;
    virtual std::string toString() const;
    // Appends the text form; toString is this into a fresh string, so that
    // large nested values are written without intermediate copies.
    virtual void writeText(std::string& out) const = 0;

    ZSLElementRep* clone() {
        ++refcount;
        return this;
    }
    void destroy() {
        if (--refcount == 0)
            releaseLast();
        else if (refcount < 0)
            negativeCount();
    }
    int referenceCount() const { return refcount; }
    ZSLValue asValue();
    ZSLStatement asStatement();

    // Reps are small and made and freed at a high rate while scripts run;
    // they come from per-thread free lists instead of the general heap.
    static void* operator new(size_t size) {
#ifdef ZSL_PLAIN_HEAP
        return ::operator new(size);
#else
        size_t c = (size + zslpool::poolGranule - 1) / zslpool::poolGranule;
        if (__builtin_expect(c == 0 || c > zslpool::poolClasses, 0)) return ::operator new(size);
        zslpool::FreeBlock*& head = zslpool::freeLists[c - 1];
        if (__builtin_expect(!head, 0)) return zslpool::refill(c);
        zslpool::FreeBlock* b = head;
        head = b->next;
        return b;
#endif
    }
    static void operator delete(void* p, [[maybe_unused]] size_t size) {
#ifdef ZSL_PLAIN_HEAP
        ::operator delete(p);
#else
        size_t c = (size + zslpool::poolGranule - 1) / zslpool::poolGranule;
        if (__builtin_expect(c == 0 || c > zslpool::poolClasses, 0)) {
            ::operator delete(p);
            return;
        }
        zslpool::FreeBlock* b = static_cast<zslpool::FreeBlock*>(p);
        b->next = zslpool::freeLists[c - 1];
        zslpool::freeLists[c - 1] = b;
#endif
    }
    // Chunks start on 512 bytes and a block's size is its type's rounded up
    // to 8, so a type whose size is a multiple of 16 gets blocks aligned to
    // 16, the most any type has without asking for more; one that asks for
    // more does not compile rather than get a block it cannot use.
    static void* operator new(size_t, std::align_val_t) = delete;

  private:
    void negativeCount();
    void releaseLast();
    void deferRelease();
    static void releasePending();
    int refcount = 0;
};

class ZSLValueRep : public ZSLElementRep {
  public:
    virtual ZSLValueType valuetype() const = 0;
    // The kind never changes; every rep is made with it, so that asking it
    // (the most frequent question of the evaluator) is one load.
    ZSLValueType kind() const { return static_cast<ZSLValueType>(kind_); }

    bool isVoid() const { return kind() == ZT_VOID; }
    bool isBoolean() const { return kind() == ZT_BOOLEAN; }
    bool isInteger() const { return kind() == ZT_INTEGER; }
    bool isFloat() const { return kind() == ZT_FLOAT; }
    bool isString() const { return kind() == ZT_STRING; }
    bool isTime() const { return kind() == ZT_TIME; }
    bool isPath() const { return kind() == ZT_PATH; }
    bool isSymbol() const { return kind() == ZT_SYMBOL; }
    bool isDeclaration() const { return kind() == ZT_DECLARATION; }
    bool isLocale() const { return kind() == ZT_LOCALE; }
    bool isList() const { return kind() == ZT_LIST; }
    bool isTerm() const { return kind() == ZT_TERM; }
    bool isMap() const { return kind() == ZT_MAP; }
    bool isBlock() const { return kind() == ZT_BLOCK; }

    ZSLVoid asVoid();
    ZSLBoolean asBoolean();
    ZSLInteger asInteger();
    ZSLFloat asFloat();
    ZSLString asString();
    ZSLTime asTime();
    ZSLPath asPath();
    ZSLSymbol asSymbol();
    ZSLDeclaration asDeclaration();
    ZSLLocale asLocale();
    ZSLList asList();
    ZSLTerm asTerm();
    ZSLMap asMap();
    ZSLBlock asBlock();

    bool equal(const ZSLValue& other) const;
    int compare(const ZSLValue& other) const;

  protected:
    explicit ZSLValueRep(ZSLValueType kind) : kind_(static_cast<signed char>(kind)) {}

  private:
    friend class ZSLTermRep;
    signed char kind_;
    // Room the layout leaves after the kind.  A term keeps here the code of
    // its name (-1: not asked yet) and whether it is quoted, so that
    // evaluating it need not reach its symbol.
    mutable signed char termCode_ = -1;
    bool termQuoted_ = false;
};

// ---------------------------------------------------------------- handles

class ZSLElement {
  public:
    ZSLElement(ZSLNull) : rep_(nullptr) {}
    explicit ZSLElement(ZSLElementRep* rep) : rep_(rep ? rep->clone() : nullptr) {}
    ZSLElement(const ZSLElement& other) : rep_(other.rep_ ? other.rep_->clone() : nullptr) {}
    ZSLElement(ZSLElement&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    ZSLElement& operator=(const ZSLElement& other) {
        if (this == &other) return *this;
        ZSLElementRep* old = rep_;
        rep_ = other.rep_ ? other.rep_->clone() : nullptr;
        if (old) old->destroy();
        return *this;
    }
    ZSLElement& operator=(ZSLElement&& other) noexcept {
        if (this == &other) return *this;
        ZSLElementRep* old = rep_;
        rep_ = other.rep_;
        other.rep_ = nullptr;
        if (old) old->destroy();
        return *this;
    }
    // Handles add no fields to this one, so the destructor need not be
    // virtual: a handle of any class is released the same way.
    ~ZSLElement() {
        if (rep_) rep_->destroy();
    }
    bool isNull() const { return rep_ == nullptr; }
    ZSLElementRep* operator->() const { return rep_; }
    ZSLElementRep* rep() const { return rep_; }
    bool operator==(const ZSLElement& other) const { return rep_ == other.rep_; }

  protected:
    ZSLElementRep* rep_;
};

// Handle class pattern: constructors from ZSLNull and from a rep pointer,
// typed member access.
#define ZSL_HANDLE_ACCESS(Name, Base, RepType)                                                     \
  public:                                                                                          \
    Name(ZSLNull n) : Base(n) {}                                                                   \
    explicit Name(RepType* r) : Base(r) {}                                                         \
    RepType* operator->() const {                                                                  \
        return static_cast<RepType*>(rep_);                                                        \
    }                                                                                              \
    RepType* rep() const {                                                                         \
        return static_cast<RepType*>(rep_);                                                        \
    }

class ZSLValue : public ZSLElement {
  public:
    ZSLValue(ZSLNull n) : ZSLElement(n) {}
    explicit ZSLValue(ZSLValueRep* r) : ZSLElement(r) {}
    ZSLValueRep* operator->() const { return static_cast<ZSLValueRep*>(rep_); }
    ZSLValueRep* rep() const { return static_cast<ZSLValueRep*>(rep_); }
    std::string toString() const { return rep_ ? rep_->toString() : std::string(); }
};

// ---------------------------------------------------------------- scalars

class ZSLVoidRep : public ZSLValueRep {
  public:
    ZSLVoidRep() : ZSLValueRep(ZT_VOID) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_VOID; }
    bool equal(const ZSLVoid&) const { return true; }
    int compare(const ZSLVoid&) const { return 0; }
};

class ZSLBooleanRep : public ZSLValueRep {
  public:
    explicit ZSLBooleanRep(bool v) : ZSLValueRep(ZT_BOOLEAN), v_(v) {}
    explicit ZSLBooleanRep(const char* text);
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_BOOLEAN; }
    bool value() const { return v_; }
    bool equal(const ZSLBoolean& other) const;
    int compare(const ZSLBoolean& other) const;

  private:
    bool v_;
};

class ZSLIntegerRep final : public ZSLValueRep {
  public:
    explicit ZSLIntegerRep(int64_t v) : ZSLValueRep(ZT_INTEGER), v_(v) {}
    explicit ZSLIntegerRep(const char* text);
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_INTEGER; }
    int64_t value() const { return v_; }
    // Only for a rep that a single handle holds: values do not change.
    void replaceValue(int64_t v) { v_ = v; }
    bool equal(const ZSLInteger& other) const;
    int compare(const ZSLInteger& other) const;

  private:
    int64_t v_;
};

class ZSLFloatRep : public ZSLValueRep {
  public:
    explicit ZSLFloatRep(double v) : ZSLValueRep(ZT_FLOAT), v_(v) {}
    explicit ZSLFloatRep(const char* text);
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_FLOAT; }
    double value() const { return v_; }
    bool equal(const ZSLFloat& other) const;
    int compare(const ZSLFloat& other) const;

  private:
    double v_;
};

class ZSLStringRep : public ZSLValueRep {
  public:
    explicit ZSLStringRep(std::string v) : ZSLValueRep(ZT_STRING), v_(std::move(v)) {}
    // Two texts joined, allocated once at the full length.
    ZSLStringRep(std::string_view left, std::string_view right) : ZSLValueRep(ZT_STRING) {
        v_.reserve(left.size() + right.size());
        v_.append(left).append(right);
    }
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_STRING; }
    const std::string& value() const { return v_; }
    const char* valueCString() const { return v_.c_str(); }
    bool equal(const ZSLString& other) const;
    int compare(const ZSLString& other) const;

  private:
    std::string v_;
};

class ZSLTimeRep : public ZSLValueRep {
  public:
    ZSLTimeRep();
    explicit ZSLTimeRep(int seconds) : ZSLValueRep(ZT_TIME), v_(seconds) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_TIME; }
    int value() const { return v_; }
    bool equal(const ZSLTime& other) const;

  private:
    int v_;
};

class ZSLPathRep : public ZSLValueRep {
  public:
    ZSLPathRep() : ZSLValueRep(ZT_PATH) {}
    explicit ZSLPathRep(const char* dotted);
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_PATH; }
    bool isRoot() const { return components_.empty(); }
    int length() const { return static_cast<int>(components_.size()); }
    const std::string& component(int n) const { return components_[n]; }
    void append(const std::string& s) { components_.push_back(s); }
    bool isPrefixOf(const ZSLPath& other) const;
    ZSLPath subPath(int n) const;
    bool equal(const ZSLPath& other) const;
    int compare(const ZSLPath& other) const;

  private:
    std::vector<std::string> components_;
};

class ZSLSymbolRep : public ZSLValueRep {
  public:
    ZSLSymbolRep(const char* name, bool quoted)
        : ZSLValueRep(ZT_SYMBOL), name_(name), quoted_(quoted) {}
    ZSLSymbolRep(std::string name, bool quoted)
        : ZSLValueRep(ZT_SYMBOL), name_(std::move(name)), quoted_(quoted) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_SYMBOL; }
    const std::string& symbol() const { return name_; }
    const char* symbolCString() const { return name_.c_str(); }
    bool isQuoted() const { return quoted_; }
    bool equal(const ZSLSymbol& other) const;
    int compare(const ZSLSymbol& other) const;

    // The interpreter caches here which special form or builtin the name
    // denotes, so that a term is dispatched without comparing names again.
    mutable int dispatchCode = -1;
    // And where the name was last found as a variable: the scope the search
    // began in, the variable epoch it held for, and the variable found (an
    // interpreter's record, opaque here).
    struct VariableCache {
        uint64_t scope = 0;
        uint64_t epoch = 0;
        void* variable = nullptr;
    };
    mutable VariableCache variableCache;
    int internedName() const {
        if (nameId_ < 0) nameId_ = zslInternName(name_);
        return nameId_;
    }

  private:
    mutable int nameId_ = -1;
    std::string name_;
    bool quoted_;
};

class ZSLLocaleRep : public ZSLValueRep {
  public:
    explicit ZSLLocaleRep(const ZSLString& text);
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_LOCALE; }
    ZSLString value() const;
    bool equal(const ZSLLocale& other) const;

  private:
    ZSLValue text_;
};

// ---------------------------------------------------------------- composites

// The elements of a list or the arguments of a term.  Up to three live
// inside the rep, so that evaluating a term costs one allocation.  Longer
// arrays live in a buffer that copies share: an array that reaches to the
// end of the buffer's filled part may append in place, because no array
// sharing the buffer sees slots beyond its own length.  So a functional add
// to a list costs O(1) amortised instead of a copy of the whole list.
class ZSLValueArray {
  public:
    ZSLValueArray() = default;
    ZSLValueArray(const ZSLValueArray& other) { copyFrom(other); }
    ZSLValueArray& operator=(const ZSLValueArray& other) {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    ~ZSLValueArray() {
        if (buffer_ || size_) release();
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ZSLValue& operator[](size_t i) const { return data()[i]; }
    const ZSLValue* begin() const { return data(); }
    const ZSLValue* end() const { return data() + size_; }
    void reserve(size_t n);
    void push_back(const ZSLValue& v) { new (appendSlot()) ZSLValue(v); }
    void push_back(ZSLValue&& v) { new (appendSlot()) ZSLValue(std::move(v)); }
    void swapElements(size_t i, size_t j);
    void set(size_t i, const ZSLValue& v);

  private:
    struct alignas(alignof(void*)) Buffer {
        int references;
        uint32_t used;
        uint32_t capacity;
        ZSLValue* items() { return reinterpret_cast<ZSLValue*>(this + 1); }
    };
    static constexpr size_t inlineCapacity = 3;

    const ZSLValue* data() const {
        return buffer_ ? buffer_->items() : reinterpret_cast<const ZSLValue*>(inline_);
    }
    ZSLValue* inlineData() { return reinterpret_cast<ZSLValue*>(inline_); }
    void* appendSlot() {
        // Inline room, or room at the end of a buffer no other array has
        // grown past.
        if (!buffer_) {
            if (size_ < inlineCapacity) return inlineData() + size_++;
        } else if (buffer_->used == size_ && size_ < buffer_->capacity) {
            ++buffer_->used;
            return buffer_->items() + size_++;
        }
        return slotForAppend();
    }
    void* slotForAppend();
    void moveToNewBuffer(size_t capacity);
    void copyFrom(const ZSLValueArray& other);
    void release();

    Buffer* buffer_ = nullptr;
    uint32_t size_ = 0;
    alignas(ZSLValue) unsigned char inline_[inlineCapacity * sizeof(ZSLValue)];
};

class ZSLListRep : public ZSLValueRep {
  public:
    ZSLListRep() : ZSLValueRep(ZT_LIST) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_LIST; }
    int size() const { return static_cast<int>(elements_.size()); }
    bool isEmpty() const { return elements_.empty(); }
    void add(const ZSLValue& v) { elements_.push_back(v); }
    void add(ZSLValue&& v) { elements_.push_back(std::move(v)); }
    // Nil for a position outside the list.
    ZSLValue value(int n) const;
    // Unchecked element access for callers that tested the position.
    const ZSLValue& at(int n) const { return elements_[n]; }
    void swap(int i, int j);
    void reserve(int n) { elements_.reserve(n); }
    ZSLList shallowCopy() const;
    ZSLList functionalAdd(const ZSLValue& v) const;
    bool equal(const ZSLList& other) const;
    std::string commaList() const;
    void writeCommaList(std::string& out) const;

  protected:
    explicit ZSLListRep(ZSLValueType kind) : ZSLValueRep(kind) {}
    ZSLValueArray elements_;
};

class ZSLTermRep : public ZSLListRep {
  public:
    explicit ZSLTermRep(const ZSLSymbol& symbol);
    explicit ZSLTermRep(ZSLSymbolRep* symbol);
    ZSLTermRep(const std::string& name, bool quoted);
    ~ZSLTermRep() override;
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_TERM; }
    ZSLSymbol symbol() const;
    ZSLSymbolRep* symbolRep() const { return static_cast<ZSLSymbolRep*>(symbol_.rep()); }
    const std::string& name() const { return symbolRep()->symbol(); }
    bool isQuoted() const { return termQuoted_; }
    // The dispatch code of the name, once asked (-1 before).
    int knownCode() const { return termCode_; }
    void keepCode(int code) const { termCode_ = static_cast<signed char>(code); }
    ZSLTerm shallowCopy() const;
    ZSLTerm functionalAdd(const ZSLValue& v) const;
    bool equal(const ZSLTerm& other) const;

  private:
    ZSLValue symbol_;
};

class ZSLMapRep : public ZSLValueRep {
  public:
    ZSLMapRep() : ZSLValueRep(ZT_MAP) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_MAP; }
    int findKey(const ZSLValue& key) const;
    void add(const ZSLValue& key, const ZSLValue& value);
    ZSLValue value(const ZSLValue& key) const;
    int size() const { return static_cast<int>(keys_.size()); }
    // Nil for a position outside the map.
    ZSLValue keyAt(int n) const;
    ZSLValue valueAt(int n) const;
    ZSLMap functionalAdd(const ZSLValue& key, const ZSLValue& value) const;
    bool equal(const ZSLMap& other) const;

  private:
    void buildIndex();
    // With the key's hash where the caller has it already.
    void indexPair(int position, const uint32_t* knownHash = nullptr);
    int findKey(const ZSLValue& key, uint32_t& hash, bool& hashed) const;
    void link(int position, uint32_t hash);

    // Keys and values at the same positions, in insertion order; arrays
    // that a functional add shares with the map it was made from.
    ZSLValueArray keys_;
    ZSLValueArray values_;
    // Lookup must not scan large maps.  Keys are found through a hash index
    // that follows equal() exactly: scalar keys by their value, list and
    // term keys by their parts (a key is not changed once it is in a map:
    // the language grows only values nothing else holds).  List and term
    // keys that hold a part equal to nothing are kept in a side list of
    // positions, whose comparisons log.  The index exists only once the map
    // is big enough for a scan to cost more than hashing.
    // Chained by hash, so that the table a lookup starts in is small (four
    // bytes a bucket, at most two pairs a bucket on average) and copying
    // the index is copying two arrays: heads_ holds the position plus one
    // of a pair in each bucket (0: none), links_ by position the pair's
    // hash and the next position plus one in its bucket.
    struct Link {
        uint32_t hash = 0;
        uint32_t next = 0;
    };
    static constexpr uint32_t unindexed = UINT32_MAX;
    std::vector<uint32_t> heads_;
    std::vector<Link> links_;
    size_t indexedCount_ = 0;
    std::vector<int> compositeKeys_;
    bool indexed_ = false;
};

// ---------------------------------------------------------------- kind handles

class ZSLVoid : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLVoid, ZSLValue, ZSLVoidRep)
    ZSLVoid() : ZSLValue(new ZSLVoidRep()) {}
};

class ZSLBoolean : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLBoolean, ZSLValue, ZSLBooleanRep)
    explicit ZSLBoolean(bool v) : ZSLValue(new ZSLBooleanRep(v)) {}
};

class ZSLInteger : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLInteger, ZSLValue, ZSLIntegerRep)
    explicit ZSLInteger(int64_t v) : ZSLValue(new ZSLIntegerRep(v)) {}
};

class ZSLFloat : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLFloat, ZSLValue, ZSLFloatRep)
    explicit ZSLFloat(double v) : ZSLValue(new ZSLFloatRep(v)) {}
};

class ZSLString : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLString, ZSLValue, ZSLStringRep)
    explicit ZSLString(std::string v) : ZSLValue(new ZSLStringRep(std::move(v))) {}
    explicit ZSLString(const char* v) : ZSLValue(new ZSLStringRep(std::string(v))) {}
};

class ZSLTime : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLTime, ZSLValue, ZSLTimeRep)
};

class ZSLPath : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLPath, ZSLValue, ZSLPathRep)
    ZSLPath() : ZSLValue(new ZSLPathRep()) {}
    explicit ZSLPath(const char* dotted) : ZSLValue(new ZSLPathRep(dotted)) {}
};

class ZSLSymbol : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLSymbol, ZSLValue, ZSLSymbolRep)
    ZSLSymbol(const char* name, bool quoted) : ZSLValue(new ZSLSymbolRep(name, quoted)) {}
    ZSLSymbol(const std::string& name, bool quoted) : ZSLValue(new ZSLSymbolRep(name, quoted)) {}
};

class ZSLLocale : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLLocale, ZSLValue, ZSLLocaleRep)
};

class ZSLList : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLList, ZSLValue, ZSLListRep)
    ZSLList() : ZSLValue(new ZSLListRep()) {}
};

class ZSLTerm : public ZSLList {
    ZSL_HANDLE_ACCESS(ZSLTerm, ZSLList, ZSLTermRep)
    explicit ZSLTerm(const ZSLSymbol& symbol) : ZSLList(new ZSLTermRep(symbol)) {}
    ZSLTerm(const std::string& name, bool quoted) : ZSLList(new ZSLTermRep(name, quoted)) {}
    ZSLTerm(const char* name, bool quoted) : ZSLList(new ZSLTermRep(std::string(name), quoted)) {}
};

class ZSLMap : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLMap, ZSLValue, ZSLMapRep)
    ZSLMap() : ZSLValue(new ZSLMapRep()) {}
};

// Text form and equality of lists, terms and maps, without recursion: a
// value that a loop nested a million deep is as safe to write and compare
// as a flat one.
// With a limit, writing stops once the text has reached that length.
void zslWriteNested(const ZSLValueRep* value, std::string& out, size_t limit = SIZE_MAX,
                    size_t* length = nullptr);
// The text form of a value as a log line shows it: at most a few kilobytes,
// and for a longer one its beginning and "... (N bytes)" with the length of
// the whole text.
std::string zslLogText(const ZSLValueRep* value);
inline std::string zslLogText(const ZSLValue& value) {
    return zslLogText(value.rep());
}
bool zslEqualNested(const ZSLValueRep* a, const ZSLValueRep* b);

// Text of a signed 64-bit integer as "%Ld" writes it, in `digits`.  Made
// for every integer joined to a string: printf's format parsing cost more
// than the digits.
inline std::string_view zslIntegerText(int64_t v, char (&digits)[24]) {
    char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string_view(digits, static_cast<size_t>(end - digits));
}
void zslAppendInteger(std::string& out, int64_t v);
