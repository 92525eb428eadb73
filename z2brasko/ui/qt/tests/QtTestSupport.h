// Shared pieces of the Qt front-end tests: the offscreen platform, parsing
// shortcuts and a catcher for Qt's warnings.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZSLParser.h"

inline ZSLValue parsedValue(const std::string& text) {
    ZSLParser parser(text.c_str());
    return parser.parse();
}

inline ZSLTerm parsedTerm(const std::string& text) {
    ZSLValue v = parsedValue(text);
    if (v.isNull() || !v->isTerm()) return ZSLTerm(ZSLNull());
    return ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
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
