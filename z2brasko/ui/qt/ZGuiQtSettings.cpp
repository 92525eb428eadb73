// The character set of the UI font, the X keyboard layout and the mouse
// settings, as scripts set them during installation.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Charset.h"
#include "Z2Log.h"
#include "ZGuiQt.h"

// Xlib's macros (Bool, True, CursorShape ...) break Qt headers read after it.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

// Applies three settings, each answered with a boolean: the character set of the UI font, the
// keyboard layout of the X server and the mouse. The character set is remembered in uiCharset_
// even if neither the present font nor the monospace fallback covers it. For the keyboard, a map
// lookup yields six Xkb component names, which are loaded over a separate connection, and then the
// names on the root window are brought into line. Mouse settings are parsed into one record and
// handed to the sink.
ZSLValue ZGuiQt::SetCharset(const ZSLValue& charset) {
    std::string name = charset.isNull() ? std::string() : getString(charset, "");
    uiCharset_ = charsetCode(name);
    if (fontHasCharset(uiFont_, uiCharset_)) return ZSLBoolean(true);
    uiFont_.setFamily("monospace");
    uiFont_.setStyleHint(QFont::TypeWriter);
    return ZSLBoolean(fontHasCharset(uiFont_, uiCharset_));
}

namespace {
// unique_ptr skips the deleter for a null pointer, so a failed XOpenDisplay() never reaches
// XCloseDisplay().
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// Empty parts are kept, because positions carry meaning for the callers: "a,,b" split at the comma
// gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // With no further separator, end is npos and the length is cut to the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// setxkbmap and other clients learn the layout from the rules names on the
// root window (rules, model, layout, variant, options), not from the keymap
// itself: after loading components by name, the names must follow.  The
// layouts and variants are the symbols' parts that are no option files,
// the model is the geometry's variant; rules and options stay.
void updateRulesNames(Display* display, const std::string& symbols, const std::string& geometry) {
    static const std::set<std::string> notLayouts = {
        "pc",     "inet",   "group",     "ctrl", "compose", "level3", "level5",   "capslock",
        "altwin", "keypad", "terminate", "kpdl", "nbsp",    "shift",  "eurosign", "srvr_ctrl"};
    std::string layouts, variants;
    int count = 0;
    // Example: "pc+us+de(nodeadkeys):2+inet(evdev)" skips pc and inet and gives the layouts
    // "us,de" and the variants ",nodeadkeys". The empty first variant must stay, since variants
    // match layouts by position.
    for (const std::string& part : split(symbols, '+')) {
        std::string name = part.substr(0, part.find(':'));
        size_t open = name.find('(');
        std::string file = name.substr(0, open);
        if (file.empty() || notLayouts.count(file)) continue;
        std::string variant;
        if (open != std::string::npos) variant = name.substr(open + 1, name.find(')') - open - 1);
        std::string comma = count++ ? "," : "";
        layouts += comma + file;
        variants += comma + variant;
    }
    // Symbols without any layout leave the property as it is.
    if (!count) return;

    Atom property = XInternAtom(display, "_XKB_RULES_NAMES", False);
    Window root = DefaultRootWindow(display);
    // The defaults hold where the property is missing or has fewer names.
    std::vector<std::string> names{"evdev", "", "", "", ""};
    Atom type = None;
    int format = 0;
    unsigned long length = 0, after = 0;
    unsigned char* data = nullptr;
    // The limit of 1024 counts units of 32 bits, so up to 4096 bytes are read. With format 8,
    // length is the number of bytes.
    if (XGetWindowProperty(display, root, property, 0, 1024, False, XA_STRING, &type, &format,
                           &length, &after, &data) == Success &&
        data && format == 8) {
        std::vector<std::string> old =
            split(std::string(reinterpret_cast<char*>(data), length), '\0');
        // Each stored name ends with a NUL, so five names split into six parts, the last one
        // empty; the bound on names.size() drops it.
        for (size_t i = 0; i < old.size() && i < names.size(); ++i)
            names[i] = old[i];
    }
    if (data) XFree(data);
    // A geometry such as "pc(pc105)" gives the model "pc105"; without a parenthesis the old model
    // stays.
    size_t open = geometry.find('(');
    if (open != std::string::npos)
        names[1] = geometry.substr(open + 1, geometry.find(')') - open - 1);
    names[2] = layouts;
    names[3] = variants;
    std::string value;
    // Empty names get their NUL too, or the later ones would move up a place.
    for (const std::string& n : names)
        value += n + '\0';
    XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
    XSync(display, False);
}
} // namespace

// False means that the X server could not be reached or refused the layout. A model without a map
// entry, or an entry of the wrong form, changes nothing and answers true; the latter is also
// logged.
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
    // The order is fixed by the use below: keymap, keycodes, types, compat, symbols, geometry.
    for (int i = 0; i < 6; ++i)
        names[i] = unquote(parts->at(i).isNull() ? std::string() : parts->at(i).toString());

    // A connection of our own to the application's server: the layout is
    // the server's, whichever client loads it.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int major = 1, minor = 0, opcode = 0, event = 0, error = 0;
    // The version numbers go in as the 1.0 asked for and come back as the server's own.
    if (!display || !XkbQueryExtension(display.get(), &opcode, &event, &error, &major, &minor)) {
        logMessage(2, "qt", 4, "X keyboard extension not available -unable to set keyboard!\n");
        return ZSLBoolean(false);
    }
    logMessage(0, "qt", 5, "Setting keyboard: <%s %s %s %s %s %s>", names[0].c_str(),
               names[1].c_str(), names[2].c_str(), names[3].c_str(), names[4].c_str(),
               names[5].c_str());
    // Xkb wants writable char pointers. They point into copies, so that names is still unchanged
    // for updateRulesNames().
    std::string copies[6] = {names[0], names[1], names[2], names[3], names[4], names[5]};
    XkbComponentNamesRec components{};
    components.keymap = copies[0].data();
    components.keycodes = copies[1].data();
    components.types = copies[2].data();
    components.compat = copies[3].data();
    components.symbols = copies[4].data();
    components.geometry = copies[5].data();
    // All components are wanted but none is required (the 0), and the final True makes the server
    // load the result instead of just describing it.
    XkbDescPtr description = XkbGetKeyboardByName(display.get(), XkbUseCoreKbd, &components,
                                                  XkbGBN_AllComponentsMask, 0, True);
    if (!description) {
        logMessage(2, "qt", 6, "XkbGetKeyboardByName() failed to set keyboard description.");
        return ZSLBoolean(false);
    }
    // This frees the client's description; the layout in the server stays.
    XkbFreeKeyboard(description, XkbAllComponentsMask, True);
    updateRulesNames(display.get(), names[4], names[5]);
    return ZSLBoolean(true);
}

// True means that the map was parsed and passed on; the sink reports nothing back. The parser
// writes the device and the three-button emulation straight into the record, the type number is
// derived from the type name, and the other fields keep the defaults of MouseSettings.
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
