// Mouse probe: a PS/2 mouse on the PS/2 controller, and the analysis of
// what a serial line answers after power-up.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "Z2Descriptor.h"
#include "Z2HwRoot.h"
#include "hd_line.h"
#include "hd_probes.h"

namespace {
// The status request 0xe9 and what the mouse answers.  Under the hardware
// root, ROOT/dev/psaux holds the answer and nothing is written.
int psauxStatus(unsigned char* answer, unsigned debug) {
    bool fake = z2HwRoot() != nullptr;
    Z2Descriptor fd(open(hd_path("/dev/psaux").c_str(),
                         (fake ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return -1;
    unsigned char request = 0xe9;
    if (!fake && write(fd.get(), &request, 1) != 1) return -1;
    // The descriptor does not block, so the mouse gets 10 ms to answer before the first read.
    usleep(10000);
    int n = 0, error = 0;
    while (n < 100) {
        ssize_t got = read(fd.get(), answer + n, 100 - n);
        if (got <= 0) {
            // End of file is treated like "nothing more yet", so reaching the end of the fake file
            // is not printed as an error.
            error = got < 0 ? errno : EAGAIN;
            break;
        }
        n += static_cast<int>(got);
    }
    if (debug > 2) {
        if (error && error != EAGAIN) {
            errno = error;
            perror("/dev/psaux");
        }
        fprintf(stderr, "PS/2 %d:", n);
        for (int i = 0; i < n; ++i)
            fprintf(stderr, " %02x", answer[i]);
        fprintf(stderr, "\n");
    }
    return n;
}

// Drains what the mouse still sends.
void psauxDrain() {
    // The fake file holds a fixed answer, so there is nothing to drain.
    if (z2HwRoot()) return;
    Z2Descriptor fd(open("/dev/psaux", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return;
    pollfd p{fd.get(), POLLIN, 0};
    unsigned char buf[100];
    if (poll(&p, 1, 0) > 0 && read(fd.get(), buf, sizeof buf) < 0) return;
}

// Works on the first PS/2 controller record, so the probes that make such records have to run
// earlier. An interrupt resource with a nonzero b settles that a mouse is there; only without one
// is the device itself asked.
void ps2Mouse(const hd_query* q) {
    hd_t* controller = nullptr;
    for (unsigned i = 1; i <= hd_count() && !controller; ++i)
        if (hd_record(i)->base_class == bc_ps2) controller = hd_record(i);
    if (!controller) return;
    bool present = false;
    for (unsigned i = 0; i < controller->res.count; ++i)
        if (controller->res.items[i].kind == res_irq && controller->res.items[i].b) present = true;
    if (!present) {
        unsigned char answer[100];
        int n = psauxStatus(answer, hd_debug_level(q));
        // A leading 0xfa (acknowledge) or 0xfe (resend) is not part of the status. With fa 00 02
        // 64, n drops from 4 to 3 and a mouse is present; a lone fe leaves 0 and none is.
        if (n > 0 && (answer[0] == 0xfe || answer[0] == 0xfa)) --n;
        present = n > 1;
        psauxDrain();
    }
    if (!present) return;
    // Taken before the new record is made, so the controller pointer is not needed once the list
    // has grown.
    unsigned controllerIndex = controller->index;
    hd_t* d = hd_new_record();
    d->base_class = bc_mouse;
    d->sub_class = 0;
    d->bus = bus_ps2;
    d->unix_dev_name = hd_strdup("/dev/psaux");
    d->attached_to = controllerIndex;
    d->vendor = hd_eisa_id("PNP");
    // PNP0F0E: the low 16 bits are the product number, and 0x10000 marks an id that belongs to a
    // three-letter vendor, as in the name tables.
    d->device = 0x10f0e;
}

bool isIdLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdHex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A packet at position p: its length, or 0.
size_t packetAt(const unsigned char* b, size_t n, size_t p, hd_mouse_answer& a) {
    // The packet comes in two codings. In the six-bit one each character is sent 0x20 lower, so
    // '(' arrives as 0x08, ')' as 0x09 and '\' as '<'.
    bool six = b[p] == 0x08;
    if (!six && b[p] != '(') return 0;
    // Eleven bytes are the shortest packet: start, two revision bytes, seven id characters and the
    // end mark. This test comes first because the fixed offsets below rely on it.
    if (n - p < 11 || b[p + 1] >= 0x40 || b[p + 2] >= 0x40) return 0;
    unsigned char id[7];
    for (int i = 0; i < 7; ++i) {
        // Undoes the six-bit shift, so 0x30 becomes 'P'. Three letters must be followed by four
        // upper-case hex digits, or this position is no packet.
        id[i] = static_cast<unsigned char>(b[p + 3 + i] + (six ? 0x20 : 0));
        if (i < 3 ? !isIdLetter(id[i]) : !isIdHex(id[i])) return 0;
    }
    unsigned char end = six ? 0x09 : ')', extension = six ? '<' : '\\';
    size_t length = 0;
    if (b[p + 10] == end) {
        length = 11;
    } else if (b[p + 10] == extension) {
        // Optional fields follow the id, so the packet runs to the next end mark. Without one the
        // length stays 0 and the packet is refused as incomplete.
        for (size_t i = p + 11; i < n && !length; ++i)
            if (b[i] == end) length = i - p + 1;
    }
    if (!length) return 0;
    a.bits = six ? 6 : 7;
    // Two six-bit halves, high one first: bytes 0x01 and 0x24 give 64 + 36 = 100, which the debug
    // output prints as 1.00. The result is filled in only from here on, so a refused position
    // leaves it untouched.
    a.revision = b[p + 1] * 64u + b[p + 2];
    a.id.assign(reinterpret_cast<char*>(id), 7);
    return length;
}

void dump(const char* label, const unsigned char* b, size_t n) {
    printf("%s[%zu]: ", label, n);
    for (size_t i = 0; i < n; ++i)
        printf("0x%02x ", b[i]);
    printf("\"");
    for (size_t i = 0; i < n; ++i)
        putchar(b[i] < 32 ? '.' : b[i]);
    printf("\"\n");
}
} // namespace

// Splits an answer into garbage, the plain 'M' part, the PnP packet and the movement data after
// it. The first position that packetAt accepts wins, and the other parts are measured from there.
// An empty answer returns the default result.
hd_mouse_answer hd_mouse_analyse(const unsigned char* b, size_t n, unsigned debug) {
    hd_mouse_answer a;
    if (n == 0) return a;
    for (size_t p = 0; p < n && !a.packet; ++p)
        if (size_t length = packetAt(b, n, p, a)) {
            a.packet = true;
            a.packet_at = p;
            a.packet_length = length;
        }
    size_t plainFrom = 0;
    if (!a.packet) {
        // Without a packet to mark the end, 'M' must be the very first byte, and the whole answer
        // then counts as plain.
        if (b[0] == 'M') a.plain = n;
    } else {
        const void* m = memchr(b, 'M', a.packet_at);
        // The plain part runs from the first 'M' to the packet. With 00 4d 08 and so on, the
        // packet is at 2 and 'M' at 1, so garbage and plain are 1 byte each. With no 'M' before
        // the packet, everything ahead of it is garbage.
        plainFrom = m ? static_cast<size_t>(static_cast<const unsigned char*>(m) - b) : a.packet_at;
        a.garbage = plainFrom;
        a.plain = a.packet_at - plainFrom;
    }
    // A six-bit packet is proof enough by itself; a seven-bit one counts only together with a
    // plain 'M' part.
    a.mouse = a.plain > 0 || (a.packet && a.bits == 6);
    if (debug > 2) {
        dump("garbage", b, a.garbage);
        dump("non-pnp", b + plainFrom, a.plain);
        size_t after = a.packet ? a.packet_at + a.packet_length : n;
        dump("pnp", b + a.packet_at, a.packet_length);
        dump("moves", b + after, n - after);
        if (a.mouse) printf("is mouse\n");
        if (a.packet) {
            printf("bits: %u\n", a.bits);
            printf("PnP Rev: %u.%02u\n", a.revision / 100, a.revision % 100);
            printf("PnP ID: \"%s\"\n", a.id.c_str());
        }
    }
    return a;
}

namespace {
// One serial line during the probe, with the settings to put back afterwards. It owns its line and
// can only be moved; the two flags tell whether the saved values were really read and may be
// restored.
struct Port {
    unsigned device; // index of the serial line's record
    std::unique_ptr<HdLine> line;
    termios saved{};
    int savedBits = 0;
    bool hasSaved = false, hasBits = false;
    unsigned char buf[HdLine::answerLimit];
    size_t fill = 0;
};

// Sets seven data bits, no parity and raw input at the given speed. TCSAFLUSH waits until pending
// output has been sent and then throws away unread input, so a change of speed does not garble a
// command still on its way.
bool setSpeed(int fd, speed_t speed) {
    termios t{};
    t.c_cflag = CS7 | CREAD | HUPCL | CLOCAL;
    t.c_iflag = IGNBRK | IGNPAR;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
    if (tcsetattr(fd, TCSAFLUSH, &t) == 0) return true;
    // A line that keeps its own character size (a pty) still took the
    // speed; the C library reports the difference as EINVAL.
    termios now{};
    return errno == EINVAL && tcgetattr(fd, &now) == 0 && cfgetospeed(&now) == speed;
}

bool isConsoleLine(const char* devicePath) {
    const char* name = strrchr(devicePath, '/');
    // The kernel lists active consoles by bare name, such as ttyS0, so the directory is cut off
    // before comparing.
    name = name ? name + 1 : devicePath;
    FILE* f = hd_open_file("/sys/class/tty/console/active");
    if (!f) return false;
    char word[64];
    bool found = false;
    while (!found && fscanf(f, "%63s", word) == 1)
        found = strcmp(word, name) == 0;
    fclose(f);
    return found;
}

void openPorts(std::vector<Port>& ports) {
    for (unsigned i = 1; i <= hd_count(); ++i) {
        const hd_t* d = hd_record(i);
        if (d->base_class != bc_comm || d->sub_class != 0 || !d->unix_dev_name) continue;
        // A console line must not be reprogrammed.
        if (isConsoleLine(d->unix_dev_name)) continue;
        std::unique_ptr<HdLine> line = HdLine::open(d->unix_dev_name);
        if (!line) continue;
        Port p;
        p.device = i;
        // Both states are read before anything changes the line, and a failed read only means that
        // this part is not restored.
        p.hasSaved = tcgetattr(line->fd(), &p.saved) == 0;
        p.hasBits = line->modemLines(p.savedBits);
        p.line = std::move(line);
        ports.push_back(std::move(p));
    }
}

// Every line at each speed at once: the 100-ms waits are shared.
void resetMice(std::vector<Port>& ports) {
    const std::pair<unsigned, speed_t> speeds[] = {
        {9600, B9600}, {4800, B4800}, {2400, B2400}, {1200, B1200}};
    for (const auto& [baud, speed] : speeds) {
        // Success is tracked anew for each speed, so a line that fails at one speed is still tried
        // at the next.
        std::vector<bool> ok(ports.size(), true);
        for (size_t i = 0; i < ports.size(); ++i) {
            int fd = ports[i].line->fd();
            if (!setSpeed(fd, speed) || write(fd, "*n", 2) != 2) {
                ok[i] = false;
                fprintf(stderr, "%u, %d %s\n", baud, errno, strerror(errno));
            }
        }
        // One wait serves the whole group of lines; the commands are written before it and the
        // speeds changed after it.
        usleep(100000);
        // Each round ends at 1200 baud, the speed at which the answers are later read.
        for (size_t i = 0; i < ports.size(); ++i)
            if (ok[i] && !setSpeed(ports[i].line->fd(), B1200))
                fprintf(stderr, "%u, %d %s\n", baud, errno, strerror(errno));
    }
    // Dropping DTR and RTS takes the mouse's power away; readAnswers raises them again and
    // collects what it says on power-up.
    for (Port& p : ports)
        p.line->setModemLines(0);
}

void readAnswers(std::vector<Port>& ports) {
    // The lines stay down for 200 ms before power returns.
    usleep(200000);
    for (Port& p : ports)
        p.line->setModemLines(TIOCM_DTR | TIOCM_RTS);
    std::vector<pollfd> fds;
    // Entry i here belongs to port i; the loop below relies on the two lists staying parallel.
    for (Port& p : ports)
        fds.push_back(pollfd{p.line->fd(), POLLIN, 0});
    // The 200 ms run anew after each event, so one line that is still sending keeps the others
    // watched too.
    while (poll(fds.data(), fds.size(), 200) > 0) {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            Port& p = ports[i];
            ssize_t n = read(p.line->fd(), p.buf + p.fill, sizeof p.buf - p.fill);
            if (n > 0) p.fill += static_cast<size_t>(n);
            // A full buffer or a line that went away stops being watched.
            if (n <= 0 || p.fill == sizeof p.buf) fds[i].fd = -1;
        }
    }
}

void serialMice(const hd_query* q) {
    std::vector<Port> ports;
    openPorts(ports);
    if (ports.empty()) return;
    // The order is fixed: the reset leaves the lines at 1200 baud with DTR and RTS down, which is
    // the state readAnswers starts from.
    resetMice(ports);
    readAnswers(ports);
    for (Port& p : ports) {
        hd_mouse_answer a = hd_mouse_analyse(p.buf, p.fill, hd_debug_level(q));
        // The line is left as it was found.
        if (p.hasSaved) tcsetattr(p.line->fd(), TCSANOW, &p.saved);
        if (p.hasBits) p.line->setModemLines(p.savedBits);
        // Copied before a new record is added, and used after the line is closed.
        std::string node = hd_record(p.device)->unix_dev_name;
        p.line.reset();
        if (!a.mouse) continue;
        hd_t* d = hd_new_record();
        d->base_class = bc_mouse;
        d->sub_class = 1;
        d->bus = bus_serial;
        d->unix_dev_name = hd_strdup(node.c_str());
        d->attached_to = p.device;
        if (a.packet) {
            d->vendor = hd_eisa_id(a.id.c_str());
            // The four hex digits follow the three letters: PNP0F01 gives 0x0f01, stored as
            // 0x10f01.
            d->device = static_cast<unsigned>(hd_hex(a.id.c_str() + 3, 4)) | 0x10000;
        } else {
            d->vendor = hd_eisa_id("PNP");
            // A mouse that sent only the plain 'M' names no model, so it gets the generic id
            // PNP0F0C.
            d->device = 0x10f0c;
        }
    }
}
} // namespace

// Both halves read records made earlier in the run, the PS/2 controller and the serial lines, so
// this probe must come after the ones that add them.
void hd_probe_mouse(const hd_query* q) {
    ps2Mouse(q);
    serialMice(q);
}
