// zpel-server-probe: builds the server dialog offscreen the way start-up
// does, on the ".servers" file given, and prints how many entries it shows.
// Test and benchmark driver; never installed.
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include "xApplication.h"
#include "xResources.h"
#include "xServerQuery.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zpel-server-probe FILE\n", stderr);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* builtIn[] = {nullptr};
    int zero = 0;
    xResources resources(builtIn, nullptr, 0, &zero, argv, nullptr);
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    resources.put(&xWidgetResInfo::root(), "serverdialog.path",
                  file.absolutePath().toLocal8Bit().constData());
    resources.put(&xWidgetResInfo::root(), "serverdialog.filename",
                  file.fileName().toLocal8Bit().constData());
    int qtArgc = 1;
    xApplication app(qtArgc, argv);
    xServerQuery q(&xWidgetResInfo::root(), nullptr, "Server Selection");
    std::printf("%d\n", q.table()->count());
    return 0;
}
