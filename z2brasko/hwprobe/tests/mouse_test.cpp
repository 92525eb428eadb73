// Serial lines from the serial driver's list, the PS/2 mouse on its
// controller, and the analysis of what a serial line answers.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "TempRoot.h"
#include "hd_line.h"
#include "hd_probes.h"

namespace {
// An unknown uart gives no record, but the numbers of the others stay those of the driver: the
// third record is ttyS3 with function 3. Ports are read as hex with or without leading zeros, so
// 3F8 becomes 1016 and 000002F8 becomes 760.
TEST(HwSerial, LinesOfTheSerialDriver) {
    TempRoot root;
    root.write("/proc/tty/driver/serial", "serinfo:1.0 driver revision:\n"
                                          "0: uart:16550A port:3F8 irq:4 baud:9600 tx:0 rx:0\n"
                                          "1: uart:16550A port:000002F8 irq:3 tx:0 rx:0 RTS|DTR\n"
                                          "2: uart:unknown port:3E8 irq:4\n"
                                          "3: uart:ST16654 port:2E8 irq:3 baud:0 tx:5\n");
    hd_release();
    hd_probe_serial(nullptr);
    std::string s;
    for (unsigned i = 1; i <= hd_count(); ++i) {
        const hd_t* d = hd_record(i);
        s += std::string(d->unix_dev_name) + " " + d->dev_name + " f" + std::to_string(d->func);
        // Resources print as kind:value in the order they were added. The baud rate, kind 14,
        // comes first and appears for ttyS0 alone, since ttyS1 names none and ttyS3 has 0.
        for (unsigned j = 0; j < d->res.count; ++j)
            s += " " + std::to_string(d->res.items[j].kind) + ":" +
                 std::to_string(d->res.items[j].a);
        s += "|";
    }
    EXPECT_EQ(s, "/dev/ttyS0 16550A f0 14:9600 3:1016 4:4|/dev/ttyS1 16550A f1 3:760 4:3|"
                 "/dev/ttyS3 ST16654 f3 3:744 4:3|");
    hd_release();
}

// Interrupts already counted on the controller prove a mouse without opening the node. With a
// count of 0 the answer read from /dev/psaux decides: the acknowledge byte 0xfa does not count,
// and two bytes besides it are enough. Without a controller record even a full answer gives no
// mouse.
TEST(HwPs2Mouse, ControllerCountsOrStatusAnswer) {
    struct Case {
        const char* name;
        bool controller;
        unsigned irqCount;
        bool node;
        // A std::string with an explicit length is needed because the answers contain zero bytes.
        std::string psaux;
        bool mouse;
    } cases[] = {
        {"counted interrupts", true, 12, false, "", true},
        {"status answer", true, 0, true, std::string("\xfa\x00\x02\x64", 4), true},
        {"acknowledge and one byte", true, 0, true, std::string("\xfa\x00", 2), false},
        {"two bytes without acknowledge", true, 0, true, "\x20\x02", true},
        {"silent node", true, 0, true, "", false},
        {"no node", true, 0, false, "", false},
        {"no controller", false, 0, true, std::string("\xfa\x00\x02\x64", 4), false},
    };
    for (const Case& c : cases) {
        TempRoot root;
        if (c.node) root.write("/dev/psaux", c.psaux);
        hd_release();
        // An empty record goes first so that the controller gets index 2. The check of attached_to
        // then cannot pass by a constant 1.
        hd_new_record();
        if (c.controller) {
            hd_t* ps2 = hd_new_record();
            ps2->base_class = bc_ps2;
            // The second value of an interrupt resource is the number of interrupts counted so
            // far.
            hd_add_res(&ps2->res, res_irq, 12, c.irqCount, 0);
        }
        hd_probe_mouse(nullptr);
        // A found mouse is appended, so it is the last record. Otherwise the last one is the
        // controller or the empty record, neither of which has the mouse class.
        hd_t* last = hd_record(hd_count());
        bool mouse = last->base_class == bc_mouse;
        EXPECT_EQ(mouse, c.mouse) << c.name;
        if (!mouse) continue;
        EXPECT_EQ(last->bus, unsigned(bus_ps2));
        EXPECT_EQ(last->attached_to, 2u);
        EXPECT_STREQ(last->unix_dev_name, "/dev/psaux");
        EXPECT_EQ(last->vendor, hd_eisa_id("PNP"));
        // Product numbers of EISA ids carry the same marker bit as the vendor: PNP0F0E is 0x10000
        // + 0x0f0e.
        EXPECT_EQ(last->device, 0x10f0eu);
    }
    hd_release();
}

// The id bytes of a 6-bit packet are 0x20 below their characters.
std::string six(const std::string& id) {
    std::string s;
    for (char c : id)
        s += static_cast<char>(c - 0x20);
    return s;
}

TEST(HwMouseAnswer, PlainAnswersAndPlugAndPlayPackets) {
    // A packet is a start byte, two revision bytes, seven id characters and an end byte. The
    // revision is 0x01 * 64 + 0x24 = 100, printed as 1.00. Start and end are 0x08 and 0x09 here,
    // which are the parentheses of the 7-bit form less 0x20.
    const std::string pkt6 = std::string("\x08\x01\x24", 3) + six("PNP0F0C") + "\x09";
    const std::string pkt7 = std::string("(\x01\x24", 3) + "LGI8001" + ")";
    // garbage counts the bytes skipped before the answer, and plain counts those from the M up to
    // the packet. In "xxM3" plus a packet both are 2. If nothing is recognised, garbage stays 0
    // however many bytes came.
    struct Case {
        const char* name;
        std::string bytes;
        bool mouse, packet;
        unsigned bits;
        const char* id;
        size_t garbage, plain;
    } cases[] = {
        {"silent", "", false, false, 0, "", 0, 0},
        {"M", "M", true, false, 0, "", 0, 1},
        {"M3", "M3", true, false, 0, "", 0, 2},
        {"garbage only", "\x13\x55", false, false, 0, "", 0, 0},
        {"6-bit packet", pkt6, true, true, 6, "PNP0F0C", 0, 0},
        {"7-bit packet without M", pkt7, false, true, 7, "LGI8001", 0, 0},
        {"7-bit packet after M", "xxM3" + pkt7, true, true, 7, "LGI8001", 2, 2},
        {"garbage before a 6-bit packet", "\x01\x02" + pkt6 + "moves", true, true, 6, "PNP0F0C", 2,
         0},
        {"revision 0x40", std::string("(\x40\x24", 3) + "LGI8001)", false, false, 0, "", 0, 0},
        {"bad id letter", std::string("(\x01\x24", 3) + "lGI8001)", false, false, 0, "", 0, 0},
        {"extension", std::string("(\x01\x24", 3) + "LGI8001\\ext\\ra)x", false, true, 7, "LGI8001",
         0, 0},
        {"extension without end", std::string("(\x01\x24", 3) + "LGI8001\\ext", false, false, 0, "",
         0, 0},
        {"short packet", std::string("(\x01\x24", 3) + "LGI800", false, false, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        // A 6-bit packet makes the line a mouse by itself, while the 7-bit one with LGI8001 needs
        // an M before it. An extension is accepted if a closing parenthesis follows, and bytes
        // after that do not matter.
        hd_mouse_answer a = hd_mouse_analyse(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                             c.bytes.size(), 0);
        EXPECT_EQ(a.mouse, c.mouse) << c.name;
        EXPECT_EQ(a.packet, c.packet) << c.name;
        EXPECT_EQ(a.bits, c.bits) << c.name;
        EXPECT_EQ(a.id, c.id) << c.name;
        EXPECT_EQ(a.garbage, c.garbage) << c.name;
        EXPECT_EQ(a.plain, c.plain) << c.name;
        // The revision is checked for packets alone, since a plain answer carries none.
        if (a.packet) {
            EXPECT_EQ(a.revision, 100u) << c.name;
        }
    }
    // The debug dump of a packet answer.
    std::string bytes = "M" + pkt7 + "z";
    testing::internal::CaptureStdout();
    hd_mouse_analyse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "garbage[0]: \"\"\nnon-pnp[1]: 0x4d \"M\"\n"
              "pnp[11]: 0x28 0x01 0x24 0x4c 0x47 0x49 0x38 0x30 0x30 0x31 0x29 \"(.$LGI8001)\"\n"
              "moves[1]: 0x7a \"z\"\nis mouse\nbits: 7\nPnP Rev: 1.00\nPnP ID: \"LGI8001\"\n");
}
} // namespace

