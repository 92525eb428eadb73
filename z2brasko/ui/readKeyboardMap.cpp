// The keyboard map file and the mouse description map, which the front-ends
// read when a script sets the keyboard or the mouse.
#include <cstdio>
#include <memory>

#include "Z2Log.h"
#include "ZGui.h"
#include "ZSLParser.h"

namespace {
// Turns the keyboard map file and the mouse map into the values a front-end needs, giving up at
// the first shape that does not fit. readKeyboardMap descends from the file to the map of models,
// to a model's pair of entries, to the map by user interface; structural failures go through
// failed, which logs and yields a null value. parseMouseMap works on a map it is handed, strips
// the text forms with unquote and reports failure only by its result.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

ZSLValue failed(int number, const char* format, const std::string& file) {
    logMessage(2, "ZSLGui", number, format, file.c_str());
    return ZSLValue(ZSLNull());
}
} // namespace

ZSLValue ZGui::readKeyboardMap(const ZSLValue& keyboardName, const std::string& uiName,
                               const std::string& file) {
    ZSLValue whole{ZSLNull()};
    {
        // The parser reads from this stream, so it is declared later and destroyed earlier. When
        // the open fails, unique_ptr does not call the closer on its null pointer.
        std::unique_ptr<FILE, FileCloser> stream(fopen(file.c_str(), "re"));
        if (!stream) return failed(1, "Can't open keyboard map file %s", file);
        ZSLParser parser(stream.get(), file.c_str());
        whole = parser.parse();
    }
    if (whole.isNull()) return failed(2, "Syntax error in keyboard map file %s", file);
    if (!whole->isMap()) return failed(3, "Keyboard map file %s is not a map", file);
    auto* models = static_cast<ZSLMapRep*>(whole.rep());
    if (keyboardName.isNull() || models->findKey(keyboardName) < 0) {
        std::string name = keyboardName.isNull() ? std::string() : keyboardName.toString();
        logMessage(2, "ZSLGui", 4, "No such keyboard model %s in %s", name.c_str(), file.c_str());
        return ZSLValue(ZSLNull());
    }
    ZSLValue entry = models->value(keyboardName);
    if (entry.isNull() || !entry->isList())
        return failed(5, "Syntax error in keyboard map file %s: list expected", file);
    auto* pair = static_cast<ZSLListRep*>(entry.rep());
    if (pair->size() != 2)
        return failed(6, "Syntax error in keyboard map file %s: list must have 2 entries", file);
    ZSLValue uis = pair->at(1);
    if (uis.isNull() || !uis->isMap())
        return failed(7, "Syntax error in keyboard map file %s: UI map expected (qt, ncurses, ...)",
                      file);
    auto* byUi = static_cast<ZSLMapRep*>(uis.rep());
    ZSLString key(uiName);
    // A user interface missing from the map yields null without a log entry, unlike the failures
    // above.
    if (byUi->findKey(key) < 0) return ZSLValue(ZSLNull());
    return byUi->value(key);
}

std::string ZGui::unquote(const std::string& text) {
    size_t begin = !text.empty() && text.front() == '"' ? 1 : 0;
    size_t end = text.size();
    // For a lone quote character begin and end are both 1, so this test keeps end from falling
    // below begin and the result is empty.
    if (end > begin && text.back() == '"') --end;
    return text.substr(begin, end - begin);
}

bool ZGui::parseMouseMap(const ZSLValue& map, std::string& typeName, std::string& gpmName,
                         std::string& device, bool& emul3) {
    if (map.isNull() || !map->isMap()) return false;
    auto* m = static_cast<ZSLMapRep*>(map.rep());
    std::string parts[4];
    const char* keys[4] = {"xf86", "gpm", "device", "emul3"};
    // All four keys are required. The outputs are assigned only after the loop, so a false result
    // leaves the caller's variables unchanged.
    for (int i = 0; i < 4; ++i) {
        ZSLString key(keys[i]);
        if (m->findKey(key) < 0) return false;
        ZSLValue v = m->value(key);
        parts[i] = unquote(v.isNull() ? std::string() : v.toString());
    }
    typeName = parts[0];
    gpmName = parts[1];
    device = parts[2];
    emul3 = parts[3] == "true" || parts[3] == "True" || parts[3] == "TRUE";
    return true;
}
