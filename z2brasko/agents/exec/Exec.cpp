// Exec: four system calls, and five outside programs run through the shell
// with the script's argument text after a fixed prefix (running that
// command is the operation's job).
#include "Exec.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcesses.h"
#include "Z2AgentComponent.h"
#include "Z2Log.h"

namespace {

// Turns a Write whose first path component names an operation into a system call or a shell
// command, and hands the outcome back as a script value. Exec::Write picks the handler, and each
// handler checks the type of its argument before unpacking it, so a bad value is logged and
// answered before anything is run. The four system calls answer a boolean, the shell operations an
// integer. Read and Dir answer void, and no state is kept between calls.
const char* const component = "ag_exec";

bool isString(const ZSLValue& v) {
    return !v.isNull() && v->isString();
}
bool isInteger(const ZSLValue& v) {
    return !v.isNull() && v->isInteger();
}
// The cast is unchecked, so isString must have accepted the value first; the reference points into
// the value and must not outlive it.
const std::string& str(const ZSLValue& v) {
    return static_cast<const ZSLStringRep*>(v.rep())->value();
}
int64_t integer(const ZSLValue& v) {
    return static_cast<const ZSLIntegerRep*>(v.rep())->value();
}
// Null and non-list values both give nullptr, so callers need a single test before they use size
// or at.
const ZSLListRep* listOf(const ZSLValue& v) {
    return !v.isNull() && v->isList() ? static_cast<const ZSLListRep*>(v.rep()) : nullptr;
}

// Lets a handler log and leave in one return. A failed system call also answers false, so only the
// log tells the two apart.
ZSLValue refuse(int number, const char* text) {
    logMessage(3, component, number, "%s", text);
    return ZSLBoolean(false);
}

// Expects [device, directory, fstype, flags] in that order, the flags going to mount(2) as they
// are: a last element of 1 is MS_RDONLY and mounts read-only.
ZSLValue doMount(const ZSLValue& value) {
    const ZSLListRep* l = listOf(value);
    if (!l) return refuse(1, "value for mount must be list");
    if (l->size() != 4) return refuse(2, "need four list elements for mount");
    if (!isString(l->at(0))) return refuse(3, "device arg of mount not string");
    if (!isString(l->at(1))) return refuse(4, "dir arg of mount not string");
    if (!isString(l->at(2))) return refuse(5, "fstype arg of mount not string");
    if (!isInteger(l->at(3))) return refuse(6, "rwflags arg of mount not integer");
    const std::string &dev = str(l->at(0)), &dir = str(l->at(1));
    logMessage(0, component, 27, "trying mount '%s' to '%s'", dev.c_str(), dir.c_str());
    if (mount(dev.c_str(), dir.c_str(), str(l->at(2)).c_str(),
              static_cast<unsigned long>(integer(l->at(3))), nullptr) != 0) {
        logMessage(3, component, 23, "mount %s to %s failed: %d", dev.c_str(), dir.c_str(), errno);
        return ZSLBoolean(false);
    }
    return ZSLBoolean(true);
}

ZSLValue doUmount(const ZSLValue& value) {
    if (!isString(value)) return refuse(7, "dir arg for umount not string");
    logMessage(0, component, 26, "trying umount '%s'", str(value).c_str());
    if (umount(str(value).c_str()) != 0) {
        logMessage(3, component, 22, "umount '%s' failed: %d", str(value).c_str(), errno);
        return ZSLBoolean(false);
    }
    return ZSLBoolean(true);
}

// The mode is a plain number, so 0755 arrives as decimal 493, and the process umask still applies.
// A directory that already exists counts as a failure and gives false.
ZSLValue doMkdir(const ZSLValue& value) {
    const ZSLListRep* l = listOf(value);
    if (!l) return refuse(8, "value for mkdir must be list");
    if (l->size() != 2) return refuse(9, "need two list elements for mkdir");
    if (!isString(l->at(0))) return refuse(10, "pathname arg of mkdir not string");
    if (!isInteger(l->at(1))) return refuse(11, "mode arg of mkdir not integer");
    if (mkdir(str(l->at(0)).c_str(), static_cast<mode_t>(integer(l->at(1)))) != 0) {
        logMessage(3, component, 24, "mkdir %s failed: %d", str(l->at(0)).c_str(), errno);
        return ZSLBoolean(false);
    }
    return ZSLBoolean(true);
}

// rmdir(2) removes empty directories only; one with entries left in it gives false.
ZSLValue doRmdir(const ZSLValue& value) {
    if (!isString(value)) return refuse(12, "pathname arg for rmdir not string");
    if (rmdir(str(value).c_str()) != 0) {
        logMessage(3, component, 25, "rmdir %s failed: %d", str(value).c_str(), errno);
        return ZSLBoolean(false);
    }
    return ZSLBoolean(true);
}

struct ShellOperation {
    const char* name;
    const char* prefix;
    int number;
    const char* refusal;
};

// Each prefix ends in a blank because the argument is appended directly. The shell takes
// redirections anywhere among the words, so the one for insmod may stand before its options.
const ShellOperation shellOperations[] = {
    {"modprobe", "/sbin/modprobe ", 13, "argument for modprobe not string"},
    {"insmod", "/sbin/insmod > /dev/null 2>&1 -s -q ", 14, "argument for insmod not string"},
    {"mke2fs", "/sbin/mke2fs ", 15, "argument for mke2fs not string"},
    {"mkswap", "/sbin/mkswap ", 16, "argument for mkswap not string"},
    {"swapon", "/sbin/swapon ", 17, "argument for swapon not string"},
};

// For modprobe with "loop" the shell gets "/sbin/modprobe loop" as one command string. A value
// that is not a string gives -1 without starting a child.
ZSLValue runShell(const ShellOperation& op, const ZSLValue& value) {
    if (!isString(value)) {
        logMessage(3, component, op.number, "%s", op.refusal);
        return ZSLInteger(int64_t{-1});
    }
    std::string command = std::string(op.prefix) + str(value);
    // As system(3) would run it, but every ending signal ends the command
    // with z2brasko, and the command neither reads the requests nor writes
    // into the answers: when the agent is a program of its own, standard
    // input and output are its conversation with z2brasko.  What the
    // command says goes to standard error.
    std::string shell = "/bin/sh", c = "-c";
    // argv needs writable char pointers, hence the named strings, which must live until runChild
    // returns.
    char* argv[] = {shell.data(), c.data(), command.data(), nullptr};
    ChildDescriptors fds;
    fds.out = STDERR_FILENO;
    return ZSLInteger(int64_t{runChild(argv, fds)});
}

} // namespace

