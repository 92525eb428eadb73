// RcConfigAgent: the key file and the run of tamblo.  Boot scripts source
// the merged file as root, so names and values that would be shell code are
// refused.
#include "RcConfigAgent.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcesses.h"
#include "ExternalProgram.h"
#include "Z2AgentComponent.h"
#include "Z2Log.h"
#include "Z2WriteAll.h"

namespace {

// Turns a map of variable names to [value, comment] pairs into commented shell assignments in a
// temporary file, which tamblo then merges into the target. Write does all the work; Read and Dir
// have nothing to offer. Each entry is checked on its own, and a bad one is left out without
// stopping the others. The answer is true only if no entry was refused and tamblo ended with
// status 0.
const char* const component = "ag_rcconfig";

// Values that aren't strings are written in their printed form, and null as the word nil.
std::string elementText(const ZSLValue& v) {
    if (!v.isNull() && v->isString()) return static_cast<const ZSLStringRep*>(v.rep())->value();
    return v.isNull() ? std::string("nil") : v.toString();
}

// The name stands unquoted before the equals sign, so it must be a plain shell identifier: START_2
// passes, 2START and START-2 don't. The casts matter because the ctype functions are undefined for
// negative chars.
bool shellName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Between double quotes these characters would end the string, escape, or start an expansion. So
// "a b;c" passes and "$HOME" is refused.
bool literalInQuotes(const std::string& value) {
    return value.find_first_of("\"\\$`\n") == std::string::npos;
}

// Every further comment line starts with "# " too.
std::string commentText(const std::string& comment) {
    std::string out;
    for (char c : comment) {
        out += c;
        if (c == '\n') out += "# ";
    }
    return out;
}

int runTamblo(const std::string& target, const std::string& keyFile) {
    // The argument vector needs writable char pointers, hence the local copies. The target is
    // passed twice, as a file to merge into and as the output.
    std::string tamblo = "tamblo", merge = "-x", into = target, from = keyFile, out = target;
    char* const argv[] = {tamblo.data(), merge.data(), into.data(),
                          from.data(),   out.data(),   nullptr};
    // The agent's standard input may be a pipe conversation: the merger
    // gets none (the helper's default).
    return runChild(argv, {});
}

} // namespace

ZSLValue RcConfigAgent::Read(const ZSLPath&) {
    logMessage(5, component, 1, "Sorry. No reading of rc.config implemented yet");
    return ZSLVoid();
}

ZSLValue RcConfigAgent::Dir(const ZSLPath&) {
    return ZSLList();
}

ZSLValue RcConfigAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    std::string target;
    // The target is settled before a temporary file is made, so an unknown path leaves none
    // behind. Only the first component is compared, so longer paths under sendmailconfig lead to
    // the same file.
    if (path->length() == 0)
        target = targetRootPath("/etc/rc.config");
    else if (path->component(0) == "sendmailconfig")
        target = targetRootPath("/etc/rc.config.d/sendmail.rc.config");
    else
        return ZSLVoid();
    // A writable array, because mkostemp puts the final name in place of the Xs; runTamblo and the
    // log messages use it later.
    char keyName[] = "/tmp/tambloXXXXXX";
    int fd = mkostemp(keyName, O_CLOEXEC);
    if (fd < 0) {
        logMessage(3, component, 2, "Can't open tempfile %s for writing", keyName);
        return ZSLBoolean(false);
    }
    if (value.isNull() || !value->isMap()) {
        close(fd);
        logMessage(3, component, 3, "Argument to Write should be but is not a map");
        return ZSLBoolean(false);
    }
    const ZSLMapRep* map = static_cast<const ZSLMapRep*>(value.rep());
    std::string records;
    // The valid entries are merged all the same, but the answer must not
    // say the target holds every value.
    bool refused = false;
    for (int i = 0; i < map->size(); ++i) {
        ZSLValue key = map->keyAt(i), pair = map->valueAt(i);
        if (key.isNull() || !key->isString()) {
            logMessage(3, component, 4, "Cannot write invalid key %s, must be a string",
                       key.isNull() ? "nil" : key.toString().c_str());
            refused = true;
            continue;
        }
        const std::string& name = static_cast<const ZSLStringRep*>(key.rep())->value();
        if (!shellName(name)) {
            logMessage(3, component, 6, "Refused key %s: not a shell variable name", name.c_str());
            refused = true;
            continue;
        }
        const ZSLListRep* list =
            !pair.isNull() && pair->isList() ? static_cast<const ZSLListRep*>(pair.rep()) : nullptr;
        // Exactly two elements are needed, as both are read below without a further check.
        if (!list || list->size() != 2) {
            logMessage(3, component, 5,
                       "Invalid value %s. Must be a pair [ string value, string comment ]",
                       pair.isNull() ? "nil" : pair.toString().c_str());
            refused = true;
            continue;
        }
        std::string text = elementText(list->at(0));
        if (!literalInQuotes(text)) {
            logMessage(3, component, 7, "Refused value for %s", name.c_str());
            refused = true;
            continue;
        }
        // For FOO with value bar and comment Test, this adds the lines #, # Test, # and FOO="bar",
        // then a blank one. The comment needs no refusal, because commentText keeps its further
        // lines behind a "# ".
        records += "#\n# " + commentText(elementText(list->at(1))) + "\n#\n" + name + "=\"" + text +
                   "\"\n\n";
        logMessage(0, component, 666, "%s=\"%s\"", name.c_str(), text.c_str());
    }
    bool written = write_all(fd, records.data(), records.size());
    // close stands first in the condition so that it runs even after a failed write. Its result
    // counts too, since a write error may show up only there.
    if (close(fd) != 0 || !written) {
        logMessage(3, component, 2, "Can't open tempfile %s for writing", keyName);
        return ZSLBoolean(false);
    }
    // Runs even when no entry was valid; tamblo then gets an empty key file.
    int status = runTamblo(target, keyName);
    if (status != 0) {
        // Folds the wait status into one number for the log, as shells do: exit status 3 stays 3,
        // death by signal 9 becomes 137, and -1 means there was no status to decode.
        int code = status < 0          ? -1
                   : WIFEXITED(status) ? WEXITSTATUS(status)
                                       : 128 + WTERMSIG(status);
        logMessage(3, component, 8, "tamblo failed for %s with status %d", target.c_str(), code);
        return ZSLBoolean(false);
    }
    return ZSLBoolean(!refused);
}

class Z2RcConfigComponent : public Z2AgentComponent<Z2RcConfigComponent, RcConfigAgent> {
  public:
    static constexpr const char* componentName = "ag_rcconfig";
};

class Z2CCRcConfig : public Z2AgentCreator<Z2RcConfigComponent> {};

namespace {
Z2CCRcConfig rcConfigCreator;
}
