// skarvel: convert a German text file between the DOS convention (code
// page 437, CR LF line ends, Ctrl-Z end mark) and the UNIX one (ISO 8859-1).
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "write_all.h"

namespace {

enum exit_status {
    done = 0,
    usage_error = 2,
    cannot_read = 3,
    cannot_write = 4,
    // A failed write or close used to pass as success and leave a cut file.
    write_failed = 5,
};

// Code page 437 and ISO 8859-1 bytes of the seven German letters.
const unsigned char dos_letters[] = {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1};
const unsigned char unix_letters[] = {0xFC, 0xE4, 0xC4, 0xF6, 0xD6, 0xDC, 0xDF};

unsigned char to_unix(unsigned char c) {
    for (int i = 0; i < 7; ++i)
        if (c == dos_letters[i]) return unix_letters[i];
    return c;
}

unsigned char to_dos(unsigned char c) {
    for (int i = 0; i < 7; ++i)
        if (c == unix_letters[i]) return dos_letters[i];
    return c;
}

// Indexed by the direction: 0 towards UNIX, 1 towards DOS.
unsigned char (*const converters[2])(unsigned char) = {to_unix, to_dos};

void usage() {
    std::fputs("skarv  -  Orsk Werkzeuge 1996\n"
               "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
               "convert german text-files between DOS and UNIX (Linux)\n"
               "\n"
               "usage: skarvel [-option] input output\n"
               "option: d = to DOS\n"
               "        u = to UINX (Linux)\n",
               stdout);
}

// Copies in to out through the byte map; false when a read or write failed.
bool convert(int in, int out, int direction, bool* read_failed) {
    unsigned char map[256];
    // Towards UNIX the carriage return, the DOS end mark and 255 are dropped;
    // the keep table lets the loop store every byte and advance only for kept ones.
    unsigned char keep[256];
    for (int c = 0; c < 256; ++c) {
        map[c] = converters[direction](static_cast<unsigned char>(c));
        keep[c] = direction == 1 || (map[c] != 13 && map[c] != 26 && map[c] != 255);
    }
    static unsigned char input[1 << 16];
    static unsigned char output[2 << 16];
    *read_failed = false;
    for (;;) {
        ssize_t got = read(in, input, sizeof input);
        if (got < 0) {
            if (errno == EINTR) continue;
            *read_failed = true;
            return false;
        }
        if (got == 0) return true;
        size_t length = 0;
        if (direction == 0) {
            for (ssize_t i = 0; i < got; ++i) {
                unsigned char c = map[input[i]];
                output[length] = c;
                length += keep[c];
            }
        } else {
            for (ssize_t i = 0; i < got; ++i) {
                unsigned char c = map[input[i]];
                output[length] = 13;
                length += c == 10;
                output[length++] = c;
            }
        }
        if (!write_all(out, output, length)) return false;
    }
}

// The temporary output's name while it exists, for the ending signals'
// handler; empty otherwise.  Written only while those signals are held.
char pending_name[PATH_MAX + 32];

const int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};

void end_on_signal(int sig) {
    if (pending_name[0] != '\0') unlink(pending_name);
    signal(sig, SIG_DFL);
    raise(sig);
}

