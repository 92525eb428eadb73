// Debug, warning and fatal lines with their prefixes; a fatal message ends
// the viewer with status 1 rather than a core dump.
#include "messageHandler.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

void ravtelMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const char* prefix = nullptr;
    switch (type) {
    case QtDebugMsg:
        prefix = "Debug";
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
        prefix = "Warning";
        break;
    case QtFatalMsg:
        std::fprintf(stderr, "Fatal: %s\n", qPrintable(text));
        std::exit(1);
    default:
        return;
    }
    std::fprintf(stderr, "%s: %s\n", prefix, qPrintable(text));
}
