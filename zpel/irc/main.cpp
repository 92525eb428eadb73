// The zpel program: builds the process-wide objects, asks for a nickname,
// starts the server selection and runs the event loop.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <csignal>
#include <cstdio>
#include <memory>

#include "xApplication.h"
#include "xChannelQuery.h"
#include "xDefaults.h"
#include "xLook.h"
#include "xMessageBox.h"
#include "xResources.h"
#include "xServerQuery.h"
#include "zPelConnect.h"
#include "zPelDialogs.h"
#include "zPelLineEditQuery.h"
#include "zPelNickQuery.h"
#include "zPelStartup.h"

namespace {
// An empty handler makes a write to a closed connection return EPIPE instead of ending the
// process. Unlike SIG_IGN, a handler falls back to the default action in any program started by
// exec.
void ignorePipe(int) {}

class MyApp : public xApplication {
  public:
    using xApplication::xApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        return xApplication::notify(receiver, event);
    }
};

// The application palette and font from the root's resources.
void applyLook(xResources& db) {
    const xWidgetResInfo* root = &xWidgetResInfo::root();
    // The result is null when the root has no such resource, so each use below needs its own
    // fallback.
    const auto res = [&](const char* n, const char* c) { return db.get(root, n, c); };
    const char* bgText = res("background", "Background");
    const char* fgText = res("foreground", "Foreground");
    QColor bg, fg;
    setStrColor(bg, bgText ? bgText : "0xc3c3c3");
    setStrColor(fg, fgText ? fgText : "black");
    // Text areas start with the window's own colours, so a missing basecolor or textcolor leaves
    // them matching the rest.
    QColor base = bg, text = fg;
    if (const char* b = res("basecolor", "BaseColor")) setStrColor(base, b);
    if (const char* t = res("textcolor", "TextColor")) setStrColor(text, t);
    QPalette p;
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::WindowText, fg);
        p.setColor(g, QPalette::Window, bg);
        p.setColor(g, QPalette::Button, bg);
        // The shades derive from the background's brightness: for a grey of 195, Light reaches the
        // cap of 255, Dark is about 97 and Mid about 162.
        p.setColor(g, QPalette::Light, bg.lighter(150));
        p.setColor(g, QPalette::Dark, bg.darker(200));
        p.setColor(g, QPalette::Mid, bg.darker(120));
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Base, base);
    }
    QApplication::setPalette(p);
    const QFont cur = QApplication::font();
    const char* family = res("font.family", "Font.Family");
    const char* weight = res("font.weight", "Font.Weight");
    const char* size = res("font.size", "Font.Size");
    // Each font part falls back separately to the current font, so setting only font.size keeps
    // the family and weight.
    const QByteArray fam = family ? QByteArray(family) : cur.family().toUtf8();
    const QByteArray wt = weight ? QByteArray(weight) : QByteArray::number(cur.weight());
    const QByteArray sz = size ? QByteArray(size) : QByteArray::number(cur.pointSize());
    QApplication::setFont(setStrFont(fam.constData(), sz.constData(), wt.constData()));
}
} // namespace

int main(int argc, char** argv) {
    struct sigaction sa = {};
    sa.sa_handler = ignorePipe;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);

    int none = 0;
    // Built before the application object because applyLook and the windows below look things up
    // in it.
    xResources resources(const_cast<const char**>(zPelBuiltInResources), nullptr, 0, &none, argv,
                         nullptr);
    MyApp app(argc, argv);
    xDefaults defaults;
    {
        // The inner block closes the file as soon as it is loaded; unique_ptr skips fclose for a
        // null pointer.
        std::unique_ptr<FILE, int (*)(FILE*)> file(zPelOpenDefaults(), &std::fclose);
        defaults.load(file.get(), nullptr);
    }
    // Needs the application object for its current font, and comes before the first window so that
    // all are built with this look.
    applyLook(resources);

    const xWidgetResInfo* root = &xWidgetResInfo::root();
    QPixmap icon;
    if (const char* file = resources.get(root, "pixmap", "PixMap"))
        if (const char* dirs = resources.get(root, "pixmappath", "PixMapPath")) {
            // The lambda loads each candidate straight into icon, so a path that is found means
            // the picture is already there.
            const QByteArray path = zPelFindIcon(file, dirs, [&](const QByteArray& p) {
                return icon.load(QString::fromLocal8Bit(p));
            });
            if (path.isEmpty()) icon = QPixmap();
        }

    auto servers = std::make_unique<xServerQuery>(root, nullptr, "Server Selection");
    auto channels = std::make_unique<xChannelQuery>(root, nullptr, "Channels & People");
    auto nick = std::make_unique<zPelNickQuery>(root, nullptr, "Nickname");
    auto kick = std::make_unique<zPelLineEditQuery>(root, "Enter Kick Message", "", nullptr,
                                                    "Kick Message", "KICKMESSAGE", &defaults);
    auto quit = std::make_unique<zPelLineEditQuery>(root, "Enter Quit Message", "", nullptr,
                                                    "Quit Message", "QUITMESSAGE", &defaults);
    // This shared record borrows raw pointers; the unique_ptrs here stay the owners.
    zPelDialogs& d = zPelDialogs::instance();
    d.nickQuery = nick.get();
    d.kickQuery = kick.get();
    d.quitQuery = quit.get();
    xChannelQuery* ch = channels.get();
    d.setChannelText = [ch](const char* text) { ch->setText(text); };
    if (!icon.isNull()) nick->setWindowIcon(QIcon(icon));

    auto mainWindow = std::make_unique<zPelConnect>(root, nullptr, "zPel", 0, 80, 25, 300,
                                                    zPelConnectParts{servers.get(), ch});
    if (!icon.isNull()) mainWindow->setWindowIcon(QIcon(icon));
    mainWindow->show();
    // A result of 0 brings the dialog up again after the message, so the program gets no further
    // without another result.
    while (nick->exec() == 0)
        xMessageBox::message("Error", "You must choose a NickName");
    mainWindow->show();
    // Queued, so the call waits for the event loop in app.exec(). The method is looked up by name
    // at run time, so renaming it would still compile but fail here.
    QMetaObject::invokeMethod(mainWindow.get(), "newServer", Qt::QueuedConnection);
    app.exec();

    // The main window goes first because it was given pointers to the server and channel dialogs.
    mainWindow.reset();
    // Clears the borrowed pointers and the lambda holding ch before the dialogs they refer to are
    // deleted. All of this happens while app and defaults still exist.
    d = zPelDialogs{};
    channels.reset();
    nick.reset();
    kick.reset();
    quit.reset();
    servers.reset();
    return 0;
}
