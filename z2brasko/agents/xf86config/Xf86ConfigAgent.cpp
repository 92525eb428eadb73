// Xf86ConfigAgent: the probe-value file and the run of kelmo.
#include "Xf86ConfigAgent.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Z2Log.h"

extern char** environ;

namespace {
const char* const component = "ag_xf86config";
const char* const kelmoPath = "/usr/X11R6/bin/kelmo";

// Closes the file when a Write leaves early; closing it is part of writing.
using File = std::unique_ptr<FILE, int (*)(FILE*)>;

std::string elementText(const ZSLValue& v) {
    if (v->isString()) return static_cast<ZSLStringRep*>(v.rep())->value();
    return v.toString();
}

// Every further comment line starts with "#" too, so a comment cannot turn
// into a record that kelmo obeys.
std::string commentLines(const std::string& comment) {
    std::string out;
    for (char c : comment) {
        out += c;
        if (c == '\n') out += '#';
    }
    return out;
}

// kelmo gets /dev/null on all three standard streams: its output is not
// wanted, and the agent's standard input may carry the requests of a pipe
// conversation that kelmo must not read.
int runKelmo(const std::string& fileName) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = kelmoPath;
    std::string option = "-f";
    std::string name = fileName;
    char* argv[] = {program.data(), option.data(), name.data(), nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, kelmoPath, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// What kelmo reads as a key: anything else (a "=", a leading "#", nothing
// at all) would set another key or none.
bool keyName(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The records for a map of [value, comment] pairs; entries that cannot be
// written are logged and left out, and `refused` tells of them.
std::string probeValueRecords(const ZSLMap& map, bool& refused) {
    // One debug entry per key costs more than the record; the log drops
    // them anyway unless Z2DEBUG is set.
    bool tracing = getenv("Z2DEBUG") != nullptr;
    std::string records;
    for (int i = 0; i < map->size(); ++i) {
        ZSLValue key = map->keyAt(i);
        ZSLValue pair = map->valueAt(i);
        if (!key->isString()) {
            logMessage(3, component, 4, "Cannot write invalid key %s, must be a string",
                       key.toString().c_str());
            refused = true;
            continue;
        }
        const ZSLListRep* list = pair->isList() ? static_cast<ZSLListRep*>(pair.rep()) : nullptr;
        const std::string& keyText = static_cast<ZSLStringRep*>(key.rep())->value();
        if (!keyName(keyText)) {
            logMessage(3, component, 6, "Refused key %s: not a key name", key.toString().c_str());
            refused = true;
            continue;
        }
        std::string value = list && list->size() == 2 ? elementText(list->at(0)) : std::string();
        // A line feed in the key or the value would start a record of its own.
        if (!list || list->size() != 2 || keyText.find('\n') != std::string::npos ||
            value.find('\n') != std::string::npos) {
            logMessage(3, component, 5,
                       "Invalid value %s. Must be a pair [ string value, string comment ]",
                       pair.toString().c_str());
            refused = true;
            continue;
        }
        records += "#\n#" + commentLines(elementText(list->at(1))) + "\n#\n" + keyText + "=" +
                   value + "\n\n";
        if (tracing) logMessage(0, component, 666, "%s=\"%s\"", keyText.c_str(), value.c_str());
    }
    return records;
}
} // namespace

ZSLValue Xf86ConfigAgent::Read(const ZSLPath&) {
    logMessage(5, component, 1, "Sorry. No reading of rc.mervo implemented yet");
    return ZSLVoid();
}

ZSLValue Xf86ConfigAgent::Dir(const ZSLPath&) {
    return ZSLList();
}

ZSLValue Xf86ConfigAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    if (!path->isRoot()) return ZSLVoid();
    // A fresh private name in /tmp whatever TMPDIR says; the file stays
    // after the run for inspection and for running kelmo again.
    std::string name = "/tmp/rc_mervoXXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    File file(fd >= 0 ? fdopen(fd, "w") : nullptr, fclose);
    if (!file) {
        if (fd >= 0) close(fd);
        logMessage(3, component, 2, "Can't open tempfile %s for writing", name.c_str());
        return ZSLBoolean(false);
    }
    if (value.isNull() || !value->isMap()) {
        logMessage(3, component, 3, "Argument to Write should be but is not a map");
        return ZSLBoolean(false);
    }
    bool refused = false;
    std::string records = probeValueRecords(ZSLMap(static_cast<ZSLMapRep*>(value.rep())), refused);
    bool written = fwrite(records.data(), 1, records.size(), file.get()) == records.size();
    // kelmo must not configure the server from a cut-off file.
    if (fclose(file.release()) != 0 || !written) {
        logMessage(3, component, 2, "Can't open tempfile %s for writing", name.c_str());
        return ZSLBoolean(false);
    }
    logMessage(0, component, 667, "Calling %s -f %s", kelmoPath, name.c_str());
    // The refused settings did not reach the configuration: the answer must
    // not say they did.
    return ZSLBoolean(runKelmo(name) == 0 && !refused);
}
