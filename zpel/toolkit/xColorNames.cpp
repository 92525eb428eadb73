// X colour name lookup on the system's colour list (see xColorNames.h).
#include "xColorNames.h"

#include <QHash>

#include <cctype>

#include <cstdio>
#include <cstring>

// Finds colours in a hash that the first lookup fills from the system list; stored and requested
// names pass through key, so "Navy Blue" and "navyblue" meet.
static QByteArray key(const QByteArray& name) {
    QByteArray k;
    k.reserve(name.size());
    for (char c : name)
        if (c != ' ' && c != '\t') k += char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

static QHash<QByteArray, QRgb> loadList() {
    QHash<QByteArray, QRgb> names;
    static const char* const files[] = {"/usr/share/X11/rgb.txt", "/etc/X11/rgb.txt"};
    for (const char* file : files) {
        FILE* f = std::fopen(file, "r");
        if (!f) continue;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            int r, g, b, used = 0;
            // %n stores the characters read so far but is not counted in the result: three numbers
            // give 3, and line + used is where the name starts.
            if (line[0] == '!' || std::sscanf(line, "%d %d %d %n", &r, &g, &b, &used) != 3)
                continue;
            QByteArray name = QByteArray(line + used).trimmed();
            if (!name.isEmpty()) names.insert(key(name), qRgb(r, g, b));
        }
        std::fclose(f);
        // The first file that opens is the only one read.
        break;
    }
    return names;
}

QColor xNamedColor(const QByteArray& name) {
    static const QHash<QByteArray, QRgb> names = loadList();
    auto it = names.constFind(key(name));
    return it == names.constEnd() ? QColor() : QColor(*it);
}
