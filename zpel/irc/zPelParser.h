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
    using Note = std::function<void(const QByteArray&)>;

    // Servers send lines of at most 512 bytes; a longer one keeps this many
    // (its line end included) and the rest of it is dropped, so one hostile
    // line cannot hold up everything behind it.
    enum { maxLine = 8192 };

    // lines gets every finished line; without it the parser parses them
    // itself.  note gets one status line for every line that was cut.
    explicit zPelParser(Sink records, LineSink lines = nullptr, Note note = nullptr);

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
    Note note_;
    QByteArray socketBuffer_;
    long long dropped_ = 0; // bytes cut from the line being assembled
};
