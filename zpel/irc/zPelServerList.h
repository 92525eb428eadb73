// The server list: entries kept sorted by group, country, state and city (a
// new entry in front of equal ones), one entry per server name (a new one
// replaces the old), read from and written to the ".servers" file.  An
// index on the server name keeps a long file's load at n log n.
#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "zPelServerEntry.h"

class zPelServerList {
    struct Key {
        QByteArray group, country, state, city;
        std::uint64_t age; // larger: added later, so sorted first among equals
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };
    using Map = std::map<Key, std::unique_ptr<zPelServerEntry>, KeyLess>;

  public:
    class const_iterator {
      public:
        explicit const_iterator(Map::const_iterator it) : it_(it) {}
        const zPelServerEntry& operator*() const { return *it_->second; }
        const zPelServerEntry* operator->() const { return it_->second.get(); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }

      private:
        Map::const_iterator it_;
    };

    zPelServerList() = default;
    // Copies of the source's entries that match the mask's wildcard fields
    // (group, country, state, city, server; an empty one matches all).
    zPelServerList(const zPelServerList& source, const zPelServerEntry* mask);
    zPelServerList(const zPelServerList&) = delete;
    zPelServerList& operator=(const zPelServerList&) = delete;

    // <0, 0, >0 as strcmp of the first of group, country, state and city
    // that differs.
    static int compareItems(const zPelServerEntry& a, const zPelServerEntry& b);
    void add(const zPelServerEntry& entry);
    // Removes the entry the pointer names (one of this list's).
    bool remove(const zPelServerEntry* entry);
    // The first entry with the same six fields, null when none.
    const zPelServerEntry* find(const zPelServerEntry& like) const;
    // One ".servers" line: six colon-separated fields (more are dropped),
    // an empty field left null.
    void addLine(const QByteArray& line);
    // 0 read (merged into the list), -1 not opened.
    int readFile(const char* path);
    // 0 written, -1 failed; the file is replaced whole or not at all.
    int writeFile(const char* path) const;
    void clear();

    int count() const { return int(map_.size()); }
    const_iterator begin() const { return const_iterator(map_.begin()); }
    const_iterator end() const { return const_iterator(map_.end()); }

  private:
    void forget(Map::iterator it);

    Map map_;
    std::uint64_t added_ = 0;
    // Non-empty server names to their entry.
    QHash<QByteArray, Map::iterator> byServer_;
    // The entries whose server is empty, in list order: lines without a
    // server add them without replacing, so there may be many.
    std::set<Key, KeyLess> emptyServers_;
};

// Adds the entries of the "[Servers]" section of a servers.ini file; false,
// after an error box, when the file cannot be opened.
bool zPelMircServerParse(const char* path, zPelServerList* list);
