// DumpTo: a value as its ZSL text with lists and maps spread over lines.
#include "DumpTo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Z2AgentComponent.h"
#include "Z2Log.h"

namespace {

// Writes a value to the file that a path spells out, for people to read. Write opens the file
// through openFile, lets dumpValue recurse through lists and maps, and then checks the stream once
// for errors. Reading and listing answer void. Failures to open or write reach the log only, since
// the caller gets void either way.
const char* const component = "dumpto";

// The environment is asked at each call, so a change takes effect while the program runs.
bool tracing() {
    return std::getenv("Z2DEBUG") != nullptr;
}

// Deeper levels keep the indentation of this one: two blanks more per
// level would make the file grow with the square of the depth.
constexpr int indentLimit = 32;

// Depth 3 gives six blanks; from depth 32 on it stays at 64.
void indent(FILE* f, int depth) {
    for (int i = 0; i < depth && i < indentLimit; ++i)
        std::fputs("  ", f);
}

} // namespace

ZSLValue DumpTo::Read(const ZSLPath&) {
    return ZSLVoid();
}

ZSLValue DumpTo::Dir(const ZSLPath&) {
    return ZSLVoid();
}

// The path .tmp.x becomes /tmp/x. name is handed back so that Write can tell an empty path, which
// is not logged, from a failed fopen.
FILE* DumpTo::openFile(const ZSLPath& path, bool writing, std::string& name) {
    if (tracing()) logMessage(0, component, 3, "openFile (%s)\n", path.toString().c_str());
    name.clear();
    for (int i = 0; i < path->length(); ++i)
        name += "/" + path->component(i);
    if (name.empty()) return nullptr;
    // The e flag closes the descriptor on exec, so child processes do not inherit it.
    return std::fopen(name.c_str(), writing ? "w+e" : "re");
}

ZSLValue DumpTo::Write(const ZSLPath& path, const ZSLValue& value) {
    if (tracing())
        logMessage(0, component, 1, "DumpTo: Write (%s:%s)\n", path.toString().c_str(),
                   value.isNull() ? "nil" : value.toString().c_str());
    std::string name;
    FILE* f = openFile(path, true, name);
    if (!f) {
        if (!name.empty())
            logMessage(3, component, 4, "Can't write %s: %s", name.c_str(), std::strerror(errno));
        return ZSLVoid();
    }
    dumpValue(f, 0, value);
    std::fputc('\n', f);
    // The stream remembers a failed write, so one test here covers the whole dump. errno is saved
    // before fclose can change it.
    bool failed = std::ferror(f) != 0;
    int err = errno;
    // fclose flushes the buffer, so a full disk may show only here. It stands left of the &&
    // because the file has to be closed even after an earlier failure.
    if (std::fclose(f) != 0 && !failed) {
        failed = true;
        err = errno;
    }
    if (failed) logMessage(3, component, 4, "Can't write %s: %s", name.c_str(), std::strerror(err));
    return ZSLVoid();
}

// False means that a null was met; each level above then returns at once. [1, 2] becomes "[", "
// 1,", "  2" and "]" on four lines.
bool DumpTo::dumpValue(FILE* f, int depth, const ZSLValue& value) {
    if (value.isNull()) return false;
    if (tracing()) logMessage(0, component, 2, "dumpValue (%s)\n", value.toString().c_str());
    if (value->isList()) {
        const ZSLListRep* list = static_cast<const ZSLListRep*>(value.rep());
        std::fputc('[', f);
        for (int i = 0; i < list->size(); ++i) {
            std::fputc('\n', f);
            indent(f, depth + 1);
            if (!dumpValue(f, depth + 1, list->at(i))) return false;
            if (i + 1 < list->size()) std::fputc(',', f);
        }
        std::fputc('\n', f);
        indent(f, depth);
        std::fputc(']', f);
        return true;
    }
    if (value->isMap()) {
        const ZSLMapRep* map = static_cast<const ZSLMapRep*>(value.rep());
        std::fputs("$[", f);
        for (int i = 0; i < map->size(); ++i) {
            std::fputc('\n', f);
            indent(f, depth + 1);
            // Keys take the same way as values, so a key may itself be a list or map.
            if (!dumpValue(f, depth + 1, map->keyAt(i))) return false;
            std::fputs(" : ", f);
            if (!dumpValue(f, depth + 1, map->valueAt(i))) return false;
            if (i + 1 < map->size()) std::fputc(',', f);
        }
        std::fputc('\n', f);
        indent(f, depth);
        std::fputc(']', f);
        return true;
    }
    std::fputs(value.toString().c_str(), f);
    return true;
}

// The component is known as "ag_dumpto", while its log entries carry "dumpto".
class Z2DumptoComponent : public Z2AgentComponent<Z2DumptoComponent, DumpTo> {
  public:
    static constexpr const char* componentName = "ag_dumpto";
};

class Z2CCDumpto : public Z2AgentCreator<Z2DumptoComponent> {};

namespace {
// Constructed during static initialization, like other objects at file level.
Z2CCDumpto dumptoCreator;
}
