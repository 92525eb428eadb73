// A serial line for the mouse probe: the real back end opens the node and
// drives its modem lines; under the hardware root ROOT/dev/ttyS<n> (a plain
// file) stands for the line: a pty pair carries it, the modem-line calls
// are recorded, and once DTR and RTS rise after having dropped the file's
// bytes arrive as the mouse's answer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <termios.h>
#include <vector>

class HdLine {
  public:
    // The most of a mouse's answer the probe reads from a line; the fake
    // sends no more, as a pty takes only a few kilobytes unread.
    static constexpr std::size_t answerLimit = 256;

    // Null when the line does not open.
    static std::unique_ptr<HdLine> open(const char* devicePath);
    HdLine(const HdLine&) = delete;
    HdLine& operator=(const HdLine&) = delete;
    ~HdLine();
    int fd() const { return fd_; }
    // The DTR and RTS lines: read, set both, or restore a saved state.
    bool modemLines(int& bits);
    bool setModemLines(int bits);
    // Calls of the fake, "get", "set <bits>", for tests.
    static const std::vector<std::string>& fakeCalls();

  private:
    HdLine() = default;
    int fd_ = -1;
    int master_ = -1; // fake only
    bool fake_ = false, dropped_ = false;
    int fakeBits_ = 0;
    std::string answer_;
};
