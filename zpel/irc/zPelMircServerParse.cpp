// Import of the "[Servers]" section of a servers.ini file into the server
// list.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "xMessageBox.h"
#include "zPelServerList.h"

// Reads the file line by line, skips everything up to and including the first line that contains
// "[Servers]", and adds each later line to the list as an entry, leaving out blank lines and ";"
// comments. A file without that section still returns true and adds nothing.
bool zPelMircServerParse(const char* path, zPelServerList* list) {
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        const char* why = std::strerror(errno);
        QByteArray text("Error: Could not open Server File \"");
        text += path ? path : "";
        text += "\":";
        text += why;
        xMessageBox::message("Error", text.constData());
        return false;
    }
    bool inSection = false;
    QByteArray line;
    char buf[4096];
    for (;;) {
        // Whole lines, however long.
        line.clear();
        while (std::fgets(buf, sizeof buf, f)) {
            line.append(buf, int(std::strlen(buf)));
            if (line.endsWith('\n')) break;
        }
        if (line.isEmpty()) break;
        if (!inSection) {
            inSection = line.contains("[Servers]");
            continue;
        }
        // The line end is still counted here, so a blank "\n" or "\r\n" has at most two
        // characters.
        if (line.size() <= 2 || line.startsWith(';')) continue;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (list) list->add(zPelServerEntry(line));
    }
    std::fclose(f);
    return true;
}