ZSLValue Exec::Read(const ZSLPath& path) {
    logMessage(0, component, 28, "Exec: Read (%s)\n", path.toString().c_str());
    return ZSLVoid();
}

ZSLValue Exec::Dir(const ZSLPath&) {
    return ZSLVoid();
}

ZSLValue Exec::Write(const ZSLPath& path, const ZSLValue& value) {
    if (std::getenv("Z2DEBUG"))
        logMessage(0, component, 29, "Exec: Write (%s:%s)\n", path.toString().c_str(),
                   value.isNull() ? "nil" : value.toString().c_str());
    // An empty path has no component 0, so it must be answered before the lookup below.
    if (path->length() == 0) return ZSLVoid();
    const std::string& op = path->component(0);
    if (op == "mount") return doMount(value);
    if (op == "umount") return doUmount(value);
    if (op == "mkdir") return doMkdir(value);
    if (op == "rmdir") return doRmdir(value);
    for (const ShellOperation& s : shellOperations)
        if (op == s.name) return runShell(s, value);
    // An unknown operation gives void, which a script can tell from the false of a failed system
    // call.
    return ZSLVoid();
}

class Z2ExecComponent : public Z2AgentComponent<Z2ExecComponent, Exec> {
  public:
    static constexpr const char* componentName = "ag_exec";
};

class Z2CCExec : public Z2AgentCreator<Z2ExecComponent> {};

namespace {
Z2CCExec execCreator;
}
