// The member chain and its matching (see zPelNickList.h).
#include "zPelNickList.h"

#include <QHash>

#include <algorithm>
#include <cctype>

namespace {
// Holds the members in a doubly linked chain that owns its entries, with a hash index beside it
// for lookups by name. Names are cut by upTo(), compared through nameKey() and enter the chain
// through append(), which keeps head, tail and index in agreement. Lookups by address walk the
// chain instead. An entry leaves through remove(), which settles head, tail and index before the
// links are cleared.
bool isWhite(char c) {
    // The cast matters: isspace() is undefined for negative values, which plain char can give for
    // bytes above 127.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Null reads as empty. For "a,b c" and a comma the result is "a" with useSeparator and "a,b"
// without it.
QByteArray upTo(const char* text, char separator, bool useSeparator) {
    const char* p = text ? text : "";
    const char* start = p;
    while (*p && !isWhite(*p) && !(useSeparator && *p == separator))
        ++p;
    return QByteArray(start, int(p - start));
}

QByteArray upper(QByteArray s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Two names match when they are equal after upper-casing and taking one
// operator mark off each: the same as the entry's own matching.  The key is
// read in place: the name up to white space or the end.
const char* keyStart(const char* text) {
    const char* p = text ? text : "";
    return *p == '@' ? p + 1 : p;
}

bool keyEnds(char c) {
    return c == 0 || isWhite(c);
}

unsigned char keyByte(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

size_t keyHash(const char* text) {
    size_t h = 2166136261U;
    for (const char* p = keyStart(text); !keyEnds(*p); ++p)
        h = (h ^ keyByte(*p)) * 16777619U;
    return h;
}

bool sameKey(const char* a, const char* b) {
    const char* p = keyStart(a);
    const char* q = keyStart(b);
    for (; !keyEnds(*p) && !keyEnds(*q); ++p, ++q)
        if (keyByte(*p) != keyByte(*q)) return false;
    return keyEnds(*p) && keyEnds(*q);
}

// The addresses of the entries that have one, by entry: few entries carry
// one, so each does not hold a field for it.  Never destroyed, as an entry
// may outlive the statics.
QHash<const zPelNickListEntry*, QByteArray>& entryAddresses() {
    static auto* byEntry = new QHash<const zPelNickListEntry*, QByteArray>;
    return *byEntry;
}
} // namespace

QByteArray zPelFirstName(const char* text, char separator) {
    return upTo(text, separator, true);
}

zPelNickListEntry::zPelNickListEntry(const char* name, zPelNickListEntry* after)
    : nick_(upTo(name, 0, false)) {
    if (after) insertAfter(after);
}

zPelNickListEntry::zPelNickListEntry(const zPelNickListEntry& other, zPelNickListEntry* after)
    : nick_(other.getNick(false)) {
    setAddress(other.address());
    if (after) insertAfter(after);
}

zPelNickListEntry::~zPelNickListEntry() {
    unlink();
    entryAddresses().remove(this);
}

const char* zPelNickListEntry::getNick(bool fullName) const {
    if (fullName || !nick_.startsWith('@')) return nick_.constData();
    // Points past the mark into nick_ itself, so the pointer lasts only until the name changes or
    // the entry is deleted.
    return nick_.constData() + 1;
}

void zPelNickListEntry::setNick(const char* text) {
    nick_ = upTo(text, 0, false);
}
void zPelNickListEntry::setAddress(const char* text) {
    const QByteArray a = upTo(text, 0, false);
    if (a.isEmpty())
        entryAddresses().remove(this);
    else
        entryAddresses().insert(this, a);
}

const char* zPelNickListEntry::address() const {
    const auto it = entryAddresses().constFind(this);
    return it == entryAddresses().constEnd() ? "" : it->constData();
}

void zPelNickListEntry::insertAfter(zPelNickListEntry* other) {
    // Leaving the old place first lets a linked entry be moved; with a null target it simply ends
    // up alone.
    unlink();
    if (!other) return;
    // The follower has to be read before other->next_ is overwritten below, or the rest of the
    // chain would be lost.
    next_ = other->next_;
    prev_ = other;
    if (next_) next_->prev_ = this;
    other->next_ = this;
}

void zPelNickListEntry::unlink() {
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    next_ = prev_ = nullptr;
}

bool zPelNickListEntry::is(const char* text, bool byName) const {
    QByteArray test = upper(upTo(text, 0, false));
    QByteArray value = upper(byName ? nick_ : QByteArray(address()));
    if (byName && value.startsWith('@') && !test.startsWith('@')) return test == value.mid(1);
    if (byName && test.startsWith('@') && !value.startsWith('@')) return test.mid(1) == value;
    return test == value;
}

zPelNickList::~zPelNickList() {
    deleteAll();
}

void zPelNickList::deleteAll() {
    std::vector<zPelNickListEntry*>().swap(slots_);
    indexed_ = 0;
    tail_ = nullptr;
    while (head_) {
        zPelNickListEntry* e = head_;
        head_ = e->next();
        delete e;
    }
}

zPelNickListEntry* zPelNickList::last() const {
    return tail_;
}

zPelNickListEntry* zPelNickList::indexed(const char* text) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = keyHash(text) & mask; slots_[i]; i = (i + 1) & mask)
        if (sameKey(slots_[i]->getNick(true), text)) return slots_[i];
    return nullptr;
}

void zPelNickList::reindex(size_t slots) {
    std::vector<zPelNickListEntry*> old(slots, nullptr);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (zPelNickListEntry* e : old) {
        if (!e) continue;
        size_t i = keyHash(e->getNick(true)) & mask;
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = e;
    }
}

void zPelNickList::index(zPelNickListEntry* entry) {
    if ((indexed_ + 1) * 4 > slots_.size() * 3) reindex(std::max<size_t>(16, slots_.size() * 2));
    const size_t mask = slots_.size() - 1;
    size_t i = keyHash(entry->getNick(true)) & mask;
    for (; slots_[i]; i = (i + 1) & mask)
        if (sameKey(slots_[i]->getNick(true), entry->getNick(true))) {
            slots_[i] = entry;
            return;
        }
    slots_[i] = entry;
    ++indexed_;
}

void zPelNickList::unindex(zPelNickListEntry* entry) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t hole = keyHash(entry->getNick(true)) & mask;
    for (; slots_[hole] != entry; hole = (hole + 1) & mask)
        if (!slots_[hole]) return;
    slots_[hole] = nullptr;
    --indexed_;
    // The entries after the hole that probed past it move into it, so that
    // every entry stays reachable from its home slot without a gap.
    for (size_t j = (hole + 1) & mask; slots_[j]; j = (j + 1) & mask) {
        const size_t home = keyHash(slots_[j]->getNick(true)) & mask;
        const bool between = hole <= j ? hole < home && home <= j : hole < home || home <= j;
        if (between) continue;
        slots_[hole] = slots_[j];
        slots_[j] = nullptr;
        hole = j;
    }
    // A channel that emptied much gives its room back.
    if (slots_.size() > 64 && indexed_ * 8 < slots_.size()) reindex(slots_.size() / 2);
}

