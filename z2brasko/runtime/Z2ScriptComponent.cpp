// The script creator: clients/NAME.zsl of a level, or a file the user named.
#include "Z2ScriptComponent.h"

#include <cstring>
#include <map>
#include <memory>
#include <regex.h>
#include <sys/stat.h>

#include "Z2Log.h"
#include "ZSLParser.h"

bool z2IsInterpreterLine(const char* line) {
    static regex_t expression;
    static bool compiled = regcomp(&expression, "^#![[:space:]]*/bin/z2gf[[:space:]]\\+$", 0) == 0;
    return compiled && regexec(&expression, line, 0, nullptr, 0) == 0;
}

Z2ScriptComponent::Z2ScriptComponent(const std::string& name, const ZSLValue& script)
    : script_(script), name_(name) {}

ZSLValue Z2ScriptComponent::doActualWork(Z2Component* server) {
    std::unique_ptr<Z2Component> wfm(createClient("wfm"));
    // A script found under the name wfm would be asked to run itself, and
    // so on without end: it cannot serve as the workflow manager.
    if (wfm && dynamic_cast<Z2ScriptComponent*>(wfm.get())) wfm.reset();
    if (!wfm) {
        logMessage(3, "libz2", 1, "Can't locate component wfm (Workflowmanager)");
        return ZSLVoid();
    }
    ZSLTerm call("wfm", false);
    call->add(script_);
    call->add(arguments_.isNull() ? ZSLValue(ZSLTerm(name_, false)) : arguments_);
    wfm->setArguments(call);
    ZSLValue result = wfm->doActualWork(server);
    return result;
}

namespace {
// The first syntax error of each script file that did not parse, by the
// name it was asked for; the file is not parsed (and its error not
// logged) again when the broker asks the next level for the same path.
std::map<std::string, std::string>& parseFailures() {
    static std::map<std::string, std::string> failures;
    return failures;
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

class Z2CCScript : public Z2ComponentCreator {
  public:
    Z2CCScript() : Z2ComponentCreator(2) {}
    bool isServerCreator() override { return false; }

    Z2Component* createInLevel(const char* name, int level, int) override {
        std::string n = name;
        std::string componentName = n;
        std::string label = n + ".zsl";
        std::string relative = "clients/" + n + ".zsl";
        if (!isTrustedComponentFile(level, relative)) return nullptr;
        FILE* f = fopenInLevels(relative.c_str(), "r", level);
        if (!f) {
            // The program runs as root, often in a directory others can
            // write: only a name that plainly names a file is looked up
            // there, so no file can stand in for a built-in component.
            if (n.find('/') == std::string::npos && !endsWith(n, ".zsl")) return nullptr;
            if (parseFailures().count(n)) return nullptr;
            f = fopen(name, "re");
            if (!f) return nullptr;
            bool accepted = n.size() > 4 && endsWith(n, ".zsl");
            struct stat st;
            if (!accepted && stat(name, &st) == 0) {
                char line[512];
                accepted = fgets(line, sizeof line, f) && z2IsInterpreterLine(line);
            }
            if (!accepted) {
                fclose(f);
                return nullptr;
            }
            size_t slash = n.rfind('/');
            componentName = slash == std::string::npos ? n : n.substr(slash + 1);
            componentName = componentName.substr(0, componentName.find('.'));
            label = n;
        }
        ZSLValue script{ZSLNull()};
        {
            ZSLParser parser(f, label.c_str());
            parser.setBuffered();
            script = parser.parse();
            if (script.isNull()) parseFailures().emplace(n, parser.firstError());
        }
        fclose(f);
        if (script.isNull()) return nullptr;
        return new Z2ScriptComponent(componentName, script);
    }
};
Z2CCScript scriptCreator;
} // namespace

std::string z2ScriptParseError(const std::string& name) {
    auto found = parseFailures().find(name);
    if (found == parseFailures().end()) return std::string();
    return found->second.empty() ? "no value in the file" : found->second;
}
