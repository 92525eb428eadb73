// Built-in resources, defaults file and icon lookup (see zPelStartup.h).
#include "zPelStartup.h"

#include <QList>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Supplies what start-up needs before windows exist: default resource lines, the defaults file and
// the icon's path. Files in the working directory pass through openOwn, which opens them first and
// then lets zPelOwnFile judge the open descriptor. The resource array has no stored length, so its
// closing null must stay last.
const char* const zPelBuiltInResources[] = {
    "ZPEL*PixMap: zPel.ppm",
    "ZPEL*PixMapPath: ./;~/;/usr/lib/zPel/;",
    "ZPEL*Font.Family: Helvetica",
    "ZPEL*Font.Size: 12",
    "ZPEL*Font.Weight: normal",
    "ZPEL*Menu.Font.Weight: Bold",
    "ZPEL*Popup.Font.Weight: Bold",
    "ZPEL*PushBtn.Font.Weight: Bold",
    "ZPEL*PushBtn.Background: #afafaf",
    "ZPEL*Background: 0xc3c3c3",
    "ZPEL*Forground: black",
    "ZPEL*BaseColor: light yellow",
    "ZPEL*TextColor: black",
    "ZPEL*AutoFocus: false",
    "ZPEL*MessageBox.Background: #a00000",
    "ZPEL*MessageBox.Forground: Yellow",
    "ZPEL*MessageBox.BaseColor: #a00000",
    "ZPEL*MessageBox.TextColor: Yellow",
    "ZPEL*MessageBox.Font.Weight: Bold",
    "ZPEL*MessageBox.Font.Size: 18",
    "ZPEL*ListBox.BaseColor: #b8b8b8",
    "ZPEL*MultiLine.Window.Background: #000090",
    "ZPEL*MultiLine.Window.HighColor: white",
    "ZPEL*MultiLine.Window.TextColor: grey72",
    "ZPEL*MessageDialog.Columns: 60",
    "ZPEL*MessageDialog.Lines: 7",
    "ZPEL*MessageDialog.PushBtn.Background: #afafaf",
    "ZPEL*MessageDialog*MultiLine.Window.Background: #bfbfbf",
    "ZPEL*MessageDialog*MultiLine.Window.BaseColor: #9f9f9f",
    "ZPEL*MessageDialog*MultiLine.Window.TextColor: Navy Blue",
    "ZPEL*MultiLine.Window.Font.Family: Fixed",
    "ZPEL*DccChat.Input.Font.Family: Fixed",
    "ZPEL*DccChat.Columns: 80",
    "ZPEL*DccChat.Lines: 11",
    "ZPEL*DccChat.MircColors: TRUE",
    "ZPEL*DccChat.CTCP2: False",
    "ZPEL*DccChat.Beep: FALSE",
    "ZPEL*MsgChat.Input.Font.Family: Fixed",
    "ZPEL*MsgChat.Columns: 80",
    "ZPEL*MsgChat.Lines.Channel: 22",
    "ZPEL*MsgChat.Lines.Nick: 11",
    "ZPEL*MsgChat.MircColors: TRUE",
    "ZPEL*MsgChat.CTCP2: False",
    "ZPEL*MsgChat.Beep: FALSE",
    "ZPEL*ServerDialog.Servers.Background: #bfbfbf",
    "ZPEL*ServerDialog.Font.Family: Fixed",
    "ZPEL*ServerDialog.ImportFile: servers.ini",
    "ZPEL*ServerDialog.ImportPath: ./",
    "ZPEL*ServerDialog.ImportFilter: *.ini",
    "ZPEL*ServerDialog.Filename: .servers",
    "ZPEL*ServerDialog.Path: /usr/lib/zPel",
    "ZPEL*ServerDialog.Filter: .*",
    nullptr};

// Takes a descriptor, not a path, so the file judged is the very one that will be read. The user's
// file with mode 0644 passes; with 0664 it fails for the group's write bit.
bool zPelOwnFile(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           !(st.st_mode & (S_IWGRP | S_IWOTH));
}

namespace {
// The working directory's file, open, when it is the user's own.
FILE* openOwn(const char* path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    if (!zPelOwnFile(fd)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "r");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; after a failure it
    // is still ours to close.
    if (!f) ::close(fd);
    return f;
}
} // namespace

// A file in the working directory that openOwn refuses counts as absent, and the search goes on to
// the home directory.
FILE* zPelOpenDefaults() {
    if (FILE* f = openOwn("zPel.defaults")) return f;
    const char* home = std::getenv("HOME");
    if (!home) return nullptr;
    return std::fopen((QByteArray(home) + "/.zPel").constData(), "r");
}

QByteArray zPelFindIcon(const char* file, const char* dirs,
                        const std::function<bool(const QByteArray& path)>& load) {
    if (!file || !dirs) return QByteArray();
    for (const QByteArray& dir : QByteArray(dirs).split(';')) {
        // A list that ends in ";" yields an empty last element, so the loop stops there at the
        // latest.
        if (dir.isEmpty()) break;
        QByteArray path = dir;
        // "/usr/lib/zPel" and "/usr/lib/zPel/" both give "/usr/lib/zPel/zPel.ppm" for the file
        // zPel.ppm.
        if (!path.endsWith('/')) path += '/';
        path += file;
        if (!path.startsWith('/')) {
            // Opened for the ownership test alone; load gets the path and does its own reading. A
            // refused file moves the search to the next directory.
            FILE* f = openOwn(path.constData());
            if (!f) continue;
            std::fclose(f);
        }
        if (load(path)) return path;
    }
    return QByteArray();
}
