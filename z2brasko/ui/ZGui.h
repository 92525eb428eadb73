// The abstract user interface that the UI builtins drive, with the helpers
// that every front-end and its widget classes share: widget ids, argument
// readers of widget terms, option paths and the hand-over of user input.
#pragma once

#include <cstdint>
#include <string>

#include "ZSLValue.h"

class ZSLBasicInterpreter;

class ZGui {
  public:
    ZGui() = default;
    ZGui(const ZGui&) = delete;
    ZGui& operator=(const ZGui&) = delete;
    virtual ~ZGui();

    virtual void shutdown() {}
    virtual ZSLValue Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) = 0;
    virtual ZSLValue ScreenShot(const ZSLTerm& dialogId, const ZSLValue& fileName) = 0;
    virtual ZSLValue ShowDialog(const ZSLTerm& dialogId) = 0;
    virtual ZSLValue HideDialog(const ZSLTerm& dialogId) = 0;
    virtual ZSLValue CloseDialog(const ZSLTerm& dialogId) = 0;
    virtual ZSLValue ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) = 0;
    virtual ZSLValue UserInput(const ZSLTerm& dialogId) = 0;
    virtual ZSLValue PollInput(const ZSLTerm& dialogId, const ZSLValue& accept) = 0;
    virtual ZSLValue ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) = 0;
    virtual ZSLValue QueryDialog(const ZSLTerm& dialogId) = 0;
    virtual ZSLValue SetCharset(const ZSLValue& charset) = 0;
    virtual ZSLValue SetKeyboard(const ZSLValue& keyboard) = 0;
    virtual ZSLValue SetMouse(const ZSLValue& mouse);
    virtual ZSLValue GetLanguage();
    virtual ZSLValue SetLanguage(const ZSLString& language);
    // The running module's name; no front-end needs it yet.
    virtual void setModulename(const ZSLString&) {}
    virtual ZSLValue QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) = 0;
    virtual ZSLValue ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                                  const ZSLTerm& dialogId) = 0;
    virtual ZSLValue ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                                   const ZSLTerm& dialogId) = 0;
    // Button groups are objects of the front-end, exchanged untyped.
    virtual void* openButtonGroup(const ZSLValue& id) = 0;
    virtual void setCurrentButtonGroup(void* group) = 0;
    virtual void* currentButtonGroup() = 0;
    virtual void* findButtonGroup(const ZSLValue& id, bool create) = 0;
    virtual void returnNow() = 0;

    void returnUserInput(const ZSLValue& value);
    void storeQueriedValue(const ZSLValue& key, const ZSLValue& value);

    static ZSLTerm createIdTerm(const ZSLValue& value);
    static ZSLTerm getIdTerm(const ZSLValue& value);
    static ZSLTerm getIdArg(const ZSLTerm& term, int n);
    static std::string getString(const ZSLValue& value, const std::string& fallback);
    static bool getBool(const ZSLValue& value, bool fallback);
    static int64_t getInteger(const ZSLValue& value, int64_t fallback);
    static ZSLTerm getTermArg(const ZSLTerm& term, int n);
    static ZSLPath getOptionsArg(const ZSLTerm& term, int n);
    static bool hasOption(const ZSLPath& options, const std::string& name);
    // The arguments of a widget term arrive evaluated (the UI interpreter
    // evaluates the arguments of a quoted term), and a text that came from a
    // file or an agent must never run: these readers do not evaluate again.
    static std::string getStringArg(const ZSLTerm& term, int n, const std::string& fallback);
    static bool getBoolArg(const ZSLTerm& term, int n, bool fallback);
    static int64_t getIntegerArg(const ZSLTerm& term, int n, int64_t fallback);

    // The keyboard map file's entry for one front-end (`uiName`) for
    // one keyboard model, or a null handle (the failure logged).
    static ZSLValue readKeyboardMap(const ZSLValue& keyboardName, const std::string& uiName,
                                    const std::string& file = keyboardMapFile);
    // A mouse description map's four parts; false when it is no map or
    // lacks one of them.
    static bool parseMouseMap(const ZSLValue& map, std::string& typeName, std::string& gpmName,
                              std::string& device, bool& emul3);
    // `text` without one leading and one trailing double quote.
    static std::string unquote(const std::string& text);
    static constexpr const char* keyboardMapFile = "/lib/Zarn2/keyboard.zsl";

    // The interpreter of the script this UI serves, for front-ends that want
    // it; the argument readers above never evaluate with it.
    ZSLBasicInterpreter* interpreter = nullptr;
    ZSLMap queryMap{ZSLNull()};
    ZSLValue pendingInput{ZSLNull()};
};

// Argument n of a term, or a null handle past its end.
ZSLValue zguiArgument(const ZSLTerm& term, int n);
