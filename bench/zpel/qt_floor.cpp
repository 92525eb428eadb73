// The floor under zpel's memory: the least resident set a Qt Widgets program
// pays for showing the windows zpel shows, on the same X server, with the
// same choices zpel makes for itself (no GL integration, the Fusion style).
// Each WIDTHxHEIGHT argument is one top-level window that fills itself with
// lines of text in the application font; two seconds after the windows are
// shown the program prints its VmRSS in KiB and ends.
//
// usage: zpel_qt_floor WIDTHxHEIGHT...
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
class TextWindow : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const int step = fontMetrics().lineSpacing();
        for (int y = step; y < height(); y += step)
            p.drawText(4, y,
                       QStringLiteral("<m01234> a line of channel talk, as wide as the window"));
    }
};

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    std::vector<std::unique_ptr<TextWindow>> windows;
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "usage: zpel_qt_floor WIDTHxHEIGHT...\n");
            return 2;
        }
        windows.push_back(std::make_unique<TextWindow>());
        windows.back()->setWindowTitle(QStringLiteral("floor %1").arg(i));
        windows.back()->resize(w, h);
        windows.back()->show();
    }
    QTimer::singleShot(2000, &app, [] {
        std::printf("%ld\n", residentKiB());
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
