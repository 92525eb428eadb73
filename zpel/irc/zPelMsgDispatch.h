// The one request dispatcher of the process: requests that expect numeric
// replies are remembered until their final reply, at most one per command
// on the wire, and every reply goes to the object that asked.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <list>
#include <memory>

#include "zPelMessage.h"

class zPelSocket;

class zPelMsgDispatchEntry : public QObject {
    Q_OBJECT
  public:
    bool is(const zPelMessage* msg) const;

    bool sent = false;
    QByteArray slot;
    zPelMessage request;
    QPointer<QObject> receiver;
    const int* replyCodes = nullptr; // zero-terminated
    qint64 sentAt = 0;

  signals:
    void gotResponse(zPelMessage* msg);
};

class zPelMsgDispatch {
  public:
    using Sender = std::function<void(zPelMessage*)>;
    using Clock = std::function<qint64()>; // milliseconds

    static zPelMsgDispatch& instance();

    // The connection records go out on; null drops every pending entry.
    void setSocket(zPelSocket* socket);
    // The same with a plain sender (null: none).
    void setSender(Sender sender);
    // slot is a SLOT() text; receiver and slot may be null.  Returns 1 when
    // remembered, 0 passed through, -1 unlisted.
    int dispatchMsg(QObject* receiver, const char* slot, zPelMessage* msg);
    // A request the client makes by itself (a member list refresh, a
    // notify WHO) goes only when no other did in the last backgroundGap ms
    // and the user sent nothing in that time, so that on a server that
    // holds back busy clients the user's own lines are never queued behind
    // them.  False (nothing sent) when it is not the turn.
    bool dispatchBackground(QObject* receiver, const char* slot, zPelMessage* msg);
    bool backgroundReady() const;
    static constexpr qint64 backgroundGap = 2000;
    // True when a remembered request with a receiver took the reply.
    bool proccessResponse(zPelMessage* msg);

    int pending() const { return int(list_.size()); }
    // Whether records go out at all: a registered connection is set.
    bool connected() const { return bool(sender_); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // A request on the wire this long without its final reply is dropped.
    static constexpr qint64 requestTimeout = 30000;

  private:
    zPelMsgDispatch();
    int dispatch(QObject* receiver, const char* slot, zPelMessage* msg);
    void send(zPelMsgDispatchEntry& e);
    void releaseNext();
    void dropStale();
    bool anySent(int rspCode) const;

    std::list<std::unique_ptr<zPelMsgDispatchEntry>> list_;
    Sender sender_;
    QPointer<zPelSocket> socket_;
    Clock clock_;
    qint64 lastForeground_ = -backgroundGap, lastBackground_ = -backgroundGap;
};
