// Each frame file is created when its frame arrives; the number in the
// path counts up by itself.
#include "ppmVideoClip.h"

#include "jpegWriter.h"
#include "pixelConverters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Writes a clip as a run of numbered image files, one for each frame. openClip looks up the format
// row and builds the first path from the name and 00000; writeFrame then creates the file at that
// path, moves the path on with advanceNumber and writes the pixels. A failed frame sets stop,
// after which no more files are created. A format without a row writes nothing, but its frames are
// still counted.
void advanceNumber(std::string& path) {
    size_t i = path.find_last_of("0123456789");
    if (i == std::string::npos) return;
    for (;;) {
        if (path[i] != '9') {
            ++path[i];
            return;
        }
        // A 9 turns to 0 and carries to the digit on its left, so 00199 becomes 00200.
        path[i] = '0';
        if (i == 0 || path[i - 1] < '0' || path[i - 1] > '9') return;
        --i;
    }
}

int ppmVideoClip::openClip(const char* name, MOVIE_PARAMS* p) {
    rowNumber = p->format;
    row = clipFormatRow(1, p->format);
    const char* ext = row ? row->extension : "";
    path = withExtension((std::string(name) + "00000").c_str(), ext);
    std::snprintf(p->extension, sizeof p->extension, "%s", ext);
    extensionText = ext;
    file = path;
    params = *p;
    if (row) buffer.assign(static_cast<size_t>(frameBytes(*row, p->width, p->height)), 0);
    return 0;
}

namespace {

FILE* create(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::fprintf(stderr, "%s: %s: %s\n", "open", path.c_str(), std::strerror(errno));
    return f;
}

} // namespace

int ppmVideoClip::writeFrame(const unsigned char* frame) {
    const int w = params.width, h = params.height;
    const long n = static_cast<long>(w) * h;
    if (!row) {
        ++frames;
        return 0;
    }
    if (rowNumber == 2) swapBlueRed(frame, buffer.data(), n);
    if (stop) return -1;
    FILE* f = create(path);
    if (!f) {
        stop = true;
        return -1;
    }
    // The path moves on before the write is known to succeed, so this copy is what a failed frame
    // removes.
    const std::string written = path;
    advanceNumber(path);
    bool ok = true;
    if (rowNumber == 1) {
        ok = std::fprintf(f, "P5\n%d %d\n255\n", w, h) > 0 &&
             std::fwrite(frame, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
    } else if (rowNumber == 0) {
        ok = std::fprintf(f, "P6\n%d %d\n255\n", w, h) > 0;
        // PPM wants red first. The result has three bytes a pixel, so 320 by 240 writes 230400
        // bytes after the header.
        swapBlueRed(frame, buffer.data(), n);
        ok = ok && std::fwrite(buffer.data(), 1, static_cast<size_t>(n * 3), f) ==
                       static_cast<size_t>(n * 3);
    } else {
        QString why;
        ok = writeJpeg(f, buffer.data(), w, h, 75, why);
    }
    // Closing flushes what stdio still holds, so a full disk may show only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        report("write", file, errno ? errno : EIO);
        // The stream ends at its first failed frame, which leaves no file.
        std::remove(written.c_str());
        stop = true;
        return -1;
    }
    ++frames;
    return 0;
}
