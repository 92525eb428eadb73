// The people list and its file.
#include "zPelPeopleList.h"

#include "zPelReadLine.h"

#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>

// Keeps the entries in nick order and moves them to and from a text file. Both reading and callers
// go through add(), which maintains the order and turns away a second entry with the same mask;
// line() and parseLine() are the two halves of the file format.
int zPelPeopleList::compareItems(const zPelPeopleEntry& a, const zPelPeopleEntry& b) {
    return qstricmp(a.nick(), b.nick());
}

zPelPeopleEntry* zPelPeopleList::add(const zPelPeopleEntry& entry) {
    const QByteArray mask = entry.mask();
    for (const auto& e : entries_)
        if (e->mask() == mask) return nullptr;
    int at = 0;
    // An equal nick goes behind those already there.
    while (at < entries_.size() && compareItems(*entries_[at], entry) <= 0)
        ++at;
    // Held by pointer, so the address returned stays good while other entries are inserted or
    // removed around it.
    auto copy = std::make_shared<zPelPeopleEntry>(entry);
    entries_.insert(at, copy);
    return copy.get();
}

void zPelPeopleList::remove(int index) {
    if (index >= 0 && index < entries_.size()) entries_.removeAt(index);
}

// The first match in list order wins. It may be a switched-off entry, as flag 0 is compared by
// address, so callers must look at flag() themselves.
zPelPeopleEntry* zPelPeopleList::find(const zPelMessage& m) const {
    for (const auto& e : entries_)
        if (e->is(m, e->flag())) return e.get();
    return nullptr;
}

QByteArray zPelPeopleList::line(const zPelPeopleEntry& e) {
    const char flag = e.flag() > 0 ? '+' : e.flag() < 0 ? '-' : '.';
    return e.nick() + ':' + e.mask() + ':' + flag + ':' + e.message() + '\n';
}

// "bob:*@*:-:hi" gives flag -1 and the message "hi". A flag other than "+" or "-" reads as 0, and
// missing fields stay empty.
zPelPeopleEntry zPelPeopleList::parseLine(const QByteArray& text) {
    QByteArray field[4];
    int index = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\0') continue;
        if (c == ':')
            ++index;
        else if (index < 4)
            field[index] += c;
    }
    const int flag = field[2] == "+" ? 1 : field[2] == "-" ? -1 : 0;
    return zPelPeopleEntry(field[0], field[1], field[3], flag);
}

// Adds to what the list already holds; lines with a known mask are passed over without changing
// the result.
int zPelPeopleList::readFile(const char* path) {
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return -1;
    // Lines are read whole, as the writer writes them, so a long line is
    // never split into entries of its own.
    QByteArray line;
    while (zPelReadLine(f, line))
        add(parseLine(line));
    std::fclose(f);
    return 0;
}

int zPelPeopleList::writeFile(const char* path) const {
    if (!path) return -1;
    QSaveFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly)) return -1;
    for (const auto& e : entries_) {
        const QByteArray l = line(*e);
        // After cancelWriting, commit() fails, so a short write returns -1 and the old file stays
        // as it was.
        if (out.write(l) != l.size()) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit() ? 0 : -1;
}
