// Port I/O and scheduling, real and simulated (see hd_ports.h).
#include "hd_ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Z2HwRoot.h"

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define HD_HAVE_PORT_IO 1
#endif

namespace {
// Both write ports are fixed: a byte sent to 0x279 picks a register, and a byte sent to 0xa79 goes
// into it. The read port has no constant because register 0x00 sets it at run time.
constexpr unsigned addressPort = 0x279, writeDataPort = 0xa79;

// A card's file fills the first fields; simWrite and simRead then move state, the read positions
// and ldev. Each entry of ldevs is 0xd0 bytes long, so register r sits at index r - 0x30.
struct SimCard {
    unsigned char serial[9]{};
    std::vector<unsigned char> resource; // the identifier and the items
    unsigned char regs[0x30]{};
    std::vector<std::vector<unsigned char>> ldevs; // registers 0x30 to 0xff
    unsigned logicalDevices = 0;
    unsigned csn = 0;
    enum { sleeping, isolating, config } state = sleeping;
    // resourceAt counts bytes handed out through register 0x04, bitAt the identifier bits sent
    // during isolation (0 to 72). Every write to register 0x03 puts both back to 0.
    size_t resourceAt = 0, bitAt = 0;
    unsigned ldev = 0;
};

// The state shared by all cards. Until configMode is set, address writes count only as key bytes,
// with keyAt the number matched so far; afterwards they set address, the register that the next
// data access uses.
struct Simulator {
    std::vector<SimCard> cards;
    bool configMode = false;
    unsigned keyAt = 0, address = 0, readPort = 0;
    bool secondRead = false;
};
Simulator sim;

// Shifts right by one and puts bit 0 xor bit 1 xor the input bit in at the top. From 0x6a (bit 0
// clear, bit 1 set) an input of 0 gives 0xb5 and an input of 1 gives 0x35.
unsigned char lfsrNext(unsigned char v, unsigned bit) {
    return static_cast<unsigned char>((v >> 1) | ((((v ^ (v >> 1)) & 1) ^ bit) << 7));
}

unsigned char hexByte(const char* text) {
    return static_cast<unsigned char>(strtoul(text, nullptr, 16));
}

// "rr=vv" pairs into a register block that begins at register first.
void readRegisters(char* words, unsigned char* regs, unsigned first, unsigned last) {
    // strtok writes into the line and keeps its place in static storage, so no other strtok scan
    // may run inside this loop.
    for (char* w = strtok(words, " \t\n"); w; w = strtok(nullptr, " \t\n")) {
        char* eq = strchr(w, '=');
        if (!eq) continue;
        unsigned r = static_cast<unsigned>(strtoul(w, nullptr, 16));
        // Registers outside first to last are dropped, which keeps the index inside the block:
        // with first 0x30, "31=05" sets regs[1].
        if (r >= first && r <= last) regs[r - first] = hexByte(eq + 1);
    }
}

// Fails only if the file cannot be opened; lines with an unknown first word are skipped. The
// checksum and the device count are worked out after the loop, so the order of the lines of
// different kinds does not matter.
bool loadCard(const std::string& path, SimCard& card) {
    FILE* f = fopen(path.c_str(), "re");
    if (!f) return false;
    char* line = nullptr;
    size_t size = 0;
    std::vector<unsigned char> items;
    while (getline(&line, &size, f) >= 0) {
        char word[16];
        int at = 0;
        if (sscanf(line, "%15s %n", word, &at) != 1) continue;
        char* rest = line + at;
        if (!strcmp(word, "serial") || !strcmp(word, "resource")) {
            std::vector<unsigned char> bytes;
            for (char* w = strtok(rest, " \t\n"); w; w = strtok(nullptr, " \t\n"))
                bytes.push_back(hexByte(w));
            // Only "serial" begins with an s here. It sets at most eight bytes, since the ninth is
            // the checksum computed below; "resource" lines add up in file order.
            if (word[0] == 's')
                for (size_t i = 0; i < 8 && i < bytes.size(); ++i)
                    card.serial[i] = bytes[i];
            else
                items.insert(items.end(), bytes.begin(), bytes.end());
        } else if (!strcmp(word, "card")) {
            readRegisters(rest, card.regs, 0, 0x2f);
        } else if (!strcmp(word, "ldev")) {
            // strtoul moves rest past the device number, so that readRegisters sees only the
            // pairs.
            unsigned k = static_cast<unsigned>(strtoul(rest, &rest, 10));
            if (k > 255) continue;
            // Numbers may skip or come out of order: the gaps become devices whose registers are
            // all zero.
            if (card.ldevs.size() <= k) card.ldevs.resize(k + 1, std::vector<unsigned char>(0xd0));
            readRegisters(rest, card.ldevs[k].data(), 0x30, 0xff);
        }
    }
    free(line);
    fclose(f);
    // The checksum runs the 64 serial bits, lowest bit of each byte first, through the shift
    // register from 0x6a. simRead sends the bits in that same order.
    unsigned char sum = 0x6a;
    for (unsigned i = 0; i < 64; ++i)
        sum = lfsrNext(sum, (card.serial[i / 8] >> (i % 8)) & 1);
    card.serial[8] = sum;
    // Reads of register 0x04 thus give the nine identifier bytes first and the resource items
    // after them.
    card.resource.assign(card.serial, card.serial + 9);
    card.resource.insert(card.resource.end(), items.begin(), items.end());
    // Logical devices as the card declares them, for the select register.
    for (size_t i = 0; i < items.size();) {
        unsigned char b = items[i];
        // With bit 7 set, two length bytes (low one first) follow and the header adds 3: 82 05 00
        // spans 8 bytes. Otherwise the low three bits hold the length and the header adds 1: 0x15
        // spans 6 bytes and has tag 2, a logical device. A large item cut off before its length
        // steps past the end and stops the loop.
        size_t length = b & 0x80 ? (i + 2 < items.size() ? items[i + 1] | items[i + 2] << 8 : 0) + 3
                                 : (b & 7) + 1u;
        if (!(b & 0x80) && ((b >> 3) & 0xf) == 2) ++card.logicalDevices;
        if (!(b & 0x80) && ((b >> 3) & 0xf) == 0xf) break;
        i += length;
    }
    // Devices declared without an "ldev" line get zeroed registers, as register 0x07 accepts only
    // numbers below ldevs.size().
    if (card.ldevs.size() < card.logicalDevices)
        card.ldevs.resize(card.logicalDevices, std::vector<unsigned char>(0xd0));
    return true;
}

// Starts from a fresh state, so that nothing written in an earlier session remains. Missing card
// numbers are passed over, and the cards keep the order of their numbers, which is also the order
// in which they win the isolation.
void loadSimulator() {
    sim = Simulator{};
    for (unsigned n = 0; n < 256; ++n) {
        SimCard card;
        if (loadCard(z2HwPath(("/sim/isapnp/card" + std::to_string(n)).c_str()), card))
            sim.cards.push_back(std::move(card));
    }
}

// The initiation key, made by the simulator's own shift register.
bool keyByte(unsigned value) {
    // The expected byte is recomputed from the start at each call, so keyAt is the only state
    // kept.
    unsigned char expected = 0x6a;
    for (unsigned i = 0; i < sim.keyAt; ++i)
        expected = lfsrNext(expected, 0);
    if (value == expected) return ++sim.keyAt == 32;
    // A wrong byte breaks the sequence, but 0x6a may itself be the first byte of a new key and
    // then counts as one.
    sim.keyAt = value == 0x6a ? 1 : 0;
    return false;
}

SimCard* cardIn(int state) {
    for (SimCard& c : sim.cards)
        if (c.state == state) return &c;
    return nullptr;
}

void simWrite(unsigned port, unsigned value) {
    value &= 0xff;
    if (port == addressPort) {
        if (!sim.configMode) {
            if (keyByte(value)) {
                sim.configMode = true;
                sim.keyAt = 0;
                for (SimCard& c : sim.cards)
                    c.state = SimCard::sleeping;
            }
            return;
        }
        sim.address = value;
        return;
    }
    if (port != writeDataPort || !sim.configMode) return;
    switch (sim.address) {
    case 0x00:
        // The byte holds bits 2 to 9 of the port, and the low two bits are set: 0x80 gives port
        // 0x203.
        sim.readPort = (value << 2) | 3;
        break;
    case 0x02:
        if (value & 4)
            for (SimCard& c : sim.cards)
                c.csn = 0;
        // After this the whole key is needed again before any register answers.
        if (value & 2) sim.configMode = false;
        break;
    case 0x03:
        // Value 0 calls the cards without a number into isolation; any other value calls the card
        // with that number into configuration. The rest go to sleep, and reading starts again at
        // the first resource byte.
        for (SimCard& c : sim.cards) {
            c.state = SimCard::sleeping;
            if (value == 0 && c.csn == 0) c.state = SimCard::isolating;
            if (value != 0 && c.csn == value) c.state = SimCard::config;
            c.resourceAt = c.bitAt = 0;
            c.ldev = 0;
        }
        sim.secondRead = false;
        break;
    case 0x06:
        // The card that won takes the number and goes straight to configuration. The losers sleep
        // until the next write of 0 to register 0x03, which passes over the numbered card, so each
        // round finds another one.
        if (SimCard* c = cardIn(SimCard::isolating)) {
            c->csn = value;
            c->state = SimCard::config;
            for (SimCard& other : sim.cards)
                if (other.state == SimCard::isolating) other.state = SimCard::sleeping;
        }
        break;
    case 0x07:
        // A number out of range leaves the selection as it was, so ldev stays a valid index
        // whenever ldevs is not empty.
        if (SimCard* c = cardIn(SimCard::config); c && value < c->ldevs.size()) c->ldev = value;
        break;
    default:
        if (SimCard* c = cardIn(SimCard::config); c && sim.address >= 0x30 && !c->ldevs.empty())
            c->ldevs[c->ldev][sim.address - 0x30] = static_cast<unsigned char>(value);
    }
}

unsigned simRead(unsigned port) {
    if (!sim.configMode || port != sim.readPort) return 0xff;
    if (sim.address == 0x01) {
        // The first card still isolating drives the bus; the others lose.
        SimCard* c = cardIn(SimCard::isolating);
        if (!c || c->bitAt >= 72) return 0xff;
        bool one = (c->serial[c->bitAt / 8] >> (c->bitAt % 8)) & 1;
        bool second = sim.secondRead;
        // Each bit takes two reads: a one answers 0x55 and then 0xaa, a zero 0xff twice. Only the
        // second read moves on to the next bit, so 72 bits need 144 reads.
        sim.secondRead = !second;
        if (second) ++c->bitAt;
        return one ? (second ? 0xaa : 0x55) : 0xff;
    }
    SimCard* c = cardIn(SimCard::config);
    if (!c) return 0xff;
    switch (sim.address) {
    case 0x04:
        return c->resourceAt < c->resource.size() ? c->resource[c->resourceAt++] : 0xff;
    case 0x05:
        return c->resourceAt < c->resource.size() ? 1 : 0;
    case 0x06:
        return c->csn;
    case 0x07:
        return c->ldev;
    default:
        if (sim.address < 0x30) return c->regs[sim.address];
        return c->ldevs.empty() ? 0 : c->ldevs[c->ldev][sim.address - 0x30];
    }
}

// Set while the simulator holds the ports (between hd_iopl calls), so that
// each of the isolation's thousands of port accesses does not look the root
// up in the environment again; otherwise every access looks.
bool simulatorHeld = false;

bool simulatedPorts() {
    return simulatorHeld || z2HwRoot() != nullptr;
}
} // namespace

