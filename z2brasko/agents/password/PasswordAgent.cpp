// PasswordAgent: pwconv in the target root, then root's field of the shadow
// file replaced through one temporary name under the password lock.
// The encrypted string goes to no other program, no log and no file others
// can read.
#include "PasswordAgent.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcesses.h"
#include "ExternalProgram.h"
#include "Z2AgentComponent.h"
#include "Z2FileReplace.h"
#include "Z2Log.h"
#include "Z2WriteAll.h"

namespace {

const char* const component = "ag_password";

bool runPwconv(const std::string& root) {
    std::string chroot = "chroot", pwconv = "pwconv", where = root;
    char* const argv[] = {chroot.data(), where.data(), pwconv.data(), nullptr};
    int status = runChild(argv, {childNull, childNull, childNull});
    if (status < 0) {
        logMessage(3, component, 4, "Can't run pwconv in %s", root.c_str());
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status))
        logMessage(3, component, 4, "pwconv in %s failed with status %d", root.c_str(),
                   WEXITSTATUS(status));
    else
        logMessage(3, component, 4, "pwconv in %s ended by signal %d", root.c_str(),
                   WTERMSIG(status));
    return false;
}

bool readAll(int fd, std::string& text) {
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// Replaces the second field of every "root:" line; false without one.
bool setRootField(std::string& text, const std::string& field) {
    bool found = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, 5, "root:") == 0) {
            std::size_t second = at + 5;
            std::size_t colon = text.find(':', second);
            if (colon == std::string::npos || colon > end) colon = end;
            text.replace(second, colon - second, field);
            end += field.size() - (colon - second);
            found = true;
        }
        at = end + 1;
    }
    return found;
}

// Every false has a reason in the log; the field itself never does.
bool failed(int number, const char* what, const std::string& name, int error) {
    logMessage(3, component, number, "%s %s: %s", what, name.c_str(), strerror(error));
    return false;
}

// Under the lock every password tool takes (/etc/.pwd.lock), from before
// the read until after the rename; the copy has one name under it, so a
// run ended at any moment leaves at most that copy, which the next write
// takes over.
bool replaceShadow(const std::string& etc, const std::string& field) {
    std::string shadow = etc + "/shadow";
    Z2FileLock lock(z2LockNameFor(shadow));
    if (!lock.locked()) return failed(5, "Can't lock", z2LockNameFor(shadow), lock.error());
    // A link would let the new file land elsewhere, or be replaced by it.
    int in = open(shadow.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return failed(6, "Can't read", shadow, errno);
    struct stat st;
    std::string text;
    errno = 0;
    bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode) && readAll(in, text);
    int error = errno ? errno : EINVAL;
    close(in);
    if (!ok) return failed(6, "Can't read", shadow, error);
    if (!setRootField(text, field)) {
        logMessage(3, component, 3, "No root entry in %s", shadow.c_str());
        return false;
    }
    if (!z2ReplaceFile(shadow, text, 0600)) return failed(7, "Can't write", shadow, errno);
    return true;
}

} // namespace

ZSLValue PasswordAgent::Read(const ZSLPath&) {
    logMessage(5, component, 1, "Sorry. No reading of passwords implemented yet");
    return ZSLVoid();
}

ZSLValue PasswordAgent::Dir(const ZSLPath&) {
    return ZSLList();
}

ZSLValue PasswordAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    if (value.isNull() || !value->isString()) return ZSLVoid();
    if (path->length() != 1 || path->component(0) != "root") return ZSLVoid();
    const std::string& field = static_cast<const ZSLStringRep*>(value.rep())->value();
    // A field with a colon or a line end would make other fields or lines;
    // one with a NUL would be cut short.
    if (field.empty() || field.find_first_of(std::string(":\n\0", 3)) != std::string::npos) {
        logMessage(3, component, 2, "Refused password field");
        return ZSLBoolean(false);
    }
    std::string root = targetRoot();
    if (!runPwconv(root)) return ZSLBoolean(false);
    return ZSLBoolean(replaceShadow(targetRootPath("/etc"), field));
}

class Z2PasswordComponent : public Z2AgentComponent<Z2PasswordComponent, PasswordAgent> {
  public:
    static constexpr const char* componentName = "ag_password";
    static constexpr bool secretValues = true;
};

class Z2CCPassword : public Z2AgentCreator<Z2PasswordComponent> {};

namespace {
Z2CCPassword passwordCreator;
}
