// PasswordAgent: pwconv in the target root, then root's field of the shadow
// file replaced through a private temporary file under the password lock.
// The encrypted string goes to no other program, no log and no file others
// can read.
#include "PasswordAgent.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExternalProgram.h"
#include "Z2AgentComponent.h"
#include "Z2Log.h"
#include "Z2WriteAll.h"

namespace {

const char* const component = "ag_password";

bool runPwconv(const std::string& root) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("chroot", "chroot", root.c_str(), "pwconv", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// The lock every password tool takes, held while the file is replaced.
class PasswordLock {
  public:
    explicit PasswordLock(const std::string& etc) {
        fd_ = open((etc + "/.pwd.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        for (int tries = 0; tries < 150; ++tries) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fcntl(fd_, F_SETLK, &fl) == 0) {
                locked_ = true;
                return;
            }
            usleep(100000);
        }
    }
    ~PasswordLock() {
        if (fd_ >= 0) close(fd_);
    }
    PasswordLock(const PasswordLock&) = delete;
    PasswordLock& operator=(const PasswordLock&) = delete;
    bool locked() const { return locked_; }

  private:
    int fd_ = -1;
    bool locked_ = false;
};

bool replaceShadow(const std::string& etc, const std::string& field) {
    std::string shadow = etc + "/shadow";
    int in = open(shadow.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return false;
    struct stat st;
    std::string text;
    bool ok = fstat(in, &st) == 0 && readAll(in, text);
    close(in);
    if (!ok) return false;
    if (!setRootField(text, field)) {
        logMessage(3, component, 3, "No root entry in %s", shadow.c_str());
        return false;
    }
    std::string temp = etc + "/.shadow.XXXXXX";
    int out = mkstemp(temp.data()); // O_EXCL, mode 0600
    if (out < 0) return false;
    ok = z2WriteAll(out, text) && fchown(out, st.st_uid, st.st_gid) == 0 &&
         fchmod(out, st.st_mode & 07777) == 0 && fsync(out) == 0;
    if (close(out) != 0) ok = false;
    if (ok && rename(temp.c_str(), shadow.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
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
    // A field with a colon or a line end would make other fields or lines.
    if (field.empty() || field.find_first_of(":\n") != std::string::npos) {
        logMessage(3, component, 2, "Refused password field");
        return ZSLBoolean(false);
    }
    std::string root = targetRoot();
    if (!runPwconv(root)) return ZSLBoolean(false);
    std::string etc = targetRootPath("/etc");
    PasswordLock lock(etc);
    if (!lock.locked()) return ZSLBoolean(false);
    return ZSLBoolean(replaceShadow(etc, field));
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