void zPelNickList::append(zPelNickListEntry* entry) {
    entry->insertAfter(tail_);
    if (!head_) head_ = entry;
    tail_ = entry;
    index(entry);
}

void zPelNickList::merge(const char* text, char separator) {
    const char* p = text ? text : "";
    for (;;) {
        // Runs of separators and white space count as one gap: " a,,b" gives "a" and "b". The name
        // read next is therefore never empty and the loop moves forward.
        while (*p && (*p == separator || isWhite(*p)))
            ++p;
        if (!*p) break;
        QByteArray name = upTo(p, separator, true);
        p += name.size();
        // The entry already there stays as it is: after "bob", a later "@bob" adds nothing and
        // does not give him the mark.
        if (is(name.constData(), true)) continue;
        append(new zPelNickListEntry(name.constData()));
    }
}

void zPelNickList::merge(zPelNickListEntry* entry) {
    for (; entry; entry = entry->next()) {
        if (is(entry->getNick(false), true)) continue;
        // Entries are copied, so the chain passed in keeps its own links and its owner.
        append(new zPelNickListEntry(*entry));
    }
}

void zPelNickList::remove(const char* text, bool deleteEntry, char separator) {
    QByteArray name = zPelFirstName(text, separator);
    // The overload called here is virtual, so a derived class's handling of an entry's removal
    // runs for removal by text too.
    if (zPelNickListEntry* e = find(name.constData(), true)) remove(e, deleteEntry);
}

void zPelNickList::remove(zPelNickListEntry* entry, bool deleteEntry) {
    if (!entry) return;
    if (entry == head_) head_ = entry->next();
    if (entry == tail_) tail_ = entry->prev();
    unindex(entry);
    entry->unlink();
    if (deleteEntry) delete entry;
}

zPelNickListEntry* zPelNickList::next(zPelNickListEntry* entry) const {
    return entry ? entry->next() : head_;
}

const char* zPelNickList::nicks(char separator, bool fullName) {
    joined_.clear();
    for (zPelNickListEntry* e = head_; e; e = e->next()) {
        if (e != head_) joined_ += separator;
        joined_ += e->getNick(fullName);
    }
    return joined_.constData();
}

const char* zPelNickList::addresses(char separator) {
    joined_.clear();
    for (zPelNickListEntry* e = head_; e; e = e->next()) {
        if (e != head_) joined_ += separator;
        // An entry without an address still gets its empty field, so positions agree with those of
        // nicks().
        joined_ += e->address();
    }
    return joined_.constData();
}

zPelNickListEntry* zPelNickList::find(const char* text, bool byName) const {
    if (byName) return indexed(text);
    for (zPelNickListEntry* e = head_; e; e = e->next())
        if (e->is(text, byName)) return e;
    return nullptr;
}

int zPelNickList::count() const {
    int n = 0;
    for (zPelNickListEntry* e = head_; e; e = e->next())
        ++n;
    return n;
}
