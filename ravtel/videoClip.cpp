// The three format tables; each ends with a row whose palette column holds
// the number of rows before it.
#include "videoClip.h"

#include "aviVideoClip.h"
#include "ppmVideoClip.h"
#include "rawVideoClip.h"

#include <cstdio>
#include <cstring>

// Ties a kind of clip to its formats and to the object that writes it. clipTypes leads from a kind
// number to one of the format tables, clipFormatRow picks a checked row from it, and frameBytes
// turns that row's fraction into a buffer size. makeVideoClip uses the same kind numbers in its
// switch, so a new kind needs a row and a case that agree.
const clipFormat aviFormats[] = {
    {".avi", "15 bit palette", 6, 2, 1, 0},
    {".avi", "24 bit palette", 4, 3, 1, 0},
    {".avi", "32 bit palette", 5, 4, 1, 0},
    {nullptr, nullptr, 3, 0, 1, 0},
};

const clipFormat frameFileFormats[] = {
    {".ppm", "ppm files (24 bit)", 4, 3, 1, 1},
    {".pgm", "pgm files (8 bit)", 1, 1, 1, 0},
    {".jpeg", "jpeg files (24 bit)", 4, 3, 1, 1},
    {nullptr, nullptr, 3, 0, 1, 0},
};

const clipFormat rawFormats[] = {
    {".rgb", "24 bit palette ", 4, 3, 1, 1}, {".gray", "grey palette", 1, 1, 1, 0},
    {".411", "YUV411", 7, 3, 2, 3},          {".422", "YUV422", 7, 2, 1, 2},
    {".raw", "raw data", 12, 1, 1, 0},       {nullptr, nullptr, 5, 0, 1, 0},
};

// The clip options dialog uses a kind's position in its list as the type number, so the rows stay
// in the order 0, 1, 2.
const clipType clipTypes[] = {
    {0, "avi video+audio", aviFormats},
    {1, "file streaming", frameFileFormats},
    {2, "raw video data", rawFormats},
    {-1, nullptr, nullptr},
};

const clipFormat* clipFormatRow(int type, int row) {
    for (const clipType* t = clipTypes; t->type != -1; ++t) {
        if (t->type != type) continue;
        int count = 0;
        while (t->formats[count].extension)
            ++count;
        // The end row is never handed out: kind 0 has rows 0 to 2, and row 3 gives null.
        return row >= 0 && row < count ? &t->formats[row] : nullptr;
    }
    return nullptr;
}

long frameBytes(const clipFormat& f, int width, int height) {
    // Dividing last keeps the fraction exact: a .411 frame of 320 x 240 takes 76800 * 3 / 2 =
    // 115200 bytes.
    return static_cast<long>(width) * height * f.numerator / f.denominator;
}

std::string withExtension(const char* name, const char* extension) {
    std::string n = name;
    if (!std::strstr(name, extension)) n += extension;
    return n;
}

std::unique_ptr<videoClip> makeVideoClip(int type) {
    switch (type) {
    case 0:
        return std::make_unique<aviVideoClip>();
    case 1:
        return std::make_unique<ppmVideoClip>();
    case 2:
        return std::make_unique<rawVideoClip>();
    default:
        return nullptr;
    }
}

void videoClip::report(const char* what, const std::string& object, int err) {
    problemText = std::string(what) + ": " + object + ": " + std::strerror(err);
    std::fprintf(stderr, "%s\n", problemText.c_str());
}
