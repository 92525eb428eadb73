// The sorted, owning server list and its ".servers" file (see
// zPelServerList.h).
#include "zPelServerList.h"

#include "zPelReadLine.h"

#include <QRegExp>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {
// Bytes are compared as unsigned values and a shared prefix is decided by length, so ab sorts
// before abc; null and empty texts compare equal.
int compareBytes(const QByteArray& a, const QByteArray& b) {
    const int n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareKeys(const QByteArray* a, const QByteArray* b) {
    for (int i = 0; i < 3; ++i)
        if (int c = compareBytes(a[i], b[i])) return c;
    return compareBytes(a[3], b[3]);
}

} // namespace

bool zPelServerList::KeyLess::operator()(const Key& a, const Key& b) const {
    // The hottest call of a load: no copies of the fields.
    int c = compareBytes(a.group, b.group);
    if (!c) c = compareBytes(a.country, b.country);
    if (!c) c = compareBytes(a.state, b.state);
    if (!c) c = compareBytes(a.city, b.city);
    if (c) return c < 0;
    // Ages differ between the entries of a list, so no two keys are equal; of two entries with the
    // same place, the later one sorts first.
    return a.age > b.age;
}

int zPelServerList::compareItems(const zPelServerEntry& a, const zPelServerEntry& b) {
    const QByteArray ka[] = {a.group(), a.country(), a.state(), a.city()};
    const QByteArray kb[] = {b.group(), b.country(), b.state(), b.city()};
    return compareKeys(ka, kb);
}

zPelServerList::zPelServerList(const zPelServerList& source, const zPelServerEntry* mask) {
    // Group, country, state, city and server; an empty mask field is "*",
    // which matches every text and so is not run.
    std::vector<std::pair<int, QRegExp>> patterns;
    for (int c = 0; c < 5; ++c) {
        const QByteArray f = mask ? mask->field(c) : QByteArray();
        if (f.isEmpty() || f == "*") continue;
        patterns.emplace_back(
            c, QRegExp(QString::fromLatin1(f), Qt::CaseSensitive, QRegExp::Wildcard));
    }
    for (const zPelServerEntry& e : source) {
        bool pass = true;
        // indexIn searches inside the text, so the mask net also passes a group mynet2.
        for (size_t i = 0; pass && i < patterns.size(); ++i)
            pass = patterns[i].second.indexIn(QString::fromLatin1(e.field(patterns[i].first))) >= 0;
        if (pass) add(e);
    }
}

// Removing a single entry goes through here so that map_ and the indexes agree. The index goes
// first: it->first lies in the map node, which the last line destroys.
void zPelServerList::forget(Map::iterator it) {
    const QByteArray server = it->second->server();
    if (server.isEmpty())
        emptyServers_.erase(it->first);
    else
        byServer_.remove(server);
    map_.erase(it);
}

void zPelServerList::add(const zPelServerEntry& entry) {
    // The first entry of the same server goes; a null server (a line that
    // had none) matches nothing, as every listed entry holds a text.
    const QByteArray server = entry.server();
    if (!server.isNull()) {
        if (server.isEmpty()) {
            if (!emptyServers_.empty()) forget(map_.find(*emptyServers_.begin()));
        } else if (auto found = byServer_.find(server); found != byServer_.end()) {
            forget(found.value());
        }
    }
    auto copy = std::make_unique<zPelServerEntry>(entry);
    // The copy constructor has made a null server an empty text, so a line without a server lands
    // in emptyServers_. The rising count makes the key unique, which guarantees that emplace
    // inserts and that its iterator is the new entry's.
    Key key{copy->group(), copy->country(), copy->state(), copy->city(), ++added_};
    // Read before the move below leaves copy empty.
    const QByteArray listed = copy->server();
    auto it = map_.emplace(key, std::move(copy)).first;
    // byServer_ can hold map iterators because a std::map keeps them valid while other entries
    // come and go.
    if (listed.isEmpty())
        emptyServers_.insert(key);
    else
        byServer_.insert(listed, it);
}

bool zPelServerList::remove(const zPelServerEntry* entry) {
    // Compared by address, so an entry that merely has equal fields is not removed.
    for (auto it = map_.begin(); it != map_.end(); ++it)
        if (it->second.get() == entry) {
            forget(it);
            return true;
        }
    return false;
}

const zPelServerEntry* zPelServerList::find(const zPelServerEntry& like) const {
    for (const zPelServerEntry& e : *this)
        if (e.group() == like.group() && e.country() == like.country() &&
            e.state() == like.state() && e.city() == like.city() && e.server() == like.server() &&
            e.ports() == like.ports())
            return &e;
    return nullptr;
}

void zPelServerList::clear() {
    map_.clear();
    byServer_.clear();
    emptyServers_.clear();
}

void zPelServerList::addLine(const QByteArray& line) {
    // A field starts null and becomes a text only when a character arrives, so a:b:c:d::6667 has a
    // null server and add replaces nothing, while the x in a:b:c:d:host:6667:x falls at index 6
    // and is dropped.
    QByteArray fields[6];
    int index = 0;
    for (char c : line) {
        if (c == '\n' || c == '\0') continue;
        if (c == ':')
            ++index;
        else if (index < 6)
            fields[index] += c;
    }
    add(zPelServerEntry(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]));
}

int zPelServerList::readFile(const char* path) {
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return -1;
    QByteArray line;
    // Lines go through add, so a later line replaces an earlier one, or an entry already listed,
    // with the same server name.
    while (zPelReadLine(f, line))
        addLine(line);
    std::fclose(f);
    return 0;
}

int zPelServerList::writeFile(const char* path) const {
    if (!path) return -1;
    QSaveFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly)) return -1;
    for (const zPelServerEntry& e : *this) {
        const QByteArray line = e.group() + ":" + e.country() + ":" + e.state() + ":" + e.city() +
                                ":" + e.server() + ":" + e.ports() + "\n";
        // After cancelWriting the commit below returns false and leaves the old file in place, so
        // a short write ends as -1.
        if (out.write(line) != line.size()) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit() ? 0 : -1;
}
