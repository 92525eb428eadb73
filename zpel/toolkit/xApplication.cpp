// The application object and its focus stack (see xApplication.h).
#include "xApplication.h"

#include <QBackingStore>
#include <QEvent>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "compat/xXFlush.h"

// The toolkit paints with Qt's raster engine only; loading the GL drivers
// that the xcb platform probes by default costs more than half the start-up
// time of a small dialog and brings nothing.  A value the user set stays.
static int& withoutGl(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    return argc;
}

namespace {
// Fusion with the menu bar's extension arrow read as what it is, a PNG of
// Qt's own resources.  Fusion itself hands the file to the image reader
// without a format, and the reader then loads every image format plugin
// (GIF, ICO, JPEG, SVG with the SVG library: 0.6 MB) to ask each whether it
// reads the file; every menu bar builds that arrow, shown or not.
class xStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) {
            const Qt::LayoutDirection d = option   ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
            return pngs(d == Qt::RightToLeft ? "toolbar-ext-h-rtl-" : "toolbar-ext-h-",
                        {8, 16, 32});
        }
        if (which == SP_ToolBarVerticalExtensionButton) return pngs("toolbar-ext-v-", {5, 10, 20});
        return QProxyStyle::standardIcon(which, option, widget);
    }

  private:
    static QIcon pngs(const char* stem, std::initializer_list<int> sizes) {
        QIcon icon;
        for (int size : sizes) {
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") +
                                    QLatin1String(stem) + QString::number(size) +
                                    QStringLiteral(".png"),
                                "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }
};
} // namespace

xApplication::xApplication(int& argc, char** argv) : QApplication(withoutGl(argc), argv) {
    // The palettes built from the resources are drawn as meant only by a
    // style that takes its colours from the palette.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) setStyle(new xStyle(fusion));
    // The style keeps what it drew of each button and frame size for the
    // next paint, up to 10 MB by default: a quarter of a megabyte after the
    // login and a big join, to spare a redraw of a bevel.  A few of the
    // latest are enough.
    QPixmapCache::setCacheLimit(64);
}

xApplication::~xApplication() {
    stack_.clear();
}

xApplication* xApplication::instance() {
    return dynamic_cast<xApplication*>(QCoreApplication::instance());
}

void xApplication::setActiveWindow(QWidget* window) {
    if (!window) return;
    stack_.prepend(window);
    window->activateWindow();
}

void xApplication::activateTop() {
    stack_.removeAll(QPointer<QWidget>());
    if (!stack_.isEmpty()) stack_.front()->activateWindow();
}

void xApplication::restoreActiveWindow() {
    stack_.removeAll(QPointer<QWidget>());
    if (!stack_.isEmpty()) stack_.removeFirst();
    processEvents();
    xFlushX();
    activateTop();
}

void xApplication::restoreActiveWindow(QWidget* leaving) {
    stack_.removeAll(QPointer<QWidget>());
    const bool wasTop = !stack_.isEmpty() && stack_.front() == leaving;
    stack_.removeOne(leaving);
    processEvents();
    xFlushX();
    if (wasTop) activateTop();
}

// Only after the hide went through: the window is unmapped by then, so no
// paint of it can come before its next show, which repaints it whole at the
// window's size.
bool xApplication::notify(QObject* receiver, QEvent* event) {
    const bool done = QApplication::notify(receiver, event);
    if (event->type() != QEvent::Hide || !receiver->isWidgetType()) return done;
    auto* widget = static_cast<QWidget*>(receiver);
    if (!widget->isWindow() || widget->isVisible()) return done;
    if (QBackingStore* store = widget->backingStore()) store->resize(QSize(1, 1));
    return done;
}

QList<QWidget*> xApplication::activeWindows() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : stack_)
        if (w) out.append(w);
    return out;
}
