// Lists, terms and maps: operations, equality and text forms.
#include "ZSLDeclaration.h"
#include "ZSLLog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- arrays

static_assert(sizeof(ZSLValue) == sizeof(void*), "a handle is one pointer");

void ZSLValueArray::copyFrom(const ZSLValueArray& other) {
    size_ = other.size_;
    buffer_ = other.buffer_;
    if (buffer_) {
        ++buffer_->references;
        return;
    }
    for (size_t i = 0; i < size_; ++i)
        new (inlineData() + i) ZSLValue(other.data()[i]);
}

namespace {
// An integer that only the array going away holds holds nothing itself: it
// is freed at once, without the general release of a value (its handle's
// storage goes with the array's).  Lists of numbers are what scripts build
// most.
inline void releaseElement(ZSLValue& element) {
    ZSLValueRep* r = element.rep();
    if (r && r->kind() == ZT_INTEGER && r->referenceCount() == 1) {
        delete static_cast<ZSLIntegerRep*>(r);
        return;
    }
    element.~ZSLValue();
}
} // namespace

void ZSLValueArray::release() {
    if (!buffer_) {
        for (size_t i = size_; i > 0; --i)
            releaseElement(inlineData()[i - 1]);
    } else if (--buffer_->references == 0) {
        ZSLValue* items = buffer_->items();
        for (size_t i = buffer_->used; i > 0; --i)
            releaseElement(items[i - 1]);
        std::free(buffer_);
    }
    buffer_ = nullptr;
    size_ = 0;
}

// A buffer of its own holding this array's elements, with room for capacity.
void ZSLValueArray::moveToNewBuffer(size_t capacity) {
    if (capacity > 0x7fffffffu) throw std::bad_alloc();
    size_t bytes = sizeof(Buffer) + capacity * sizeof(ZSLValue);
    // A buffer that this array alone holds, every element of which is its
    // own, grows where it lies: a handle is a plain pointer that may move
    // as bytes, and the allocator can keep a large buffer's pages instead
    // of copying them to fresh ones at every doubling.
    if (buffer_ && buffer_->references == 1 && buffer_->used == size_ && capacity >= size_) {
        void* grown = std::realloc(buffer_, bytes);
        if (!grown) throw std::bad_alloc();
        buffer_ = static_cast<Buffer*>(grown);
        buffer_->capacity = static_cast<uint32_t>(capacity);
        return;
    }
    Buffer* b = static_cast<Buffer*>(std::malloc(bytes));
    if (!b) throw std::bad_alloc();
    b->references = 1;
    b->used = size_;
    b->capacity = static_cast<uint32_t>(capacity);
    // Elements that no other array shares move over without touching
    // their values: copying a long list's handles would visit every value
    // to count a reference and again to drop it.
    bool alone = !buffer_ || buffer_->references == 1;
    ZSLValue* from = const_cast<ZSLValue*>(data());
    for (size_t i = 0; i < size_; ++i) {
        if (alone)
            new (b->items() + i) ZSLValue(std::move(from[i]));
        else
            new (b->items() + i) ZSLValue(from[i]);
    }
    uint32_t n = size_;
    release();
    buffer_ = b;
    size_ = n;
}

void ZSLValueArray::reserve(size_t n) {
    if (!buffer_) {
        if (n > inlineCapacity) moveToNewBuffer(n);
        return;
    }
    bool appendable = buffer_->used == size_;
    if (n > buffer_->capacity || !appendable) moveToNewBuffer(std::max<size_t>(n, size_));
}

void* ZSLValueArray::slotForAppend() {
    if (!buffer_) {
        if (size_ < inlineCapacity) return inlineData() + size_++;
        moveToNewBuffer(8);
    } else if (buffer_->used != size_ || size_ == buffer_->capacity) {
        moveToNewBuffer(std::max<size_t>(8, 2 * static_cast<size_t>(size_)));
    }
    ++buffer_->used;
    return buffer_->items() + size_++;
}

void ZSLValueArray::set(size_t i, const ZSLValue& v) {
    if (buffer_ && buffer_->references > 1) moveToNewBuffer(buffer_->capacity);
    ZSLValue* items = buffer_ ? buffer_->items() : inlineData();
    items[i] = v;
}

