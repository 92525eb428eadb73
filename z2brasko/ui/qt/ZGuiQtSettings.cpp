// The character set of the UI font, the X keyboard layout and the mouse
// settings, as scripts set them during installation.
#include <memory>

#include "Charset.h"
#include "Z2Log.h"
#include "ZGuiQt.h"

// Xlib's macros (Bool, True, CursorShape ...) break Qt headers read after it.
#include <X11/XKBlib.h>

ZSLValue ZGuiQt::SetCharset(const ZSLValue& charset) {
    std::string name = charset.isNull() ? std::string() : getString(charset, "");
    uiCharset_ = charsetCode(name);
    if (fontHasCharset(uiFont_, uiCharset_)) return ZSLBoolean(true);
    uiFont_.setFamily("monospace");
    uiFont_.setStyleHint(QFont::TypeWriter);
    return ZSLBoolean(fontHasCharset(uiFont_, uiCharset_));
}

namespace {
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
} // namespace

ZSLValue ZGuiQt::SetKeyboard(const ZSLValue& keyboard) {
    ZSLString model(keyboard.isNull() ? std::string() : getString(keyboard, ""));
    ZSLValue spec = readKeyboardMap(model, "qt", keyboardMap_);
    if (spec.isNull()) return ZSLBoolean(true);
    if (!spec->isList()) {
        logMessage(2, "qt", 2, "Syntax error in qt keyboard spec: Parameter list expected");
        return ZSLBoolean(true);
    }
    auto* parts = static_cast<ZSLListRep*>(spec.rep());
    if (parts->size() != 6) {
        logMessage(2, "qt", 3, "Syntax error in qt keyboard spec: Expecting 6 parameters");
        return ZSLBoolean(true);
    }
    // The names as scripts write them are strings; their quotes are no part
    // of an Xkb component name.
    std::string names[6];
    for (int i = 0; i < 6; ++i)
        names[i] = unquote(parts->at(i).isNull() ? std::string() : parts->at(i).toString());

    // A connection of our own to the application's server: the layout is
    // the server's, whichever client loads it.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int major = 1, minor = 0, opcode = 0, event = 0, error = 0;
    if (!display || !XkbQueryExtension(display.get(), &opcode, &event, &error, &major, &minor)) {
        logMessage(2, "qt", 4, "X keyboard extension not available -unable to set keyboard!\n");
        return ZSLBoolean(false);
    }
    logMessage(0, "qt", 5, "Setting keyboard: <%s %s %s %s %s %s>", names[0].c_str(),
               names[1].c_str(), names[2].c_str(), names[3].c_str(), names[4].c_str(),
               names[5].c_str());
    std::string copies[6] = {names[0], names[1], names[2], names[3], names[4], names[5]};
    XkbComponentNamesRec components{};
    components.keymap = copies[0].data();
    components.keycodes = copies[1].data();
    components.types = copies[2].data();
    components.compat = copies[3].data();
    components.symbols = copies[4].data();
    components.geometry = copies[5].data();
    XkbDescPtr description = XkbGetKeyboardByName(display.get(), XkbUseCoreKbd, &components,
                                                  XkbGBN_AllComponentsMask, 0, True);
    if (!description) {
        logMessage(2, "qt", 6, "XkbGetKeyboardByName() failed to set keyboard description.");
        return ZSLBoolean(false);
    }
    XkbFreeKeyboard(description, XkbAllComponentsMask, True);
    return ZSLBoolean(true);
}

ZSLValue ZGuiQt::SetMouse(const ZSLValue& mouse) {
    std::string typeName, gpmName;
    MouseSettings settings;
    if (!parseMouseMap(mouse, typeName, gpmName, settings.device, settings.emulate3Buttons)) {
        logMessage(2, "qt", 8, "WARNING: Can't parse mouse description map");
        return ZSLBoolean(false);
    }
    settings.type = mouseTypeNumber(typeName);
    logMessage(0, "qt", 7,
               "Setting mouse parameters: type #%d (%s) on %s, %d Baud, sample rate: %d, %d "
               "buttons, emul3: %s, emul3 timeout: %d, chordmiddle: %s, flags: %d",
               settings.type, typeName.c_str(), settings.device.c_str(), settings.baudRate,
               settings.sampleRate, settings.buttons, settings.emulate3Buttons ? "On" : "Off",
               settings.emulate3Timeout, settings.chordMiddle ? "On" : "Off", settings.flags);
    mouseSink_->setMouseSettings(settings);
    return ZSLBoolean(true);
}
