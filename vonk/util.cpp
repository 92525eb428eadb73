// Utilities every module of the reader leans on.
#include "util.h"
#include "settings.h"

#include "final.h"
#include "intrp.h"
#include "macro.h"
#include "term.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vonk {

// Gives the rest of the program its memory, string, line, child process and file helpers. They
// share one UtilState: get_a_line leaves the line length and buffer size there, doshell marks the
// time it waits, temp_filename keeps its counter, and setdef notes that a default was used. Memory
// comes from safemalloc and saferealloc, so savestr, growstr and get_a_line use the result without
// a null check. Strings returned by savestr and temp_filename belong to the caller. verify_sig
// runs its searches and the verifier through doshell and goes by the status it returns.
static UtilState the_util;
UtilState& util_state() {
    return the_util;
}

static void out_of_memory() {
    fputs("jup: out of memory!\n", stdout);
    fflush(stdout);
    sig_catcher(0);
}

// A size of 0 is raised to 1, because malloc(0) may return null and that would be taken for a
// failure.
void* safemalloc(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) out_of_memory();
    return p;
}

void* saferealloc(void* block, size_t size) {
    void* p = block ? realloc(block, size ? size : 1) : malloc(size ? size : 1);
    if (!p) out_of_memory();
    return p;
}

// A control byte loses its top bit and has 64 added: 0x1b becomes "^[", and 127 gives 191, cut to
// 63, so "^?".
std::string caret_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The pair 0xc2 0x9b is the UTF-8 form of the C1 byte 0x9b, so both bytes are consumed and
        // one "^[" comes out. Other characters that start with 0xc2 fall through unchanged.
        if (c == 0xc2 && i + 1 < text.size()) {
            unsigned char n = static_cast<unsigned char>(text[i + 1]);
            if (n >= 0x80 && n < 0xa0) {
                c = n;
                i++;
            }
        }
        if (c < ' ' || c == 127 || (c >= 0x80 && c < 0xa0)) {
            out += '^';
            out += static_cast<char>(((c & 0x7f) + 64) & 0x7f);
        } else
            out += static_cast<char>(c);
    }
    return out;
}

char* savestr(const char* text) {
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(safemalloc(n));
    memcpy(p, text, n);
    return p;
}

// The contents survive growth, but the block may move, so other pointers into the old buffer must
// not be used afterwards.
void growstr(char** buffer, int* size, int needed) {
    if (*size >= needed) return;
    *buffer = static_cast<char*>(saferealloc(*buffer, needed));
    *size = needed;
}

// size counts the terminating NUL: "abcdef" with size 4 leaves "abc". A null source gives an empty
// string.
char* safecpy(char* dest, const char* source, size_t size) {
    if (!size) return dest;
    size_t i = 0;
    if (source)
        for (; i + 1 < size && source[i]; i++)
            dest[i] = source[i];
    dest[i] = '\0';
    return dest;
}

// Joins with a blank when dest already holds text, then drops one trailing newline: "ab" and
// "cd\n" with size 8 give "ab cd".
char* safecat(char* dest, const char* source, size_t size) {
    size_t len = strlen(dest);
    if (len && len + 1 < size) dest[len++] = ' ';
    for (; len + 1 < size && *source; source++)
        dest[len++] = *source;
    dest[len < size ? len : size - 1] = '\0';
    if (len && dest[len - 1] == '\n') dest[len - 1] = '\0';
    return dest;
}

// Returns a pointer to the stop character itself, or to the final NUL when there is none. With ':'
// as stop, "a\:b:c" copies "a:b" and returns ":c". Nothing bounds the copy, so dest needs room for
// the whole source.
const char* cpytill(char* dest, const char* source, int stop) {
    while (*source) {
        // With a stop of 0, a backslash at the very end would match here and the copy would run
        // past the NUL, hence the last condition.
        if (*source == '\\' && source[1] == stop && stop) {
            *dest++ = static_cast<char>(stop);
            source += 2;
            continue;
        }
        if (*source == stop) break;
        *dest++ = *source++;
    }
    *dest = '\0';
    return source;
}

// Reads through a newline or NUL byte, and also returns a last line that has neither; null means
// end of file before any byte. The returned pointer may differ from buffer, so callers must go on
// with it and with buflen_last_line_got.
char* get_a_line(char* buffer, int size, bool owned, FILE* file) {
    int len = 0;
    for (;;) {
        int c = getc(file);
        if (c == EOF) break;
        // Growing while one byte is still free keeps room for the final NUL: a buffer of 4 takes
        // three characters, then becomes 10.
        if (len + 1 >= size) {
            int nsize = size * 2 + 2;
            if (owned)
                buffer = static_cast<char*>(saferealloc(buffer, nsize));
            else {
                // A buffer the function does not own cannot be reallocated, so the text moves to a
                // new block and the caller keeps the old one. From then on the block is owned and
                // can be resized.
                char* nb = static_cast<char*>(safemalloc(nsize));
                memcpy(nb, buffer, len);
                buffer = nb;
                owned = true;
            }
            size = nsize;
        }
        buffer[len++] = static_cast<char>(c);
        if (c == '\n' || c == '\0') break;
    }
    util_state().len_last_line_got = len;
    util_state().buflen_last_line_got = size;
    if (!len) {
        if (size) buffer[0] = '\0';
        return nullptr;
    }
    buffer[len] = '\0';
    return buffer;
}