// A hardware root without the simulator's directory has no ISA bus to
// reach: the privilege is refused, as without root rights, so that trees
// made for the other probes are not held up by twenty empty isolations.
bool hd_iopl(int level) {
    // Cleared first, so that a refused call leaves the simulator released. Only raising the level
    // loads the cards anew.
    simulatorHeld = false;
    if (z2HwRoot()) {
        struct stat st;
        if (stat(z2HwPath("/sim/isapnp").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (level) loadSimulator();
        simulatorHeld = level != 0;
        return true;
    }
#ifdef HD_HAVE_PORT_IO
    return geteuid() == 0 && iopl(level) == 0;
#else
    (void)level;
    return false;
#endif
}

void hd_outb(unsigned port, unsigned value) {
    if (simulatedPorts()) return simWrite(port, value);
#ifdef HD_HAVE_PORT_IO
    outb(static_cast<unsigned char>(value), static_cast<unsigned short>(port));
#endif
}

unsigned hd_inb(unsigned port) {
    if (simulatedPorts()) return simRead(port);
#ifdef HD_HAVE_PORT_IO
    return inb(static_cast<unsigned short>(port));
#else
    return 0xff;
#endif
}

// The timer slack is taken down too, so that the 250-µs waits of the
// isolation last as asked even where real-time scheduling (which has no
// slack) is not granted, or is simulated.
HdScheduling::HdScheduling() {
    int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    // slack_ is kept only if the change took effect; at 0 it tells restore() that there is nothing
    // to put back.
    if (slack > 0 && prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0) == 0) slack_ = slack;
    // Under a hardware root saved_ and changed_ stay false, so restore() leaves the scheduling
    // alone.
    if (z2HwRoot()) return;
    policy_ = sched_getscheduler(0);
    saved_ = policy_ >= 0 && sched_getparam(0, &param_) == 0;
}

bool HdScheduling::realtime(int priority) {
    if (z2HwRoot()) return true;
    sched_param p{};
    p.sched_priority = priority;
    if (sched_setscheduler(0, SCHED_RR, &p) != 0) return false;
    changed_ = true;
    return true;
}

// Clears what it has put back, so the destructor can run after an explicit call without setting
// anything twice.
void HdScheduling::restore() {
    if (slack_ > 0) prctl(PR_SET_TIMERSLACK, slack_, 0, 0, 0);
    slack_ = 0;
    if (!changed_ || !saved_) return;
    sched_setscheduler(0, policy_, &param_);
    changed_ = false;
}
