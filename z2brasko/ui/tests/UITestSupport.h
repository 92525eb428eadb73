// Shared pieces of the UI core tests: a log catcher and parsing shortcuts.
#pragma once

#include <string>
#include <vector>

#include "Z2Log.h"
#include "ZSLParser.h"

// Collects log texts while the object lives by making itself the current receiver, then sets the
// receiver to null without restoring an earlier one; the parsing shortcuts return values
// unevaluated.
class UILogCatcher : public Z2LogReceiver {
  public:
    UILogCatcher() { setCurrentLogReceiver(this); }
    ~UILogCatcher() override { setCurrentLogReceiver(nullptr); }
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string& text) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

inline ZSLValue parsed(const std::string& text) {
    ZSLParser parser(text.c_str());
    return parser.parse();
}

// Unparsable text and values that are not terms both give a null term.
inline ZSLTerm parsedTerm(const std::string& text) {
    ZSLValue v = parsed(text);
    if (v.isNull() || !v->isTerm()) return ZSLTerm(ZSLNull());
    return ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
}
