// One line of a list file as it is on disk: every byte up to and with its
// newline (or up to the end of the file), NUL bytes included, so that a
// damaged line never joins the next one, whatever its length.
#pragma once

#include <QByteArray>

#include <cstdio>

// False at the end of the file, with nothing read.
bool zPelReadLine(FILE* f, QByteArray& line);
