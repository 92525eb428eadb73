// The user's defaults: "TAG = value" lines read from a text file, looked up
// by tag without regard to case, and expanded on request ($name from the
// table or the environment, backslash character codes).  Values are bytes,
// as they go out to IRC servers.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdio>
#include <deque>

#include "xDefltEntry.h"

// Decodes one character of escape notation ("\101", "\0101", "\x41", or a
// plain character); end, when given, receives the position after it.
char strtoc(const char* text, char** end);

class xDefaults {
  public:
    using ValueFilter = const char* (*)(const QString&);

    xDefaults();
    ~xDefaults();
    xDefaults(const xDefaults&) = delete;
    xDefaults& operator=(const xDefaults&) = delete;

    // Stores the built-in lines (null-terminated, may be null), then every
    // complete line of the file (may be null; it stays open).
    void load(FILE* file, const char** builtinLines);
    void addLine(const char* line);
    void addLine(const QByteArray& line);
    static xDefltEntry parseLine(const QByteArray& line);

    // Null when the tag is missing.  Expanded values live in one string all
    // tables share, valid until the next expanding get.
    const char* get(const char* tag, bool expand) const;
    bool get(const QByteArray& tag, QByteArray& out, bool expand) const;
    const char* value(const char* tag) const;
    void set(const char* tag, const char* value);
    void setEntry(const QByteArray& tag, const QByteArray& value);
    const xDefltEntry* findEntry(const QByteArray& key) const;
    // self is the tag whose value this is: a reference to it is no default
    // (it would expand itself without end) but the environment's variable.
    QByteArray expandEntry(const QByteArray& value, const QByteArray& self = QByteArray()) const;
    ValueFilter setValueFilter(ValueFilter filter);

    int count() const { return int(entries_.size()); }
    const xDefltEntry& entry(int i) const { return entries_[size_t(i)]; }

    // The application's table, null before one is built.
    static xDefaults* instance();

    // A value naming itself, directly or round about, stops after this many
    // replacements, the rest left as it stands.
    static constexpr int maxExpansions = 100;

  private:
    // Entries in the order first stored (a deque keeps them in place), found
    // through an index by tag, so a long file loads in linear time.
    std::deque<xDefltEntry> entries_;
    QHash<QByteArray, size_t> index_;
    ValueFilter filter_ = nullptr;
};
