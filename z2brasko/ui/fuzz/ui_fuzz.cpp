// libFuzzer target: parsed values as the arguments of every UI builtin, and
// as id paths, through the UI interpreter over a recording user interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/RecordingGui.h"
#include "Z2Log.h"
#include "ZSLParser.h"
#include "ZSLUIInterpreter.h"
#include "ZWidget.h"

namespace {
class QuietReceiver : public Z2LogReceiver {
  public:
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string& text) override {
        sink += text.size();
    }
    size_t sink = 0;
};

const char* const builtins[] = {
    "SetCharset",   "SetKeyboard", "SetMouse",    "SetModulename", "GetLanguage",
    "Dialog",       "UserInput",   "PollInput",   "ScreenShot",    "ShowDialog",
    "HideDialog",   "CloseDialog", "QueryDialog", "QueryWidget",   "ChangeDialog",
    "ChangeWidget", "ControlWidget", "ReplaceDialog", "i18n",      "SetLanguageX",
};

ZSLTerm termOf(const ZSLValue& v) {
    return v.isNull() || !v->isTerm() ? ZSLTerm(ZSLNull())
                                      : ZSLTerm(static_cast<ZSLTermRep*>(v.rep()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietReceiver receiver;
    setCurrentLogReceiver(&receiver);
    std::string text(reinterpret_cast<const char*>(data), size);
    ZSLParser parser(text.c_str());
    auto* gui = new RecordingGui;
    ZSLUIInterpreter interpreter(gui);
    for (size_t i = 0; i <= size; ++i) {
        ZSLValue v = parser.parse();
        if (v.isNull()) continue;
        // A term as the builtin itself, its arguments already evaluated.
        if (v->isTerm()) interpreter.evaluateComponentTerm(termOf(v));
        if (!v->isList()) continue;
        auto* list = static_cast<ZSLListRep*>(v.rep());
        for (const char* name : builtins) {
            ZSLTerm call(name, false);
            for (int k = 0; k < list->size(); ++k)
                call->add(list->at(k));
            ZSLValue r = interpreter.evaluateComponentTerm(call);
            receiver.sink += r.toString().size();
        }
        if (list->size() >= 2) {
            ZSLTerm rest{ZSLNull()};
            ZWidget::matchIdPrefix(termOf(list->at(0)), termOf(list->at(1)), rest);
            receiver.sink += ZWidget::appendIdPath(termOf(list->at(0)), termOf(list->at(1)))
                                 .toString()
                                 .size();
        }
    }
    receiver.sink += gui->calls.size();
    return 0;
}