// Returns the raw wait status, not the exit code: an exit with 1 comes back as 256, and -1 means
// that fork or waitpid failed.
int doshell(const char* shell, const char* command) {
    bool mouse_was_on = key_map_state().xmouse_status;
    xmouse_off();
    signal(SIGTSTP, SIG_DFL);
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTTIN, SIG_DFL);
    std::string prog;
    if (shell && *shell)
        prog = shell;
    else {
        const char* s = getval("SHELL", nullptr);
        prog = s && *s ? s : "/bin/bash";
    }
    // Text still buffered at the fork would exist in both processes, so it is written out first.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 10; fd++)
            close(fd);
        // Ignored signals stay ignored across exec, so the child sets these to their defaults to
        // let ^C end the command.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        if (command && *command)
            execl(prog.c_str(), prog.c_str(), "-c", command, static_cast<char*>(nullptr));
        else
            execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
        // Reached when exec fails; _exit skips the parent's exit handlers and stdio buffers, which
        // the child holds copies of.
        _exit(127);
    }
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    termlib_reset();
    util_state().waiting = true;
    int status = -1;
    if (pid > 0) {
        for (;;) {
            int st;
            pid_t w = waitpid(pid, &st, 0);
            if (w == pid) {
                status = st;
                break;
            }
            if (w < 0 && errno == EINTR) continue;
            status = -1;
            break;
        }
    }
    termlib_init();
    if (mouse_was_on) xmouse_on();
    util_state().waiting = false;
    final_reinstall_after_child();
    return status;
}

// Directories are made with mkdir(2): a path never passes through a shell.
int makedir(const char* path, int kind) {
    // With kind 1 the path names a file and just its parent chain is made: "a/b/c" makes "a/b".
    // Other kinds make the whole path.
    std::string dir = path;
    if (kind == 1) {
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) return 0;
        dir.erase(slash);
    }
    if (dir.empty()) return 0;
    struct stat st;
    std::vector<std::string> missing;
    std::string cur = dir;
    // Climbs to the nearest existing ancestor, so missing holds the deepest directory first and is
    // walked backwards below.
    while (!cur.empty() && stat(cur.c_str(), &st) != 0) {
        missing.push_back(cur);
        size_t slash = cur.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        cur.erase(slash);
    }
    if (missing.empty()) return 0;
    // EEXIST is accepted, since another process may have made the directory after the stat.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return 0;
}

// Makes up a name without creating the file; the counter keeps names from one run apart.
char* temp_filename() {
    char name[512];
    // in the run's private spool directory once there is one
    snprintf(name, sizeof name, "%s/vonk%s.%d",
             interp_state().spool.empty() ? "/tmp" : interp_state().spool.c_str(), filexp("%$"),
             util_state().tmpfile_num++);
    return savestr(name);
}

void safelink(const char* from, const char* to) {
    if (link(from, to) != 0) {
        printf("Can't link backup (%s) to .newsrc (%s)\n", from, to);
        finalize(1);
    }
}

char setdef(CommandLine& line, const char* dflt) {
    util_state().s_default_cmd = false;
    if (line.key() == ' ' || line.key() == '\n') {
        util_state().s_default_cmd = true;
        char c = dflt[0];
        // "^N" in a default stands for the control character: 'N' & 31 is 14. The character is
        // pushed back so that getcmd reads it as if it had been typed.
        if (c == '^' && dflt[1]) c = dflt[1] & 31;
        pushchar(c);
        getcmd(line);
    }
    return line.key();
}

void verify_sig() {
    putchar('\n');
    std::string file = filexp("%A");
    std::string q = shell_quote(file);
    std::string cmd;
    std::string grep = "grep -s \"BEGIN PRIVACY-ENHANCED MESSAGE\" " + q + " >/dev/null";
    // grep exits with 0 on a match, so a status of 0 selects this verifier; the PGP marker is
    // looked for only when this one is absent.
    if (doshell("/bin/sh", grep.c_str()) == 0) {
        const char* v = getval("VERIFY_RIPEM", dflt::VERIFY_RIPEM);
        cmd = strcmp(v, "///") ? filexp(v) : "ripem -d -Y fgs -i " + q;
    } else {
        grep = "grep -s \"BEGIN PGP SIGNED MESSAGE\" " + q + " >/dev/null";
        if (doshell("/bin/sh", grep.c_str()) == 0) {
            const char* v = getval("VERIFY_PGP", dflt::VERIFY_PGP);
            cmd = strcmp(v, "///") ? filexp(v) : "pgp +batchmode -m " + q;
        }
    }
    if (cmd.empty()) {
        fputs("No signatures detected.\n", stdout);
        return;
    }
    int st = doshell("/bin/sh", cmd.c_str());
    printf("\nReturned value: %d\n", st);
}

void util_init() {}

bool write_all_polling(int fd, const char* p, size_t n, int send_flags, void (*interrupted)()) {
    // write_all's rules (tests/write_all/write_all.h) and a poll at every signal
    while (n > 0) {
        ssize_t w = send_flags < 0 ? ::write(fd, p, n) : ::send(fd, p, n, send_flags);
        // send works on sockets only, so a descriptor of another kind falls back to write.
        if (w < 0 && errno == ENOTSOCK && send_flags >= 0) w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) {
            if (interrupted) interrupted();
            continue;
        }
        // A write of 0 bytes sets no errno, so one is supplied for callers that report the
        // failure.
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool replace_file(const std::string& path, const std::string& text, const char* suffix) {
    std::string tmp = path + suffix;
    // A leftover from an earlier run would make the O_EXCL open fail.
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool ok = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace vonk
