// The DCC file window at the edges a whole transfer does not reach: Stop
// while listening leaves nothing to connect to, a file that became empty
// after the offer sends nothing, and the window's layout in the program's
// fonts (as wide as its widest line, everything whole inside it).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "toolkit_env.h"
#include "xMultiLineWin.h"
#include "xResources.h"
#include "zPelDccFile.h"

namespace {
class LinesFile : public zPelDccFile {
  public:
    LinesFile() : zPelDccFile(&xWidgetResInfo::root(), "f", nullptr, "peer") {}
    QList<QByteArray> lines;
    void putLineForTest(const QByteArray& line) { putLine(line); }

  protected:
    void putLine(const QByteArray& line) override {
        lines.append(line);
        zPelDccFile::putLine(line);
    }
};

// A plain client socket connecting to port on loopback: 0 or the errno.
int connectTo(int port, int* fd) {
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

std::unique_ptr<zPelDccSender> openSender(const std::string& path) {
    std::ofstream(path) << "some bytes";
    auto s = std::make_unique<zPelDccSender>();
    EXPECT_EQ(s->open(path.c_str()), 0);
    return s;
}
} // namespace

TEST(DccFile, StopWhileListeningLeavesNothingToConnectTo) {
    testApp();
    zarntest::ScratchDir dir;
    QPointer<LinesFile> w = new LinesFile;
    ASSERT_EQ(w->accept(openSender(dir.path() + "/f"), in_addr{htonl(INADDR_LOOPBACK)}), 0);
    const int port = ntohs(w->socketName().sin_port);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(w->lines.value(0).startsWith("Waiting connection on socket: 127.0.0.1:"));
    w->buttonPressed(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    int fd = -1;
    EXPECT_EQ(connectTo(port, &fd), ECONNREFUSED);
    ::close(fd);
}

TEST(DccFile, FileEmptiedAfterTheOfferSendsNothing) {
    testApp();
    zarntest::ScratchDir dir;
    LinesFile w;
    const std::string path = dir.path() + "/f";
    ASSERT_EQ(w.accept(openSender(path), in_addr{htonl(INADDR_LOOPBACK)}), 0);
    std::filesystem::resize_file(path, 0);
    int fd = -1;
    ASSERT_EQ(connectTo(ntohs(w.socketName().sin_port), &fd), 0);
    ASSERT_TRUE(waitFor([&] { return w.lines.contains("Empty File!"); }));
    EXPECT_EQ(w.lines.mid(1), (QList<QByteArray>{"Connected!!", "Empty File!",
                                                 "You may close this window any time now\n"}));
    char c;
    EXPECT_EQ(::read(fd, &c, 1), 0) << "the window hung up without a byte";
    ::close(fd);
}

namespace {
struct LayoutCase {
    const char* path;     // the creator's path, one per case
    const char* textFont; // the text window's family
    const char* name;
    bool nameWidest;
};

// Where w lies in the window's own coordinates.
QRect inWindow(QWidget* w, QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}
} // namespace

// "Fixed" is the text window's font; where no fixed-width face answers for
// it a proportional one does, whose widest glyph (Qt's maximum) is far
// wider than any character of a file name or a count.
TEST(DccFile, LayoutFitsItsWidestLine) {
    testApp();
    const LayoutCase cases[] = {
        {"fixedfont", "Fixed", "data.5000", false},
        {"propfont", "DejaVu Sans", "data.5000", false},
        {"longname", "Fixed",
         "/home/someone/downloads/a file whose name is longer than the text window.tar.gz", true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray at = QByteArray("ZPEL.") + c.path + ".DccFile";
        const QByteArray family = at + "*Font.Family: Helvetica", size = at + "*Font.Size: 12",
                         text = at + "*MultiLine.Window.Font.Family: " + c.textFont;
        const char* lines[] = {family.constData(), size.constData(), text.constData(), nullptr};
        xResources::instance()->setWdgetInit(lines);
        const xWidgetResInfo creator(&xWidgetResInfo::root(), c.path, c.path);
        zPelDccFile w(&creator, c.name, nullptr, "peer");
        w.progressBar()->setRange(0, 5000);
        w.progressBar()->setValue(5000);
        w.bytesLine()->setText("5000");
        w.show();
        QCoreApplication::processEvents();

        const QRect all = w.rect();
        auto* label = w.findChild<xLabel*>();
        xProgressBar* bar = w.progressBar();
        QWidget* row = bar->parentWidget();
        for (QWidget* part : {static_cast<QWidget*>(label), static_cast<QWidget*>(w.textFrame()),
                              row, static_cast<QWidget*>(w.bytesLine()->edit()),
                              static_cast<QWidget*>(bar), static_cast<QWidget*>(w.buttonRow())})
            EXPECT_TRUE(all.contains(inWindow(part, &w)))
                << part->metaObject()->className() << " at " << inWindow(part, &w).x() << "+"
                << part->width() << " in " << all.width();
        EXPECT_TRUE(row->rect().contains(bar->geometry()));
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << "\"100%\" is cut";

        const int columns = w.textFrame()->multiLineWin()->columns();
        EXPECT_LE(w.frameGeometry().width(), QGuiApplication::primaryScreen()->geometry().width());
        if (c.nameWidest) {
            EXPECT_GE(columns, 40);
            EXPECT_EQ(label->width(), label->sizeHint().width());
            EXPECT_LE(w.width() - label->width(), 30) << "wider than the name";
        } else {
            EXPECT_EQ(columns, 40) << "the text window is stretched";
        }
        // Nine digits of count, with room to spare but not twice over.
        xEdit* count = w.bytesLine()->edit();
        EXPECT_LE(count->width(), 2 * QFontMetrics(count->font()).horizontalAdvance("999999999"));
        EXPECT_GE(count->width(), QFontMetrics(count->font()).horizontalAdvance("999999999"));
    }
}

// Status lines keep their bold mark out of the text window: no control byte
// reaches it to be drawn as a box.
TEST(DccFile, StatusLinesDrawNoControlBytes) {
    testApp();
    LinesFile w;
    w.putLineForTest("***\x02 Connection Closed!!!\n");
    const xMultiLineWin* win = w.textFrame()->multiLineWin();
    ASSERT_GT(win->lineCount(), 0);
    int index = 0, count = 0;
    const QByteArray* row = win->fromNewest(1, &index, &count);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->startsWith("*** Connection Closed!!!")) << row->toStdString();
    EXPECT_FALSE(row->contains('\x02'));
}
