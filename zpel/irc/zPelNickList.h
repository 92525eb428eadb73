// A channel's members as a chain in order of arrival, matched by name (case
// and the "@" operator mark aside) or by address.  Names are also indexed,
// so a NAMES reply of thousands merges in time proportional to its size.
#pragma once

#include <QByteArray>

#include <vector>

class zPelNickListEntry {
  public:
    // The nickname is the name up to its first white space.
    explicit zPelNickListEntry(const char* name, zPelNickListEntry* after = nullptr);
    // Copies the other's nickname without its operator mark, and its address.
    explicit zPelNickListEntry(const zPelNickListEntry& other, zPelNickListEntry* after = nullptr);
    zPelNickListEntry() = default;
    zPelNickListEntry& operator=(const zPelNickListEntry&) = delete;
    ~zPelNickListEntry();

    const char* getNick(bool fullName) const;
    // The nickname with its operator mark, to share rather than copy.
    const QByteArray& fullNick() const { return nick_; }
    void setNick(const char* text);
    void setAddress(const char* text);
    const char* address() const;
    zPelNickListEntry* next() const { return next_; }
    zPelNickListEntry* prev() const { return prev_; }
    void insertAfter(zPelNickListEntry* other);
    void unlink();
    bool is(const char* text, bool byName) const;

  private:
    // Three words, the smallest block the allocator hands out beyond one:
    // a channel of ten thousand has as many entries.  The rare address is
    // kept beside the entries (see zPelNickList.cpp).
    zPelNickListEntry* next_ = nullptr;
    zPelNickListEntry* prev_ = nullptr;
    QByteArray nick_;
};

class zPelNickList {
  public:
    zPelNickList() = default;
    zPelNickList(const zPelNickList&) = delete;
    zPelNickList& operator=(const zPelNickList&) = delete;
    virtual ~zPelNickList();

    virtual void merge(const char* text, char separator);
    virtual void merge(zPelNickListEntry* entry);
    virtual void remove(const char* text, bool deleteEntry, char separator);
    virtual void remove(zPelNickListEntry* entry, bool deleteEntry);
    virtual zPelNickListEntry* next(zPelNickListEntry* entry) const;
    // Valid until the next join.
    virtual const char* nicks(char separator, bool fullName);
    virtual const char* addresses(char separator);

    bool is(const char* text, bool byName) const { return find(text, byName) != nullptr; }
    zPelNickListEntry* find(const char* text, bool byName) const;
    int count() const;

  protected:
    void deleteAll();
    zPelNickListEntry* last() const;

  private:
    void append(zPelNickListEntry* entry);
    // The entry whose name has the name key of the text (its first name
    // upper-cased, without the operator mark), if any.
    zPelNickListEntry* indexed(const char* text) const;
    // A later entry of the same name takes the name over.
    void index(zPelNickListEntry* entry);
    // Only while the entry holds its name in the index.
    void unindex(zPelNickListEntry* entry);
    void reindex(size_t slots);

    zPelNickListEntry* head_ = nullptr;
    zPelNickListEntry* tail_ = nullptr;
    // The entries by name key, one a key, in an open table of pointers
    // (linear probing, at most three quarters full): a big channel's index
    // costs little more than a pointer a member, with no copy of any key
    // and no node of its own.
    std::vector<zPelNickListEntry*> slots_;
    size_t indexed_ = 0;
    QByteArray joined_;
};

// The first name of a text: up to the separator, white space or the end.
QByteArray zPelFirstName(const char* text, char separator);
