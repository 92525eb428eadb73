// Small string-list helpers of the resource module: splitting a ":" list,
// whole-text pattern tests and membership.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Appends the pieces of a ":"-separated text; ";" ends it, "\" quotes the
// next character, double quotes are dropped, a ":" always ends a piece (even
// an empty one), a non-empty rest is the last piece.
void buildList(QByteArrayList& list, const char* text);
// True when there are no patterns, the text is empty, or a pattern (a
// case-sensitive regular expression) matches the whole text.
bool testString(const QByteArrayList& patterns, const QString& text);
// True when the list holds the text byte for byte (null equals only null).
bool inList(const QByteArrayList& list, QByteArray text);
