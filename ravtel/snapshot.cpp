// Snapshots are created exclusively, so an existing file of the same
// number is never truncated; a failed write is reported and its file removed.
#include "snapshot.h"

#include "jpegWriter.h"

#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

void swapRedBlue(unsigned char* p, long pixels) {
    for (long i = 0; i < pixels; ++i, p += 3)
        std::swap(p[0], p[2]);
}

} // namespace

QString writeSnapshot(const QString& prefix, unsigned& counter, unsigned char* frame, int width,
                      int height, int format, int quality) {
    const char* ext = format == 1 ? ".jpg" : ".pnm";
    QString name;
    int fd = -1;
    for (;;) {
        name = prefix + QString::asprintf("%03x", counter) + ext;
        fd = open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0664);
        if (fd >= 0 || errno != EEXIST) break;
        ++counter;
    }
    if (fd < 0) {
        qWarning("screen: Can't open file %s: %s", qPrintable(name), std::strerror(errno));
        return {};
    }
    FILE* f = fdopen(fd, "wb");
    swapRedBlue(frame, static_cast<long>(width) * height);
    QString why;
    errno = 0;
    bool ok = f != nullptr;
    if (ok && format == 1) {
        ok = writeJpeg(f, frame, width, height, quality, why);
    } else if (ok) {
        size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        ok = std::fprintf(f, "P6\n%d\n%d\n255\n", width, height) > 0 &&
             std::fwrite(frame, 1, bytes, f) == bytes;
        // The picture belongs to whoever started the viewer.
        [[maybe_unused]] int owned = fchown(fd, getuid(), getgid());
    }
    if (!f)
        close(fd);
    else if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        if (why.isEmpty()) why = std::strerror(errno ? errno : EIO);
        qWarning("screen: Can't write file %s: %s", qPrintable(name), qPrintable(why));
        // A picture cut short is no snapshot: no file is left for it.
        unlink(QFile::encodeName(name).constData());
        return {};
    }
    return name;
}