void ZSLValueArray::swapElements(size_t i, size_t j) {
    // Other arrays may share the buffer: they must not see the change.
    if (buffer_ && buffer_->references > 1) moveToNewBuffer(buffer_->capacity);
    ZSLValue* items = buffer_ ? buffer_->items() : inlineData();
    std::swap(items[i], items[j]);
}

// ---------------------------------------------------------------- list

ZSLValue ZSLListRep::value(int n) const {
    if (n < 0 || n >= size()) return ZSLValue(ZSLNull());
    return elements_[n];
}

void ZSLListRep::swap(int i, int j) {
    if (i < 0 || j < 0 || i >= size() || j >= size()) return;
    elements_.swapElements(i, j);
}

ZSLList ZSLListRep::shallowCopy() const {
    ZSLList l;
    l->elements_ = elements_;
    return l;
}

ZSLList ZSLListRep::functionalAdd(const ZSLValue& v) const {
    ZSLList l;
    l->elements_ = elements_;
    l->elements_.push_back(v);
    return l;
}

bool ZSLListRep::equal(const ZSLList& other) const {
    return zslEqualNested(this, other.rep());
}

void ZSLListRep::writeCommaList(std::string& out) const {
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (i) out += ", ";
        elements_[i]->writeText(out);
    }
}

std::string ZSLListRep::commaList() const {
    std::string s;
    writeCommaList(s);
    return s;
}

void ZSLListRep::writeText(std::string& out) const {
    zslWriteNested(this, out);
}

// ---------------------------------------------------------------- term

ZSLTermRep::ZSLTermRep(const ZSLSymbol& symbol) : ZSLListRep(ZT_TERM), symbol_(symbol) {
    termQuoted_ = symbolRep()->isQuoted();
}
ZSLTermRep::ZSLTermRep(ZSLSymbolRep* symbol) : ZSLListRep(ZT_TERM), symbol_(symbol) {
    termQuoted_ = symbolRep()->isQuoted();
}
ZSLTermRep::ZSLTermRep(const std::string& name, bool quoted)
    : ZSLListRep(ZT_TERM), symbol_(ZSLSymbol(name, quoted)) {
    termQuoted_ = quoted;
}
ZSLTermRep::~ZSLTermRep() {
    // The symbol goes first, then the arguments.
    symbol_ = ZSLValue(ZSLNull());
}

ZSLSymbol ZSLTermRep::symbol() const {
    return ZSLSymbol(symbolRep());
}

ZSLTerm ZSLTermRep::shallowCopy() const {
    ZSLTerm t(symbol());
    t->elements_ = elements_;
    return t;
}

ZSLTerm ZSLTermRep::functionalAdd(const ZSLValue& v) const {
    ZSLTerm t(symbol());
    t->elements_ = elements_;
    t->elements_.push_back(v);
    return t;
}

bool ZSLTermRep::equal(const ZSLTerm& other) const {
    return zslEqualNested(this, other.rep());
}

void ZSLTermRep::writeText(std::string& out) const {
    zslWriteNested(this, out);
}

// ---------------------------------------------------------------- map

