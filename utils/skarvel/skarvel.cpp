// skarvel: convert a German text file between the DOS convention (code
// page 437, CR LF line ends, Ctrl-Z end mark) and the UNIX one (ISO 8859-1).
#include <cerrno>
#include <cstdio>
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
    int out = open(output_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        std::printf("can't write %s\n", output_name);
        close(in);
        return cannot_write;
    }

    bool read_failed = false;
    bool ok = convert(in, out, direction, &read_failed);
    close(in);
    if (close(out) != 0) ok = false;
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
