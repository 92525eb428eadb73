// libFuzzer target: parsed values as the arguments of every UI builtin, and
// as id paths, through the UI interpreter over a recording user interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/RecordingGui.h"
#include "../tests/UITestSupport.h"
#include "ZSLParser.h"
#include "ZSLUIInterpreter.h"
#include "ZWidget.h"

namespace {
const char* const builtins[] = {
    "SetCharset",   "SetKeyboard",   "SetMouse",      "SetModulename", "GetLanguage",
    "Dialog",       "UserInput",     "PollInput",     "ScreenShot",    "ShowDialog",
    "HideDialog",   "CloseDialog",   "QueryDialog",   "QueryWidget",   "ChangeDialog",
    "ChangeWidget", "ControlWidget", "ReplaceDialog", "i18n",          "SetLanguageX",
};

// The cast to ZSLTermRep holds only for a term, so null and every other type become a null term
// here and the callers need no type check of their own.
ZSLTerm termOf(const ZSLValue& v) {
    return v.isNull() || !v->isTerm() ? ZSLTerm(ZSLNull())
                                      : ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UILogCatcher log;
    log.texts.clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    // The parser gets a C string, so bytes after the first zero byte are not parsed.
    ZSLParser parser(text.c_str());
    auto* gui = new RecordingGui;
    ZSLUIInterpreter interpreter(gui);
    // The input length bounds the rounds, since a null result does not end the loop: a failed
    // parse may be followed by a good value. Empty input still parses once.
    for (size_t i = 0; i <= size; ++i) {
        ZSLValue v = parser.parse();
        if (v.isNull()) continue;
        // A term as the builtin itself, its arguments already evaluated.
        if (v->isTerm()) interpreter.evaluateComponentTerm(termOf(v));
        if (!v->isList()) continue;
        auto* list = static_cast<ZSLListRep*>(v.rep());
        for (const char* name : builtins) {
            // The list's elements become the arguments: [1, 2] is tried as SetCharset(1, 2), then
            // SetKeyboard(1, 2), and so on through the table, on one interpreter that lives for
            // the whole input.
            ZSLTerm call(name, false);
            for (int k = 0; k < list->size(); ++k)
                call->add(list->at(k));
            interpreter.evaluateComponentTerm(call).toString();
        }
        if (list->size() >= 2) {
            ZSLTerm rest{ZSLNull()};
            ZWidget::matchIdPrefix(termOf(list->at(0)), termOf(list->at(1)), rest);
            ZWidget::appendIdPath(termOf(list->at(0)), termOf(list->at(1))).toString();
        }
    }
    return 0;
}
