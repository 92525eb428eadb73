// One IRC server the user can pick: its network, location, host and ports,
// as the ".servers" file and a servers.ini import give them.  Fields are
// 8-bit text; a field never set is null, which matters when entries replace
// one another by server name.
#pragma once

#include <QByteArray>

class zPelServerEntry {
  public:
    zPelServerEntry() = default;
    zPelServerEntry(const QByteArray& group, const QByteArray& country, const QByteArray& state,
                    const QByteArray& city, const QByteArray& server, const QByteArray& ports);
    // One servers.ini line, its line end already dropped.
    explicit zPelServerEntry(const QByteArray& iniLine);
    // The six fields, not the id; an empty field becomes the empty text.
    zPelServerEntry(const zPelServerEntry& other);
    zPelServerEntry& operator=(const zPelServerEntry& other);

    QByteArray id() const { return id_; }
    QByteArray group() const { return group_; }
    QByteArray country() const { return country_; }
    QByteArray state() const { return state_; }
    QByteArray city() const { return city_; }
    QByteArray server() const { return server_; }
    QByteArray ports() const { return ports_; }
    // By column of the server table: group, country, state, city, server,
    // ports (0 to 5); null past them.
    QByteArray field(int column) const;
    void setGroup(const char* t) { group_ = t; }
    void setCountry(const char* t) { country_ = t; }
    void setState(const char* t) { state_ = t; }
    void setCity(const char* t) { city_ = t; }
    void setServer(const char* t) { server_ = t; }
    void setPorts(const char* t) { ports_ = t; }

  private:
    QByteArray id_, country_, state_, city_, server_, ports_, group_;
};
