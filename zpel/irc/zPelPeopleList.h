// The notify or ignore list: entries sorted by nick (any case), one entry
// per mask, read from and written to a people-list file
// ("nick:mask:flag:message" lines, nothing escaped).
#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

#include "zPelPeopleEntry.h"

class zPelPeopleList {
  public:
    using Entries = QList<std::shared_ptr<zPelPeopleEntry>>;

    static int compareItems(const zPelPeopleEntry& a, const zPelPeopleEntry& b);

    // Adds a copy at its sorted place, unless an entry holds the same mask.
    // Returns the list's copy, or null when nothing was added.
    zPelPeopleEntry* add(const zPelPeopleEntry& entry);
    void remove(int index);
    void clear() { entries_.clear(); }

    int count() const { return int(entries_.size()); }
    zPelPeopleEntry* at(int i) const { return entries_.value(i).get(); }

    bool is(const zPelMessage& m) const { return find(m) != nullptr; }
    zPelPeopleEntry* find(const zPelMessage& m) const;

    // 0 done, -1 the file could not be opened (or, writing, replaced).
    int readFile(const char* path);
    int writeFile(const char* path) const;

    // The file line of an entry, with its newline.
    static QByteArray line(const zPelPeopleEntry& e);
    // The entry of a file line (newline optional).
    static zPelPeopleEntry parseLine(const QByteArray& line);

  private:
    Entries entries_;
};
