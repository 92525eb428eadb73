// Shared pieces of the Qt front-end tests: the offscreen platform, the
// parsing shortcuts of the UI core tests and a catcher for Qt's warnings.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tests/UITestSupport.h"
#include "scratch_dir.h"

// Qt on the offscreen platform, with its runtime, cache and configuration
// directories in a private temporary directory removed at exit.
inline void useOffscreenQt() {
    static zarntest::ScratchDir scratch("z2qt-test");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"})
        setenv(name, scratch.path().c_str(), 1);
}

inline std::string text(const ZSLValue& v) {
    return v.isNull() ? "null" : v.toString();
}

// Qt's warnings while it lives.
class QtWarnings {
  public:
    QtWarnings() {
        caught().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
                caught().push_back(m.toStdString());
            });
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& caught() {
        static std::vector<std::string> messages;
        return messages;
    }

  private:
    QtMessageHandler previous_;
};
