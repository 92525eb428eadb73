// The X colour names ("grey72", "Navy Blue", "light yellow"), read once from
// the system's X colour list; case and blanks do not count, as in X.
#pragma once

#include <QByteArray>
#include <QColor>

// The named colour, or an invalid colour when the list does not hold it.
QColor xNamedColor(const QByteArray& name);
