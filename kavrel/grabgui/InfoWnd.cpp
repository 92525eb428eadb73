// The device report through the device layer's entry points.
#include "InfoWnd.h"

#include "fonts.h"
#include "placed.h"
#include "v4l1.h"
#include "version.h"
#include "zdev.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>

// Shows what the capture device reports about itself as read-only monospaced text in a modal
// dialog. The base class builds the widgets; the derived constructor then runs report() once and
// appends its lines, so the window holds a snapshot from the moment it was opened. report() opens
// the device for itself and queries it with Video4Linux ioctls. When the open or one of the two
// basic queries fails, the system's error text stands in place of the details.
InfoWndData::InfoWndData(QWidget* parent, const char* name) : QDialog(parent) {
    setObjectName(name ? name : "InfoWnd");
    setModal(true);
    resize(560, 370);
    MultiLineEdit_1 = placed(new QPlainTextEdit(this), "MultiLineEdit_1", 10, 10, 540, 310);
    MultiLineEdit_1->setReadOnly(true);
    MultiLineEdit_1->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                             Qt::TextSelectableByMouse);
    MultiLineEdit_1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = pixelFont("Courier", 14, true);
    font.setStyleHint(QFont::TypeWriter);
    MultiLineEdit_1->setFont(font);
    PushButton_20 = placed(new QPushButton("OK", this), "PushButton_20", 230, 330, 100, 30);
    connect(PushButton_20, &QPushButton::clicked, this, &QDialog::accept);
}

InfoWnd::InfoWnd(const char* device, QWidget* parent, const char* name)
    : InfoWndData(parent, name) {
    setWindowTitle("kavrelgrab info");
    PushButton_20->setDefault(true);
    for (const QString& line : report(device))
        MultiLineEdit_1->appendPlainText(line);
    // Appending can leave the view at the last line, so the cursor goes back to the start of the
    // report.
    MultiLineEdit_1->moveCursor(QTextCursor::Start);
}

namespace {

// Owns the descriptor for one report, so the early returns in report() close it too. A negative fd
// marks a failed open and is not closed.
struct Device {
    int fd;
    explicit Device(const char* path) : fd(zdev_open(path, O_RDWR)) {}
    ~Device() {
        if (fd >= 0) zdev_close(fd);
    }
};

// The name arrays have a fixed size, so strnlen() stops at size even when no null byte ends the
// name.
QString text(const char* s, std::size_t size) {
    return QString::fromLocal8Bit(s, static_cast<int>(strnlen(s, size)));
}

} // namespace

QStringList InfoWnd::report(const char* device) {
    QStringList lines;
    lines << QString(kavrelgrab_version) + " - Video4Linux Informations" << QString(53, '*') << "";
    Device d(device);
    if (d.fd < 0) {
        lines << std::strerror(errno);
        return lines;
    }
    video_capability cap{};
    video_buffer fbuf{};
    // The lines below need both cap and fbuf. After a first failure || skips the second query, so
    // errno still belongs to the call that failed.
    if (zdev_ioctl(d.fd, VIDIOCGCAP, &cap) < 0 || zdev_ioctl(d.fd, VIDIOCGFBUF, &fbuf) < 0) {
        lines << std::strerror(errno);
        return lines;
    }
    lines << "card_name     : " + text(cap.name, sizeof cap.name);
    static const char* const flags[] = {"capture",  "tuner",     "teletext",
                                        "overlay",  "chromakey", "clipping",
                                        "frameram", "scales",    "monochrome"};
    QString line = "flags         :";
    // Bit n of cap.type selects flags[n], so the table's order must follow the driver's bits: a
    // type of 3 gives "capture tuner".
    for (int bit = 0; bit < 9; ++bit)
        if (cap.type & (1 << bit)) line += QString(" ") + flags[bit];
    lines << line;
    line = "channels      : " + QString::number(cap.channels) + " (";
    // Channels are numbered from 0. One whose query fails is left out of the names, while the
    // count before the bracket stays as reported.
    for (int n = 0; n < cap.channels; ++n) {
        video_channel ch{};
        ch.channel = n;
        if (zdev_ioctl(d.fd, VIDIOCGCHAN, &ch) == 0) line += " " + text(ch.name, sizeof ch.name);
    }
    lines << line + " )";
    lines << "audio devices : " + QString::number(cap.audios);
    lines << QString("size (max/min): %1*%2/%3*%4")
                 .arg(cap.maxwidth)
                 .arg(cap.maxheight)
                 .arg(cap.minwidth)
                 .arg(cap.minheight);
    video_tuner tuner{};
    tuner.tuner = 0;
    // When this query fails, as on a device without a tuner, the report just has no tuner line.
    if (zdev_ioctl(d.fd, VIDIOCGTUNER, &tuner) == 0)
        lines << "tuner         : " + text(tuner.name, sizeof tuner.name) +
                     " (Freq.: " + QString::number(tuner.rangelow) + "-" +
                     QString::number(tuner.rangehigh) + ")";
    // The base address is cast to an integer because arg() takes no plain pointer; it is printed
    // in decimal.
    lines << QString("grab_buffer   : base=%1 size=%2*%3 depth=%4 bpl=%5")
                 .arg(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(fbuf.base)))
                 .arg(fbuf.width)
                 .arg(fbuf.height)
                 .arg(fbuf.depth)
                 .arg(fbuf.bytesperline);
    return lines;
}
