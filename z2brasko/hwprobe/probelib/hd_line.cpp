// Serial lines of the mouse probe, real and fake.
#include "hd_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Z2HwRoot.h"

namespace {
// Serves the mouse probe with an open descriptor and its DTR and RTS lines, on a real node or on a
// pty fed from a file. The open call picks the back end once, and the modem-line methods branch on
// that choice. This list is shared by the whole process and only grows here, so entries from
// earlier fake lines stay in it.
std::vector<std::string> calls;
}

const std::vector<std::string>& HdLine::fakeCalls() {
    return calls;
}

std::unique_ptr<HdLine> HdLine::open(const char* devicePath) {
    std::unique_ptr<HdLine> line(new HdLine());
    if (!z2HwRoot()) {
        line->fd_ = ::open(devicePath, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        return line->fd_ >= 0 ? std::move(line) : nullptr;
    }
    FILE* f = fopen(z2HwPath(devicePath).c_str(), "re");
    if (!f) return nullptr;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        line->answer_.append(buf, n);
    fclose(f);
    line->fake_ = true;
    // The fake starts with both lines up, so a caller must first lower one before raising them
    // brings the answer.
    line->fakeBits_ = TIOCM_DTR | TIOCM_RTS;
    line->master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line->master_ < 0 || grantpt(line->master_) != 0 || unlockpt(line->master_) != 0)
        return nullptr;
    const char* slave = ptsname(line->master_);
    if (!slave) return nullptr;
    // The probe works on the slave end, which takes termios calls like a real line; the answer is
    // written to the master.
    line->fd_ = ::open(slave, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return line->fd_ >= 0 ? std::move(line) : nullptr;
}

HdLine::~HdLine() {
    if (fd_ >= 0) close(fd_);
    if (master_ >= 0) close(master_);
}

bool HdLine::modemLines(int& bits) {
    if (!fake_) return ioctl(fd_, TIOCMGET, &bits) == 0;
    calls.push_back("get");
    bits = fakeBits_;
    return true;
}

bool HdLine::setModemLines(int bits) {
    if (!fake_) return ioctl(fd_, TIOCMSET, &bits) == 0;
    // Only DTR and RTS are recorded: on Linux both up gives "set 6", both down "set 0".
    calls.push_back("set " + std::to_string(bits & (TIOCM_DTR | TIOCM_RTS)));
    bool up = (bits & TIOCM_DTR) && (bits & TIOCM_RTS);
    if (!up) dropped_ = true;
    if (up && dropped_) {
        dropped_ = false;
        size_t size = std::min(answer_.size(), answerLimit);
        if (size > 0 && write(master_, answer_.data(), size) < 0) return false;
    }
    fakeBits_ = bits;
    return true;
}
