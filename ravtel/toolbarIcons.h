// The tool bar's pictures by their old KDE names: the desktop theme's icon
// where the theme has one, the viewer's own picture otherwise.
#pragma once

#include <QIcon>
#include <QString>

// A null icon for a name the viewer has no picture for.
QIcon ravtelIcon(const QString& kdeName);
