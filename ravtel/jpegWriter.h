// JPEG files of red-green-blue frames through libjpeg, whose errors come
// back as a false result instead of ending the program.
#pragma once

#include <QString>
#include <cstdio>

// False with errno's text or the library's in why.
bool writeJpeg(FILE* f, unsigned char* frame, int width, int height, int quality, QString& why);
