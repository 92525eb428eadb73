// What the program's start-up reads before any window exists: its built-in
// resource lines, the defaults file and the icon.  A file in the working
// directory counts only when it is the user's own and no one else may write
// it, so a file left in a shared directory cannot set the identity or the
// automatic answers.
#pragma once

#include <QByteArray>

#include <cstdio>
#include <functional>

// The 52 built-in resource lines, null-terminated.
extern const char* const zPelBuiltInResources[];

// True when the file is a regular file owned by the effective user and not
// writable by group or others.
bool zPelOwnFile(int fd);

// "zPel.defaults" in the working directory when it is the user's own, else
// "$HOME/.zPel" when HOME is set; null when neither opens.  The caller closes
// the file.
FILE* zPelOpenDefaults();

// The first of the ";"-separated directories (an empty element ends the
// list) where `file` loads by `load`; a directory is used as written, a "/"
// put between.  Relative paths lie in the working directory and count only
// when the file is the user's own.  Empty when none loads.
QByteArray zPelFindIcon(const char* file, const char* dirs,
                        const std::function<bool(const QByteArray& path)>& load);