// A signal the caller ignores (a command started with nohup or in the
// background) stays ignored.
void catch_ending_signals() {
    for (int sig : ending_signals) {
        struct sigaction was;
        if (sigaction(sig, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        signal(sig, end_on_signal);
    }
}

// Holds the ending signals back while the temporary name changes hands.
class signals_held {
  public:
    signals_held() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int sig : ending_signals)
            sigaddset(&ending, sig);
        sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
    ~signals_held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

// Where the converted text goes.  A regular file with one name (or a new
// one) is written to a temporary file beside it and renamed over it once
// whole, so a full disk or an end half-way leaves the earlier output as it
// was; devices, FIFOs and files with other names are written in place, where
// a rename would put a plain file in the node's place or split the links.
class output_file {
  public:
    // Opens; false (with errno set) when the output cannot be written.
    bool open(const char* name) {
        struct stat st;
        bool exists = stat(name, &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) || st.st_nlink != 1)) return open_in_place(name);
        if (!exists && errno != ENOENT) return false;
        if (!exists) {
            struct stat link;
            // A dangling link: the file it names is made where it points.
            if (lstat(name, &link) == 0) return open_in_place(name);
        }
        // A link is followed: the file it names is the one replaced.
        if (exists ? realpath(name, final_name_) == nullptr
                   : std::snprintf(final_name_, sizeof final_name_, "%s", name) >=
                         static_cast<int>(sizeof final_name_)) {
            if (!exists) errno = ENAMETOOLONG;
            return false;
        }
        const char* slash = std::strrchr(final_name_, '/');
        int dir_length = slash ? static_cast<int>(slash - final_name_ + 1) : 0;
        char temp[sizeof pending_name];
        if (std::snprintf(temp, sizeof temp, "%.*s.%s.XXXXXX", dir_length, final_name_,
                          final_name_ + dir_length) >= static_cast<int>(sizeof temp)) {
            errno = ENAMETOOLONG;
            return false;
        }
        catch_ending_signals();
        signals_held held;
        std::memcpy(pending_name, temp, sizeof temp);
        desc_ = mkostemp(pending_name, O_CLOEXEC);
        if (desc_ < 0) {
            pending_name[0] = '\0';
            // A directory closed to new files may still hold a file one may
            // write: that one is written where it stands, as before.
            if (exists && (errno == EACCES || errno == EPERM)) return open_in_place(name);
            return false;
        }
        mode_t mode;
        if (exists) {
            mode = st.st_mode & 07777;
            if (fchown(desc_, st.st_uid, st.st_gid) != 0) {
                // Another owner cannot be given: keep the file private to
                // the one who ran it rather than widen who may read it.
                mode &= 0700;
            }
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(desc_, mode) != 0) return fail();
        return true;
    }
    int get() const { return desc_; }
    // Closes and puts the output in place; false with errno set on failure.
    bool finish() {
        int desc = desc_;
        desc_ = -1;
        if (pending_name[0] == '\0') return close(desc) == 0;
        if (fsync(desc) != 0 && errno != EINVAL && errno != EROFS) {
            int err = errno;
            close(desc);
            return fail(err);
        }
        if (close(desc) != 0) return fail();
        signals_held held;
        if (rename(pending_name, final_name_) != 0) return fail();
        pending_name[0] = '\0';
        return true;
    }
    // Takes the temporary file away; the earlier output stays.
    bool fail(int err = errno) {
        signals_held held;
        if (desc_ >= 0) close(desc_);
        desc_ = -1;
        if (pending_name[0] != '\0') unlink(pending_name);
        pending_name[0] = '\0';
        errno = err;
        return false;
    }

  private:
    bool open_in_place(const char* name) {
        desc_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return desc_ >= 0;
    }

    int desc_ = -1;
    char final_name_[PATH_MAX];
};

} // namespace

int main(int argc, char** argv) {
    int direction = 0;
    const char* input_name;
    const char* output_name;
    if (argc == 3) {
        input_name = argv[1];
        output_name = argv[2];
    } else if (argc == 4 && argv[1][0] == '-') {
        direction = argv[1][1] == 'd' ? 1 : 0;
        input_name = argv[2];
        output_name = argv[3];
    } else {
        usage();
        return usage_error;
    }

    int in = open(input_name, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        std::printf("can't read %s\n", input_name);
        return cannot_read;
    }
    // A directory opens like a file but cannot be read; find that out before
    // the output is created or truncated for nothing.
    struct stat in_status, out_status;
    bool in_known = fstat(in, &in_status) == 0;
    if (in_known && S_ISDIR(in_status.st_mode)) {
        std::printf("can't read %s\n", input_name);
        close(in);
        return cannot_read;
    }
    // Truncating the output would destroy the input when both are one file.
    if (in_known && stat(output_name, &out_status) == 0 && in_status.st_dev == out_status.st_dev &&
        in_status.st_ino == out_status.st_ino) {
        std::printf("can't write %s: it is the input file\n", output_name);
        close(in);
        return cannot_write;
    }
    output_file out;
    if (!out.open(output_name)) {
        std::printf("can't write %s\n", output_name);
        close(in);
        return cannot_write;
    }

    bool read_failed = false;
    bool ok = convert(in, out.get(), direction, &read_failed);
    close(in);
    ok = ok ? out.finish() : out.fail();
    if (!ok) {
        if (read_failed)
            std::printf("can't read %s\n", input_name);
        else
            std::printf("error writing %s\n", output_name);
        return read_failed ? cannot_read : write_failed;
    }
    if (std::fflush(stdout) != 0) return write_failed;
    return done;
}
