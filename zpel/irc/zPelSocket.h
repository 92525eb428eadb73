// The client's connection to one IRC server: the toolkit's TCP socket plus
// line framing, parsing into records (CTCP segments as records of their
// own) and formatting of records to send.
#pragma once

#include "xSocketTCP.h"
#include "zPelMessage.h"
#include "zPelParser.h"

class zPelSocket : public xSocketTCP {
    Q_OBJECT
  public:
    // error: 0 when the connect runs, else the base's code (and nothing is
    // wired).
    zPelSocket(const xWidgetResInfo* path, QObject* statusReceiver, const char* host,
               const char* service, QObject* progressReceiver, const char* statusSlot,
               const char* progressSlot, int* error);

    // Received text to window markup; with a socket and a PRIVMSG or NOTICE
    // record its CTCP segments leave through that socket's ircServerMessage.
    static QByteArray translateMessage(const QByteArray& text, zPelSocket* socket,
                                       zPelMessage* msg);
    const QByteArray& socketBuffer() const { return parser_.socketBuffer(); }

  public slots:
    void sendIrcServerMessage(zPelMessage* msg);
    void rawSocketDataIn(xSocketBuffer block);
    void socketDataIn(QByteArray line);

  signals:
    void ircServerMessage(zPelMessage* msg);
    void sendToServer(const char* line);
    void socketDataOut(QByteArray line);
    // A line for the status window (a received line that was cut).
    void statusNote(QByteArray text);

  private:
    zPelParser parser_;
    zPelParser::Sink sink_;
};
