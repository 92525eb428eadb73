// The IRC server connection (see zPelSocket.h).
#include "zPelSocket.h"

// Joins the TCP socket to the parser by signals. A received block goes through rawSocketDataIn
// into the parser, whose lines come back as socketDataOut, enter parseLine through socketDataIn
// and leave as records by ircServerMessage. Records to send are formatted and handed to the base
// by sendToServer.
zPelSocket::zPelSocket(const xWidgetResInfo* path, QObject* statusReceiver, const char* host,
                       const char* service, QObject* progressReceiver, const char* statusSlot,
                       const char* progressSlot, int* error)
    : xSocketTCP(path, statusReceiver, host, service, progressReceiver, statusSlot, progressSlot,
                 error),
      parser_([this](zPelMessage* m) { emit ircServerMessage(m); },
              [this](const QByteArray& line) { emit socketDataOut(line); },
              [this](const QByteArray& note) { emit statusNote(note); }),
      sink_([this](zPelMessage* m) { emit ircServerMessage(m); }) {
    // After a failed start the signals stay unconnected; a null error pointer skips this test.
    if (error && *error) return;
    connect(this, &zPelSocket::socketDataOut, this, &zPelSocket::socketDataIn);
    // The binary chunks carry their length, so a NUL hides nothing behind it.
    connect(this, &xSocketTCP::readFromSocketBin, this, &zPelSocket::rawSocketDataIn);
    // The cast picks the const char* form of sendToSocket.
    connect(this, &zPelSocket::sendToServer, this,
            static_cast<void (xSocketTCP::*)(const char*)>(&xSocketTCP::sendToSocket));
}

QByteArray zPelSocket::translateMessage(const QByteArray& text, zPelSocket* socket,
                                        zPelMessage* msg) {
    return zPelParser::translate(text, socket ? &socket->sink_ : nullptr, msg);
}

void zPelSocket::sendIrcServerMessage(zPelMessage* msg) {
    if (!msg) return;
    const QByteArray line = zPelParser::formatLine(*msg);
    // The pointer is good only while line lives, so receivers must be connected directly or copy
    // the text.
    emit sendToServer(line.constData());
}

void zPelSocket::rawSocketDataIn(xSocketBuffer block) {
    parser_.rawData(block.data, block.length);
}

void zPelSocket::socketDataIn(QByteArray line) {
    parser_.parseLine(line);
}
