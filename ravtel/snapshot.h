// Snapshot files: the next free numbered name, written as JPEG or PPM.
#pragma once

#include <QString>

// Writes the frame (width x height pixels, blue-green-red, turned to
// red-green-blue in place) as prefix + counter in hexadecimal + ".jpg"
// for format 1, ".pnm" for any other. Returns the file name, empty when
// nothing was written (a warning says why).
QString writeSnapshot(const QString& prefix, unsigned& counter, unsigned char* frame, int width,
                      int height, int format, int quality);
