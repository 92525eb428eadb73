// Text crossing between the IRC client's bytes and Qt's drawn strings: the
// protocol, resources and markup stay QByteArray (null stays apart from
// empty); only what a widget draws or edits becomes a QString.
#pragma once

#include <QByteArray>
#include <QString>

// Bytes to drawn text: UTF-8 when the bytes are valid UTF-8, else Latin-1
// (old IRC peers send 8-bit text that is no UTF-8).
QString xToDisplay(const QByteArray& bytes);
QString xToDisplay(const char* bytes);

// Edited text back to bytes, always UTF-8.
QByteArray xFromDisplay(const QString& text);
