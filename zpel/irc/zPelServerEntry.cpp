// Server entries and the servers.ini line parser (see zPelServerEntry.h).
#include "zPelServerEntry.h"

#include <cctype>
#include <cstring>

namespace {
QByteArray nonNull(const QByteArray& s) {
    return s.isNull() ? QByteArray("") : s;
}

// Reads through a servers.ini line; every field is taken where the last
// one stopped.
struct Cursor {
    const QByteArray& L;
    int pos = 0;
    // Up to the first of the stop characters, or to `limit` (a position,
    // -1 for none); an empty take stays null.
    QByteArray upTo(const char* stops, int limit = -1) {
        const int start = pos;
        // strchr also finds the terminating NUL of its stop text, so a NUL byte in the line is
        // tested for first and does not end a field. With no stop characters only the limit or the
        // end of the line stops the take.
        while (pos < L.size() && pos != limit && !(L[pos] && std::strchr(stops, L[pos])))
            ++pos;
        return pos > start ? L.mid(start, pos - start) : QByteArray();
    }
    void skip(char c) {
        while (pos < L.size() && (L[pos] == c || std::isspace(uchar(L[pos]))))
            ++pos;
    }
};
} // namespace

// Keeps null fields null, unlike the copy constructor; zPelServerList::add relies on that to tell
// a line without a server from an entry with an empty text.
zPelServerEntry::zPelServerEntry(const QByteArray& group, const QByteArray& country,
                                 const QByteArray& state, const QByteArray& city,
                                 const QByteArray& server, const QByteArray& ports)
    : country_(country), state_(state), city_(city), server_(server), ports_(ports), group_(group) {
}

zPelServerEntry::zPelServerEntry(const zPelServerEntry& other)
    : country_(nonNull(other.country_)), state_(nonNull(other.state_)), city_(nonNull(other.city_)),
      server_(nonNull(other.server_)), ports_(nonNull(other.ports_)),
      group_(nonNull(other.group_)) {}

zPelServerEntry& zPelServerEntry::operator=(const zPelServerEntry& other) {
    if (this != &other) {
        // Going through the copy constructor turns null fields into empty texts here too, and id_
        // keeps its value.
        zPelServerEntry copy(other);
        country_ = copy.country_;
        state_ = copy.state_;
        city_ = copy.city_;
        server_ = copy.server_;
        ports_ = copy.ports_;
        group_ = copy.group_;
    }
    return *this;
}

QByteArray zPelServerEntry::field(int column) const {
    switch (column) {
    case 0:
        return group_;
    case 1:
        return country_;
    case 2:
        return state_;
    case 3:
        return city_;
    case 4:
        return server_;
    case 5:
        return ports_;
    default:
        return QByteArray();
    }
}

// A line such as n1=Net:US, CA, TownSERVER:host:6667GROUP gives id n1, group Net, country US,
// state CA, city Town, server host and ports 6667, the G ending the ports.
zPelServerEntry::zPelServerEntry(const QByteArray& L) {
    static const char marker[] = "SERVER:";
    Cursor c{L};
    id_ = c.upTo("=");
    if (c.pos < L.size()) ++c.pos;
    group_ = c.upTo(":");
    c.skip(':');
    country_ = c.upTo(",");
    c.skip(',');
    int mark = L.indexOf(marker, c.pos);
    state_ = c.upTo(",", mark);
    if (mark < 0 || c.pos != mark) c.skip(',');
    mark = L.indexOf(marker, c.pos);
    if (mark >= 0) {
        city_ = c.upTo("", mark);
        c.pos = mark + int(sizeof marker) - 1;
    }
    // With a single place name, as in US, TownSERVER:host, the state take has run up to the marker
    // and the city is empty, so that name moves to the city. Without a marker the same happens,
    // and the server is read after the comma.
    if (city_.isEmpty()) {
        city_ = state_;
        state_ = QByteArray();
    }
    server_ = c.upTo(":");
    c.skip(':');
    ports_ = c.upTo("G");
}