namespace {
// Serial mice on the fake lines: the file's bytes answer once DTR and RTS
// rise after having dropped; a console line is never opened.
TEST(HwSerialMouse, FakeLinesAnswerAfterPowerUp) {
    TempRoot root;
    const std::string pkt6 = std::string("\x08\x01\x24", 3) + six("LGI8001") + "\x09";
    root.write("/dev/ttyS0", "M");
    root.write("/dev/ttyS1", "\x13" + pkt6);
    // A 7-bit packet without an M is a device but not a mouse, so this line must add no record.
    // ttyS4 gets no file at all, which the probe must get over.
    root.write("/dev/ttyS2", std::string("(\x01\x24", 3) + "LGI8001)");
    root.write("/dev/ttyS3", "");
    root.write("/dev/ttyS5", "M");
    root.write("/sys/class/tty/console/active", "tty0 ttyS5\n");
    hd_release();
    for (int n : {0, 1, 2, 3, 4, 5}) {
        hd_t* line = hd_new_record();
        line->base_class = bc_comm;
        line->unix_dev_name = hd_strdup(("/dev/ttyS" + std::to_string(n)).c_str());
    }
    // The log of calls on fake lines is shared by the whole process, so the calls made before this
    // point are left out of the comparison.
    size_t callsBefore = HdLine::fakeCalls().size();
    hd_probe_mouse(nullptr);
    std::string mice;
    // The six lines take records 1 to 6, so mice start at 7, and attached_to is the number of the
    // line plus one.
    for (unsigned i = 7; i <= hd_count(); ++i) {
        const hd_t* m = hd_record(i);
        mice += std::string(m->unix_dev_name) + " " + std::to_string(m->bus) + " " +
                std::to_string(m->attached_to) + " " + hd_eisa_letters(m->vendor) + " " +
                std::to_string(m->device) + "|";
    }
    // A plain M has no id of its own and is given PNP 0F0C. A packet supplies its own, here LGI
    // with 0x10000 + 0x8001. Bus 129 is 0x81, serial.
    EXPECT_EQ(mice, "/dev/ttyS0 129 1 PNP " + std::to_string(0x10f0c) + "|/dev/ttyS1 129 2 LGI " +
                        std::to_string(0x18001) + "|");
    // Four lines opened: each read, dropped, raised and set back as found.
    std::vector<std::string> calls(HdLine::fakeCalls().begin() + callsBefore,
                                   HdLine::fakeCalls().end());
    std::string text;
    for (const std::string& c : calls)
        text += c + ",";
    // The calls come in groups of four because the lines are handled in step, not one after the
    // other. 6 is DTR (2) plus RTS (4). The last group looks like the one before because the fake
    // lines were found with both raised.
    EXPECT_EQ(text, "get,get,get,get,set 0,set 0,set 0,set 0,set 6,set 6,set 6,set 6,"
                    "set 6,set 6,set 6,set 6,");
    hd_release();
}

// An answer larger than a pty holds unread: the probe still ends, and the
// line counts as the mouse its first bytes make it.
TEST(HwSerialMouse, AnAnswerLargerThanThePtyBuffer) {
    TempRoot root;
    root.write("/dev/ttyS0", "M" + std::string(39999, '\0'));
    hd_release();
    hd_t* line = hd_new_record();
    line->base_class = bc_comm;
    line->unix_dev_name = hd_strdup("/dev/ttyS0");
    // The probe runs in a child process so that a hang can be ended from outside. The child works
    // on a copy of the list, where the mouse becomes record 2, and can report back through its
    // exit status alone.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        hd_probe_mouse(nullptr);
        // _exit skips the exit handlers and the flushing of output buffers that the child
        // inherited from the parent.
        _exit(hd_count() == 2 && hd_record(2)->base_class == bc_mouse ? 0 : 1);
    }
    const char* scale = getenv("ZARN_WAIT_SCALE");
    // The limit is 60 seconds times the factor from the environment, so 2.5 gives 150. A missing,
    // unreadable, zero or negative factor counts as 1.
    double limit = 60 * (scale && atof(scale) > 0 ? atof(scale) : 1);
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    // With WNOHANG the call returns 0 as long as the child runs, and anything else ends the loop.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(limit)) {
            kill(child, SIGKILL);
            // The killed child still has to be waited for, or it would stay behind as a zombie.
            waitpid(child, &status, 0);
            FAIL() << "the probe did not end";
        }
        // Polling no descriptors is simply a sleep of 20 milliseconds between two looks at the
        // child.
        poll(nullptr, 0, 20);
    }
    // Both parts are needed: a child ended by a signal has no exit status to go by.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    hd_release();
}
} // namespace