namespace {
// Keys that hash on their own: the scalar kinds, which never change once
// handed on.  A float that is not a number equals nothing.
bool indexable(const ZSLValueRep* key) {
    switch (key->kind()) {
    case ZT_VOID:
    case ZT_BOOLEAN:
    case ZT_INTEGER:
    case ZT_STRING:
    case ZT_TIME:
    case ZT_PATH:
    case ZT_SYMBOL:
    case ZT_LOCALE:
        return true;
    case ZT_FLOAT:
        return !std::isnan(static_cast<const ZSLFloatRep*>(key)->value());
    default:
        return false;
    }
}

// Keys of these kinds are equal to nothing, not even to themselves.
bool neverEqual(const ZSLValue& key) {
    switch (key->kind()) {
    case ZT_MAP:
    case ZT_DECLARATION:
    case ZT_BLOCK:
        return true;
    case ZT_FLOAT:
        return std::isnan(static_cast<ZSLFloatRep*>(key.rep())->value());
    default:
        return false;
    }
}

size_t mix(size_t h, size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

uint64_t load(const char* p, size_t n) {
    uint64_t v = 0;
    memcpy(&v, p, n);
    return v;
}

// Keys are mostly short names and numbers: up to sixteen bytes are read as
// two words (overlapping where shorter) and mixed; longer texts go to the
// library's hash.
size_t textHash(const std::string& text) {
    size_t n = text.size();
    if (n > 16) return std::hash<std::string>()(text);
    const char* p = text.data();
    uint64_t a, b;
    if (n >= 8) {
        a = load(p, 8);
        b = load(p + n - 8, 8);
    } else if (n >= 4) {
        a = load(p, 4);
        b = load(p + n - 4, 4);
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]) |
            static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8;
        b = static_cast<unsigned char>(p[n - 1]);
    } else {
        a = b = 0;
    }
    uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ (b * 0xc2b2ae3d27d4eb4fULL >> 7) ^ (b << 29) ^ n;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

size_t keyHash(const ZSLValueRep* key) {
    ZSLValueType kind = key->kind();
    size_t h = static_cast<size_t>(kind) * 0x100000001b3ULL;
    switch (kind) {
    case ZT_BOOLEAN:
        return mix(h, static_cast<const ZSLBooleanRep*>(key)->value());
    case ZT_INTEGER:
        return mix(h, std::hash<int64_t>()(static_cast<const ZSLIntegerRep*>(key)->value()));
    case ZT_FLOAT: {
        double d = static_cast<const ZSLFloatRep*>(key)->value();
        if (d == 0.0) d = 0.0; // -0.0 equals 0.0
        return mix(h, std::hash<double>()(d));
    }
    case ZT_STRING:
        return mix(h, textHash(static_cast<const ZSLStringRep*>(key)->value()));
    case ZT_TIME:
        return mix(h, std::hash<int>()(static_cast<const ZSLTimeRep*>(key)->value()));
    case ZT_PATH: {
        const ZSLPathRep* p = static_cast<const ZSLPathRep*>(key);
        for (int i = 0; i < p->length(); ++i)
            h = mix(h, textHash(p->component(i)));
        return mix(h, p->length());
    }
    case ZT_SYMBOL:
        return mix(h, textHash(static_cast<const ZSLSymbolRep*>(key)->symbol()));
    case ZT_LOCALE:
        return mix(h, textHash(static_cast<const ZSLLocaleRep*>(key)->value()->value()));
    default:
        return h;
    }
}

// A list or term key hashes as its parts in order: each part's kind, a
// term's name, a nested list's size, and the hash of each scalar part, the
// same for every pair of keys that zslEqualNested finds equal.  False where
// some part equals nothing (a map, a declaration, a block, a float that is
// not a number): such a key is equal to no key, and its comparisons log.
bool compositeHash(const ZSLValueRep* key, size_t& hash) {
    size_t h = 0x84222325cbf29ce4ULL;
    std::vector<const ZSLValueRep*> parts{key};
    while (!parts.empty()) {
        const ZSLValueRep* part = parts.back();
        parts.pop_back();
        ZSLValueType kind = part->kind();
        if (kind != ZT_LIST && kind != ZT_TERM) {
            if (!indexable(part)) return false;
            h = mix(h, keyHash(part));
            continue;
        }
        const ZSLListRep* list = static_cast<const ZSLListRep*>(part);
        h = mix(h, static_cast<size_t>(kind) << 32 | static_cast<uint32_t>(list->size()));
        if (kind == ZT_TERM) h = mix(h, textHash(static_cast<const ZSLTermRep*>(part)->name()));
        for (int i = list->size(); i-- > 0;)
            parts.push_back(list->at(i).rep());
    }
    hash = h;
    return true;
}

// The hash under which the index holds a key; false for the keys it
// leaves out.
bool indexHash(const ZSLValueRep* key, size_t& hash) {
    if (indexable(key)) {
        hash = keyHash(key);
        return true;
    }
    ZSLValueType kind = key->kind();
    return (kind == ZT_LIST || kind == ZT_TERM) && compositeHash(key, hash);
}

constexpr int indexThreshold = 12;
} // namespace

void ZSLMapRep::link(int position, uint32_t hash) {
    uint32_t& head = heads_[hash & (heads_.size() - 1)];
    links_[static_cast<size_t>(position)] = {hash, head};
    head = static_cast<uint32_t>(position) + 1;
}

