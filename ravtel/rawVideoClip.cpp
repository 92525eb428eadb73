// A raw file holds nothing but frames: its size is the frame count times
// the frame bytes.
#include "rawVideoClip.h"

#include "pixelConverters.h"
#include "writeAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Writes a clip as bare frames in one file that stays open from openClip to closeClip. The format
// row gives the extension, the frame size and the conversion. writeFrame converts into a buffer
// sized once for a single frame, or passes the frame through, and appends it.
int rawVideoClip::openClip(const char* name, MOVIE_PARAMS* p) {
    row = clipFormatRow(2, p->format);
    if (!row) return -1;
    file = withExtension(name, row->extension);
    std::snprintf(p->extension, sizeof p->extension, "%s", row->extension);
    extensionText = row->extension;
    params = *p;
    bytes = frameBytes(*row, p->width, p->height);
    buffer.assign(static_cast<size_t>(bytes), 0);
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s: %s", "open", file.c_str(), std::strerror(errno));
        return -1;
    }
    return 0;
}

int rawVideoClip::writeFrame(const unsigned char* frame) {
    // openClip opens the file only after row and buffer are set, and the code below needs both.
    if (fd < 0) return -1;
    const unsigned char* out = buffer.data();
    long n = static_cast<long>(params.width) * params.height;
    switch (row->conversion) {
    case 1:
        swapBlueRed(frame, buffer.data(), n);
        break;
    case 2:
        packedToPlanar422(frame, buffer.data(), n);
        break;
    // For 320 by 240 the planes take 76800, 19200 and 19200 bytes.
    case 3:
        packedToPlanar420(frame, buffer.data(), params.width, params.height);
        break;
    // Nothing is copied here, so the caller's frame must hold the full frame size.
    default:
        out = frame;
    }
    if (!write_all(fd, out, static_cast<size_t>(bytes))) {
        std::fprintf(stderr, "%s: %s: %s", "write", file.c_str(), std::strerror(errno));
        return -1;
    }
    ++frames;
    return 0;
}

// Setting fd to -1 makes a second call harmless; the destructor calls this again after an explicit
// close.
void rawVideoClip::closeClip() {
    if (fd >= 0) close(fd);
    fd = -1;
    buffer.clear();
}
