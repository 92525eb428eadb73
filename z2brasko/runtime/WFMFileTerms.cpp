// The workflow manager's file and shell terms: Read, ReadZ2, ReadString,
// Write, Symlink, Mkdir and Shell.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcesses.h"
#include "Z2Component.h"
#include "Z2Log.h"
#include "Z2WFMComponent.h"
#include "Z2WriteAll.h"
#include "ZSLParser.h"

namespace {
const std::string& stringOf(const ZSLValue& v) {
    return static_cast<ZSLStringRep*>(v.rep())->value();
}

void makeParents(const std::string& name, mode_t mode) {
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] == '/') mkdir(name.substr(0, i).c_str(), mode);
}

bool isShellIdentifier(const std::string& s) {
    if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}
} // namespace

ZSLValue wfmRead(const std::string& file, bool inLevels) {
    int fd = inLevels ? openInLevels(file.c_str(), O_RDONLY, 0644)
                      : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ZSLVoid();
    ZSLValue v{ZSLNull()};
    {
        ZSLParser parser(fd, file.c_str());
        parser.setBuffered();
        v = parser.parse();
    }
    close(fd);
    return v.isNull() ? ZSLValue(ZSLVoid()) : v;
}

namespace {
// The text of a file is taken in chunks of 4095 bytes, each ending at its
// first NUL byte, however the file is read.
constexpr size_t textChunk = 4095;

// Reads on in chunks until the end, each chunk cut at its first NUL byte:
// for what is not a regular file, where the chunks are what each read
// gives.
void appendChunks(int fd, std::string& text) {
    char buffer[textChunk];
    for (;;) {
        ssize_t n = read(fd, buffer, textChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        const char* nul = static_cast<const char*>(memchr(buffer, 0, static_cast<size_t>(n)));
        text.append(buffer, nul ? static_cast<size_t>(nul - buffer) : static_cast<size_t>(n));
    }
}

// Cuts each chunk of the text at its first NUL byte, in place; a text
// without NUL bytes (nearly every one) is left as it is after one search.
void cutChunksAtNul(std::string& text) {
    if (text.find('\0') == std::string::npos) return;
    size_t kept = 0;
    for (size_t at = 0; at < text.size(); at += textChunk) {
        size_t n = std::min(textChunk, text.size() - at);
        const char* start = text.data() + at;
        const char* nul = static_cast<const char*>(memchr(start, 0, n));
        size_t keep = nul ? static_cast<size_t>(nul - start) : n;
        memmove(text.data() + kept, start, keep);
        kept += keep;
    }
    text.resize(kept);
}

// A regular file is read to its end in large blocks appended to a text
// that has room for all of it: each byte is copied once into memory the
// copy touches first (a big text is not grown and copied again, nor
// cleared before it is filled); its pieces are then counted from its start.
// A file that tells no size (those of /proc) gives its text as it reads.
std::string readText(int fd) {
    std::string text;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        appendChunks(fd, text);
        return text;
    }
    text.reserve(static_cast<size_t>(st.st_size));
    constexpr size_t block = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[block]);
    for (;;) {
        ssize_t n = read(fd, buffer.get(), block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer.get(), static_cast<size_t>(n));
    }
    cutChunksAtNul(text);
    return text;
}
} // namespace

ZSLValue wfmReadString(const std::string& file) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ZSLVoid();
    std::string text = readText(fd);
    close(fd);
    return ZSLString(std::move(text));
}

// The file is replaced only once its new contents are complete: a failed
// write leaves the old file as it was.
bool wfmWrite(const std::string& file, const ZSLValue& value, int mode) {
    makeParents(file, 0777);
    std::string text = value.toString() + "\n";
    std::random_device random;
    // The temporary name does not grow with the file's own name, so a name
    // near the length limit can still be written.
    size_t slash = file.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".z2write.tmp%08x", static_cast<unsigned>(random()));
        temporary = directory + suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, text.data(), text.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool wfmSymlink(const std::string& target, const std::string& link) {
    unlink(link.c_str());
    return symlink(target.c_str(), link.c_str()) == 0;
}

bool wfmMkdir(const std::string& directory) {
    makeParents(directory, 0755);
    mkdir(directory.c_str(), 0755);
    struct stat st;
    return stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ZSLValue wfmShell(const std::string& command, const ZSLMapRep* environment) {
    // The command shares no input with z2brasko: its standard input may be
    // the front-end's answers or the pipe of a component conversation.
    std::string script =
        "#!/bin/bash\nexec < /dev/null > /dev/null 2> /dev/null\nPATH=$PATH:/lib/Zarn2/bin\n";
    for (int i = 0; environment && i < environment->size(); ++i) {
        ZSLValue key = environment->keyAt(i);
        // Only a shell identifier can be exported; any other key would
        // become shell code.
        if (!key->isString() || !isShellIdentifier(stringOf(key))) {
            logMessage(3, "wfm", 1, "Invalid value %s for shell variable name, must be a string",
                       key.toString().c_str());
            continue;
        }
        ZSLValue value = environment->valueAt(i);
        std::string text = value->isString() ? stringOf(value) : value.toString();
        script += "export " + stringOf(key) + "='";
        for (char c : text) {
            if (c == '\'')
                script += "'\\''";
            else
                script += c;
        }
        script += "'\n";
    }
    script += command + "\n";
    logMessage(0, "wfm", 666, "Script: \n%s", script.c_str());
    // Every ending signal that reaches z2brasko ends the command with it,
    // also one that ignores them all; Ctrl-C reaches z2brasko alone, since
    // the command has a process group of its own.
    std::string shell = "/bin/bash", c = "-c";
    char* argv[] = {shell.data(), c.data(), script.data(), nullptr};
    ChildDescriptors fds;
    fds.out = fds.err = childNull;
    int status = runChild(argv, fds);
    if (status < 0 || !WIFEXITED(status)) return ZSLValue(ZSLNull());
    return ZSLInteger(WEXITSTATUS(status));
}

ZSLValue WFMInterpreter::evaluateFileTerm(const std::string& name, const ZSLTermRep* t) {
    int n = t->size();
    auto isString = [&](int i) { return t->at(i)->isString(); };
    if ((name == "Read" || name == "ReadZ2" || name == "ReadString") && n == 1 && isString(0)) {
        if (name == "ReadString") return wfmReadString(stringOf(t->at(0)));
        return wfmRead(stringOf(t->at(0)), name == "ReadZ2");
    }
    if (name == "Write" && (n == 2 || n == 3) && isString(0)) {
        int mode = 0644;
        if (n == 3) {
            if (!t->at(2)->isInteger()) return ZSLValue(ZSLNull());
            mode = static_cast<int>(static_cast<ZSLIntegerRep*>(t->at(2).rep())->value());
        }
        return ZSLBoolean(wfmWrite(stringOf(t->at(0)), t->at(1), mode));
    }
    if (name == "Symlink" && n == 2 && isString(0) && isString(1))
        return ZSLBoolean(wfmSymlink(stringOf(t->at(0)), stringOf(t->at(1))));
    if (name == "Mkdir" && n == 1 && isString(0)) return ZSLBoolean(wfmMkdir(stringOf(t->at(0))));
    if (name == "Shell" && (n == 1 || (n == 2 && t->at(1)->isMap())) && isString(0)) {
        ZSLValue status = wfmShell(stringOf(t->at(0)),
                                   n == 2 ? static_cast<ZSLMapRep*>(t->at(1).rep()) : nullptr);
        return status.isNull() ? ZSLValue(ZSLVoid()) : status;
    }
    return ZSLValue(ZSLNull());
}