void ZSLMapRep::indexPair(int position, const uint32_t* knownHash) {
    const ZSLValue& key = keys_[position];
    if (links_.size() <= static_cast<size_t>(position))
        links_.resize(static_cast<size_t>(position) + 1);
    size_t hash = 0;
    if (knownHash)
        hash = *knownHash;
    else if (!indexHash(key.rep(), hash)) {
        links_[static_cast<size_t>(position)].next = unindexed;
        if (!neverEqual(key)) compositeKeys_.push_back(position);
        return;
    }
    // At most two pairs a bucket on average; growing chains the pairs
    // again from the stored hashes.
    if (indexedCount_ + 1 > 2 * heads_.size()) {
        heads_.assign(std::max<size_t>(64, heads_.size() * 2), 0);
        for (size_t p = 0; p < static_cast<size_t>(position); ++p)
            if (links_[p].next != unindexed) link(static_cast<int>(p), links_[p].hash);
    }
    link(position, static_cast<uint32_t>(hash));
    ++indexedCount_;
}

void ZSLMapRep::buildIndex() {
    indexed_ = true;
    for (int i = 0; i < size(); ++i)
        indexPair(i);
}

int ZSLMapRep::findKey(const ZSLValue& key) const {
    uint32_t hash = 0;
    bool hashed;
    return findKey(key, hash, hashed);
}

int ZSLMapRep::findKey(const ZSLValue& key, uint32_t& hash, bool& hashed) const {
    hashed = false;
    if (!indexed_) {
        for (int i = 0; i < size(); ++i)
            if (keys_[i]->equal(key)) return i;
        return -1;
    }
    if (neverEqual(key)) return -1;
    size_t full = 0;
    if (indexHash(key.rep(), full)) {
        hash = static_cast<uint32_t>(full);
        hashed = true;
        if (heads_.empty()) return -1;
        for (uint32_t p = heads_[hash & (heads_.size() - 1)]; p != 0; p = links_[p - 1].next) {
            if (links_[p - 1].hash == hash && keys_[static_cast<int>(p - 1)]->equal(key))
                return static_cast<int>(p - 1);
        }
        return -1;
    }
    // Left are the keys that equal nothing: compared all the same, since
    // their comparisons log.
    for (int position : compositeKeys_)
        if (keys_[position]->equal(key)) return position;
    return -1;
}

void ZSLMapRep::add(const ZSLValue& key, const ZSLValue& value) {
    // The hash the search made is the one the index needs.
    uint32_t hash = 0;
    bool hashed;
    int position = findKey(key, hash, hashed);
    if (position >= 0) {
        values_.set(position, value);
        return;
    }
    keys_.push_back(key);
    values_.push_back(value);
    if (indexed_)
        indexPair(size() - 1, hashed ? &hash : nullptr);
    else if (size() >= indexThreshold)
        buildIndex();
}

ZSLValue ZSLMapRep::value(const ZSLValue& key) const {
    int position = findKey(key);
    if (position < 0) return ZSLValue(ZSLNull());
    return values_[position];
}

ZSLValue ZSLMapRep::keyAt(int n) const {
    if (n < 0 || n >= size()) return ZSLValue(ZSLNull());
    return keys_[n];
}

ZSLValue ZSLMapRep::valueAt(int n) const {
    if (n < 0 || n >= size()) return ZSLValue(ZSLNull());
    return values_[n];
}

ZSLMap ZSLMapRep::functionalAdd(const ZSLValue& key, const ZSLValue& value) const {
    // The keys of this map are already distinct: share its arrays and copy
    // its index as they are, then add the one new pair.
    ZSLMap m;
    ZSLMapRep* r = m.rep();
    r->keys_ = keys_;
    r->values_ = values_;
    r->heads_ = heads_;
    // With room for the pair added below, so that its link does not move
    // the copy again.
    r->links_.reserve(links_.size() + 1);
    r->links_ = links_;
    r->indexedCount_ = indexedCount_;
    r->compositeKeys_ = compositeKeys_;
    r->indexed_ = indexed_;
    r->add(key, value);
    return m;
}

bool ZSLMapRep::equal(const ZSLMap&) const {
    ZSL_LOG(5, 6, "Equality on maps not yet implemented");
    return false;
}

void ZSLMapRep::writeText(std::string& out) const {
    zslWriteNested(this, out);
}
