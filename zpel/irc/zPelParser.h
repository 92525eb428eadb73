// The wire side of the server connection without the socket: received
// chunks into lines, lines into message records with their CTCP segments
// split off, records into protocol lines.
#pragma once

#include <QByteArray>
#include <functional>

#include "zPelMessage.h"

class zPelParser {
  public:
    using Sink = std::function<void(zPelMessage*)>;
    using LineSink = std::function<void(const QByteArray&)>;

    // lines gets every finished line; without it the parser parses them itself.
    explicit zPelParser(Sink records, LineSink lines = nullptr);

    // One received chunk; NUL bytes are dropped.
    void rawData(const char* data, int length);
    // One finished line, ending in LF.
    void parseLine(const QByteArray& line);

    // Received text to window markup; with a sink and a PRIVMSG or NOTICE
    // record, CTCP segments are emitted as records of their own on the way.
    static QByteArray translate(const QByteArray& text, const Sink* sink, zPelMessage* msg);
    // The protocol line of a record, LF included.
    static QByteArray formatLine(const zPelMessage& msg);

    const QByteArray& socketBuffer() const { return socketBuffer_; }

  private:
    Sink records_;
    LineSink lines_;
    QByteArray socketBuffer_;
};
