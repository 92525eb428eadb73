// Old KDE icon names have no place in today's themes; each maps to the
// theme name of the same meaning, with the viewer's picture behind it.
#include "toolbarIcons.h"

#include <QFile>

QIcon ravtelIcon(const QString& kdeName) {
    static const struct {
        const char* kde;
        const char* theme;
    } themed[] = {
        {"forward.xpm", "go-next"},
        {"back.xpm", "go-previous"},
        {"transform.xpm", "zoom-fit-best"},
        {"viewzoom.xpm", "view-fullscreen"},
        {"exit.xpm", "application-exit"},
        {"filenew.xpm", "document-new"},
        {"editpaste.xpm", "edit-paste"},
        {"editcut.xpm", "edit-cut"},
        {"up.xpm", "go-up"},
        {"down.xpm", "go-down"},
        {"delete.xpm", "edit-delete"},
    };
    QString own = kdeName.startsWith("ravtel_") ? kdeName : "ravtel_" + kdeName;
    QString path = ":/ravtel/" + own;
    if (!QFile::exists(path)) return QIcon();
    QIcon fallback(path);
    for (const auto& t : themed)
        if (kdeName == t.kde) return QIcon::fromTheme(t.theme, fallback);
    return fallback;
}
