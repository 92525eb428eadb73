// The member chain and its matching (see zPelNickList.h).
#include "zPelNickList.h"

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
// operator mark off each: the same as the entry's own matching.
QByteArray nameKey(const char* text) {
    // "@Bob" and "bob" both become "BOB". Just one mark is taken off, so "@@bob" becomes "@BOB".
    QByteArray name = upper(upTo(text, 0, false));
    if (name.startsWith('@')) name.remove(0, 1);
    return name;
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
    : nick_(other.getNick(false)), address_(other.address_) {
    if (after) insertAfter(after);
}

zPelNickListEntry::~zPelNickListEntry() {
    // This joins the neighbours, but the list's head, tail and index are not told, so an entry
    // held by a list must go through zPelNickList::remove().
    unlink();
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
    address_ = upTo(text, 0, false);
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
    QByteArray value = upper(byName ? nick_ : address_);
    // A mark on one side only is ignored, so "@bob" matches "bob" either way round. Addresses are
    // compared whole.
    if (byName && value.startsWith('@') && !test.startsWith('@')) return test == value.mid(1);
    if (byName && test.startsWith('@') && !value.startsWith('@')) return test.mid(1) == value;
    return test == value;
}

zPelNickList::~zPelNickList() {
    deleteAll();
}

void zPelNickList::deleteAll() {
    byName_.clear();
    tail_ = nullptr;
    while (head_) {
        zPelNickListEntry* e = head_;
        // The head moves on before the delete, since the entry's link cannot be read afterwards.
        head_ = e->next();
        delete e;
    }
}

zPelNickListEntry* zPelNickList::last() const {
    return tail_;
}

zPelNickListEntry* zPelNickList::indexed(const QByteArray& key) const {
    const uint h = qHash(key);
    // Different names can share a hash, so each candidate's own name is compared with the key
    // before it counts as found.
    for (auto it = byName_.constFind(h); it != byName_.cend() && it.key() == h; ++it)
        if (nameKey(it.value()->getNick(true)) == key) return it.value();
    return nullptr;
}

void zPelNickList::append(zPelNickListEntry* entry) {
    // In an empty list the tail is null and the entry stays unlinked; the next two lines then make
    // it both head and tail.
    entry->insertAfter(tail_);
    if (!head_) head_ = entry;
    tail_ = entry;
    // A later entry of the same name takes the name over.
    const QByteArray key = nameKey(entry->getNick(true));
    // Removing the pair of hash and entry, not the whole hash, spares other names that happen to
    // collide with it.
    if (zPelNickListEntry* earlier = indexed(key)) byName_.remove(qHash(key), earlier);
    byName_.insert(qHash(key), entry);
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
    // Head and tail must move while the links are intact, because unlink() sets both to null.
    if (entry == head_) head_ = entry->next();
    if (entry == tail_) tail_ = entry->prev();
    const QByteArray key = nameKey(entry->getNick(true));
    // A later entry of the same name may have taken over the index; its place there must then
    // stay.
    if (indexed(key) == entry) byName_.remove(qHash(key), entry);
    entry->unlink();
    // Without deleteEntry the entry lives on outside the list and is the caller's to delete.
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
    if (byName) return indexed(nameKey(text));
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
