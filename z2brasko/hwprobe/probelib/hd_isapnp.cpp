// ISA Plug-and-Play probe: a free read port, every card isolated and given
// a card select number, its resource data and registers read, one device
// per logical device with the resources it is configured to use.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "hd_isapnp.h"
#include "hd_names.h"
#include "hd_ports.h"
#include "hd_probes.h"

namespace {
// Finds ISA Plug-and-Play cards by port I/O and records their logical devices. The entry point
// picks a read port, then findCards lists the resources already in use, isolates the cards one by
// one, and reads each card's resource items and registers into a list. addDevice then combines
// both sources: items give ids, names and port lengths, registers give the configured values. The
// port routines share the global st, whose readPort must be set before any register is read. The
// list ends up owned by a device record or is deleted.
constexpr unsigned addressPort = 0x279, writeDataPort = 0xa79;
constexpr unsigned maxCards = 128;

// Goes out in exactly this order from isolateCards; the cards listen for the sequence and ignore
// commands until they have seen it.
const unsigned char initiationKey[32] = {
    0x6a, 0xb5, 0xda, 0xed, 0xf6, 0xfb, 0x7d, 0xbe, 0xdf, 0x6f, 0x37, 0x1b, 0x0d, 0x86, 0xc3, 0x61,
    0xb0, 0x58, 0x2c, 0x16, 0x8b, 0x45, 0xa2, 0xd1, 0xe8, 0x74, 0x3a, 0x9d, 0xce, 0xe7, 0x73, 0x39};

// Covers start up to, but not including, start + length.
struct Range {
    uint64_t start, length;
    std::string owner;
};
// Sorted by start; a range next to one of the same owner joins it.
struct ConflictList {
    std::vector<Range> ranges;
    // Walks to the first range that does not start below the new one, then joins left, joins right
    // or inserts. IRQ 3 followed by IRQ 4 from the same file becomes one range of length 2. An
    // empty range is dropped.
    void reserve(uint64_t start, uint64_t length, const char* owner) {
        if (!length) return;
        size_t at = 0;
        while (at < ranges.size() && ranges[at].start < start)
            ++at;
        if (at > 0 && ranges[at - 1].owner == owner &&
            ranges[at - 1].start + ranges[at - 1].length == start) {
            ranges[at - 1].length += length;
            return;
        }
        if (at < ranges.size() && ranges[at].owner == owner && start + length == ranges[at].start) {
            ranges[at].start = start;
            ranges[at].length += length;
            return;
        }
        ranges.insert(ranges.begin() + static_cast<long>(at), Range{start, length, owner});
    }
    // Ranges that merely touch do not clash: with 0x200 reserved for 8 ports, 0x207 is taken and
    // 0x208 is free.
    bool free(uint64_t start, uint64_t length) const {
        for (const Range& r : ranges)
            if (start < r.start + r.length && r.start < start + length) return false;
        return true;
    }
};

struct State {
    ConflictList io, irq, dma, mem;
    // The cards field is both the number of cards found and the last card select number given out.
    unsigned cards = 0, readPort = 0, checksum = 0;
    // Indexed by card select number, so row 0 stays unused; a row holds eight id bytes and their
    // checksum.
    unsigned char isolated[maxCards + 1][9]{};
    bool nanosleeps = false;
};
State st;

// Waits at least the given number of microseconds. An interrupted nanosleep resumes with the time
// left; any other error switches it off for later calls too, and usleep then waits the full time.
void pause(long us) {
    if (st.nanosleeps) {
        timespec t{us / 1000000, (us % 1000000) * 1000};
        while (nanosleep(&t, &t) != 0)
            if (errno != EINTR) {
                st.nanosleeps = false;
                break;
            }
        if (st.nanosleeps) return;
    }
    usleep(static_cast<useconds_t>(us));
}

void writeReg(unsigned reg, unsigned value) {
    hd_outb(addressPort, reg);
    hd_outb(writeDataPort, value);
}

// The answer arrives on the read port, so this works only after the cards have been told that
// port.
unsigned readReg(unsigned reg) {
    hd_outb(addressPort, reg);
    return hd_inb(st.readPort);
}

std::string firstMatchingLine(const char* path) {
    FILE* f = hd_open_file(path);
    if (!f) return {};
    char line[200];
    std::string found;
    while (found.empty() && fgets(line, sizeof line, f)) {
        unsigned port;
        // The port is hex in the file but passed on as decimal text, which chooseReadPort parses
        // back.
        if (sscanf(line, " ( READPORT %x )", &port) == 1) found = std::to_string(port);
    }
    fclose(f);
    return found;
}

unsigned chooseReadPort() {
    std::string value = firstMatchingLine("/etc/isapnp.conf");
    // The low two bits are set because the cards are given only port >> 2: 0x20b is sent as 0x82
    // and they fill in the 3.
    unsigned port = value.empty() ? 0x203 : static_cast<unsigned>(std::stoul(value)) | 3;
    return port < 0x203 || port > 0x3ff ? 0x203 : port;
}

// Calls line for each line of the file below the hardware root.
template <typename Line> void eachLine(const char* path, Line line) {
    // One getline buffer serves all lines, so a callback may cut up its line but must not keep a
    // pointer to it.
    FILE* f = hd_open_file(path);
    if (!f) return;
    char* text = nullptr;
    size_t size = 0;
    while (getline(&text, &size, f) >= 0)
        line(text);
    free(text);
    fclose(f);
}

void readNumbers(const char* path, ConflictList& list, bool header) {
    bool first = true;
    eachLine(path, [&](char* line) {
        int n;
        // The heading of /proc/interrupts is skipped by flag; rows with a name instead of a number
        // fail the scan.
        if (!(header && first) && sscanf(line, "%d%*[^\n]\n", &n) == 1 && n >= 0)
            list.reserve(static_cast<unsigned>(n), 1, path);
        first = false;
    });
}

void readIoports() {
    eachLine("/proc/ioports", [](char* line) {
        unsigned long start, end;
        // The end is inclusive, so 0060-006f is 0x10 ports. Leading blanks are skipped, which lets
        // indented child ranges count as well.
        if (sscanf(line, "%lx-%lx", &start, &end) == 2 && end >= start)
            st.io.reserve(start, end - start + 1, "/proc/ioports");
    });
}

void readPciDevices() {
    eachLine("/proc/bus/pci/devices", [](char* line) {
        char* save = nullptr;
        std::vector<unsigned long> tokens;
        for (char* t = strtok_r(line, " \t\n", &save); t && tokens.size() < 10;
             t = strtok_r(nullptr, " \t\n", &save))
            tokens.push_back(strtoul(t, nullptr, 16));
        if (tokens.size() < 3) return;
        st.irq.reserve(tokens[2], 1, "pci");
        // Tokens from the fourth on are base addresses. Bit 0 marks an I/O address, and the low
        // flag bits are masked off: 0xd001 reserves port 0xd000. Just the first port or byte is
        // reserved, as the sizes are not read here.
        for (size_t i = 3; i < tokens.size(); ++i) {
            unsigned long v = tokens[i];
            if ((v & 1) && v > 3) st.io.reserve(v & ~3ul, 1, "pci");
            if (!(v & 1) && v > 15) st.mem.reserve(v & ~15ul, 1, "pci");
        }
    });
}

void readGone() {
    const char* owner = "/etc/isapnp.gone";
    eachLine(owner, [owner](char* line) {
        const char* p = line;
        while (isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p || *p == '#') return;
        size_t word = 0;
        while (p[word] && !isspace(static_cast<unsigned char>(p[word])))
            ++word;
        if (!p[word]) return;
        std::string key(p, word);
        char* end;
        // Base 0 accepts 0x220 as well as 10. A length may follow after a comma: "io 0x220" alone
        // takes 8 ports, while mem without a length is ignored.
        unsigned long a = strtoul(p + word, &end, 0), b = 0;
        bool second = *end == ',';
        if (second) b = strtoul(end + 1, nullptr, 0);
        if (!strcasecmp(key.c_str(), "io"))
            st.io.reserve(a, second ? b : 8, owner);
        else if (!strcasecmp(key.c_str(), "irq"))
            st.irq.reserve(a, 1, owner);
        else if (!strcasecmp(key.c_str(), "dma"))
            st.dma.reserve(a, 1, owner);
        else if (!strcasecmp(key.c_str(), "mem") && second)
            st.mem.reserve(a, b, owner);
    });
}

// Starts from empty lists so that a repeated probe does not pile up old entries. It must run
// before isolateCards, which asks st.io whether a read port is free.
void fillConflicts() {
    st.io = st.irq = st.dma = st.mem = ConflictList{};
    readNumbers("/proc/interrupts", st.irq, true);
    readNumbers("/proc/dma", st.dma, false);
    readIoports();
    readPciDevices();
    readGone();
}

// Runs one isolation round, in which the cards still without a number compete bit by bit until one
// is left. That card gets the next number; false means nobody answered properly or the limit is
// reached.
bool isolateOne() {
    if (st.cards >= maxCards) return false;
    st.checksum = 0x6a;
    unsigned csn = ++st.cards;
    // Wake with 0 addresses the cards that have no number yet; numbered ones go to sleep and stay
    // out of the round.
    writeReg(3, 0);
    writeReg(0, st.readPort >> 2);
    st.readPort |= 3;
    pause(1000);
    // Register 1 stays selected for the whole loop, as each pair of reads from the read port
    // yields the next bit. Addressing another register in between would break the sequence.
    hd_outb(addressPort, 1);
    pause(2000);
    unsigned char bytes[9]{};
    bool good = false;
    for (unsigned bit = 0; bit < 72; ++bit) {
        pause(250);
        unsigned first = hd_inb(st.readPort);
        pause(250);
        unsigned second = hd_inb(st.readPort);
        bool one = first == 0x55 && second == 0xaa;
        // A 0x55 without its 0xaa withdraws the verdict, and a later full pair restores it; other
        // readings leave it alone.
        if (one)
            good = true;
        else if (first == 0x55)
            good = false;
        unsigned char& b = bytes[bit / 8];
        // Bits arrive lowest first: each enters at the top and moves down, so the first of eight
        // ends as bit 0.
        b = static_cast<unsigned char>((b >> 1) | (one ? 0x80 : 0));
        // The first 64 bits feed the checksum and the last 8 are the card's own value to compare.
        // From 0x6a, a one gives 0x35 and a zero gives 0xb5.
        if (bit < 64)
            st.checksum = (st.checksum >> 1) |
                          ((((st.checksum ^ (st.checksum >> 1)) & 1) ^ (one ? 1u : 0u)) << 7);
    }
    if (good && bytes[8] == st.checksum) {
        // Once it has its number the card sleeps through the next Wake 0, which lets the next call
        // find another card.
        writeReg(6, csn);
        memcpy(st.isolated[csn], bytes, 9);
        return true;
    }
    // The number goes back, so that cards counts successes only.
    --st.cards;
    return false;
}

void isolateCards() {
    st.cards = 0;
    bool found = false;
    // Tries up to 20 ports, from 0x203 for instance 0x20b, 0x213 and so on. A port in use is
    // passed over without any write to the cards.
    for (unsigned tried = 0; tried < 20 && st.readPort <= 0x3ff && !found; ++tried) {
        if (st.io.free(st.readPort, 1)) {
            // Sends the cards back to waiting for the key; the two zero writes then reset their
            // key matching.
            writeReg(2, 2);
            pause(2000);
            hd_outb(addressPort, 0);
            hd_outb(addressPort, 0);
            for (unsigned char k : initiationKey)
                hd_outb(addressPort, k);
            // Clears numbers left from an earlier run. It must follow the key, since waiting cards
            // ignore it.
            writeReg(2, 4);
            found = isolateOne();
        }
        if (!found) st.readPort += 8;
    }
    if (!found) return;
    // The remaining cards answer on the same port and need no new key.
    while (isolateOne())
        pause(1000);
}

// Polls bit 0 of the status register up to 100 times before it takes a byte, so a silent card ends
// in false instead of a hang.
bool readByte(unsigned char& b) {
    for (int i = 0; i < 100; ++i) {
        if (readReg(5) & 1) {
            b = static_cast<unsigned char>(readReg(4));
            return true;
        }
        pause(10);
    }
    return false;
}

void readResources(hd_isapnp_card& card) {
    writeReg(3, card.csn);
    unsigned char b;
    if (!readByte(b)) return;
    // The data may open with the nine id bytes. If the first byte matches the id, the other eight
    // are skipped; otherwise it already is the first tag, and the loop must not read another.
    bool fromId = b == st.isolated[card.csn][0];
    if (fromId)
        for (int i = 0; i < 8; ++i)
            if (!readByte(b)) return;
    for (;;) {
        if (fromId && !readByte(b)) return;
        fromId = true;
        hd_isapnp_item item{};
        size_t length;
        // A clear top bit means a short item with type and length in one byte: 0x47 is type 8 with
        // 7 data bytes. Long items keep the whole byte as type, so the two kinds cannot collide.
        if (!(b & 0x80)) {
            item.type = (b >> 3) & 0xf;
            length = b & 7;
        } else {
            unsigned char lo, hi;
            if (!readByte(lo) || !readByte(hi)) return;
            item.type = b;
            length = lo | static_cast<size_t>(hi) << 8;
        }
        bool complete = true;
        for (size_t i = 0; i < length && complete; ++i) {
            complete = readByte(b);
            if (complete) item.data.push_back(b);
        }
        if (item.type == 2) ++card.log_devs;
        bool end = item.type == 0xf;
        card.items.push_back(std::move(item));
        // An item cut short by a timeout is kept with the bytes it got, so users of the items must
        // check their size.
        if (!complete || end) return;
    }
}

void readRegisters(hd_isapnp_card& card) {
    writeReg(3, card.csn);
    // Registers 0 to 5 control the isolation and data transfer itself and are left out.
    for (unsigned r = 6; r < 0x30; ++r)
        card.card_regs[r] = static_cast<unsigned char>(readReg(r));
    for (unsigned k = 0; k < card.log_devs; ++k) {
        writeReg(7, k);
        // A card that does not hold the selected device number has no such device, so its
        // remaining rows stay zero.
        if (readReg(7) != k) break;
        for (unsigned r = 0x30; r < 0xff; ++r)
            card.ldev_regs[k][r - 0x30] = static_cast<unsigned char>(readReg(r));
    }
}

hd_isapnp_list* findCards() {
    if (!hd_iopl(3)) return nullptr;
    HdScheduling scheduling;
    st.nanosleeps = scheduling.realtime(50);
    fillConflicts();
    isolateCards();
    auto* list = new hd_isapnp_list{st.readPort, {}};
    for (unsigned csn = 1; csn <= st.cards; ++csn) {
        hd_isapnp_card card{};
        card.csn = csn;
        memcpy(card.serial, st.isolated[csn], 8);
        readResources(card);
        // The rows must exist before readRegisters fills them; 0xd0 bytes cover registers 0x30 to
        // 0xff.
        card.ldev_regs.assign(card.log_devs, std::vector<unsigned char>(0xd0));
        readRegisters(card);
        list->cards.push_back(std::move(card));
    }
    hd_iopl(0);
    return list;
}

// Joins two bytes high first and marks the result with bit 16: 41 d0 gives 0x141d0.
unsigned eisaId(const unsigned char* b) {
    return (static_cast<unsigned>(b[0]) << 8 | b[1]) | 0x10000;
}

// A code of 0 keeps the class set before, so a later lookup refines but never erases it.
void classFrom(hd_t* d, unsigned code) {
    if (!code) return;
    d->base_class = code >> 8;
    d->sub_class = code & 0xff;
}

// The first item of that type after the k-th logical device id (k from 1;
// 0: before the first) and before the next one.
const hd_isapnp_item* itemOf(const hd_isapnp_card& card, unsigned k, unsigned type) {
    unsigned ids = 0;
    for (const hd_isapnp_item& it : card.items) {
        // The count rises before the type test, so the id item belongs to its own device and can
        // itself be found.
        if (it.type == 2 && ++ids > k) return nullptr;
        if (ids == k && it.type == type) return &it;
    }
    return nullptr;
}

void addName(const hd_isapnp_item* ansi, unsigned vendor, unsigned device, unsigned subVendor,
             unsigned subDevice) {
    if (!ansi) return;
    char* name = hd_trimmed(reinterpret_cast<const char*>(ansi->data.data()), ansi->data.size());
    if (!name) return;
    if (subVendor || subDevice)
        hd_add_sub_device_name(vendor, device, subVendor, subDevice, name);
    else
        hd_add_device_name(vendor, device, name);
    free(name);
}

// The registers hold just the base, so the length comes from the card's port descriptors that
// allow this base. Without a match, or when matches disagree, the result is 0.
uint64_t ioLength(const hd_isapnp_card& card, unsigned base) {
    uint64_t length = 0;
    bool named = false, differ = false;
    auto name = [&](uint64_t l) {
        if (named && l != length) differ = true;
        length = l;
        named = true;
    };
    for (const hd_isapnp_item& it : card.items) {
        const std::vector<unsigned char>& b = it.data;
        if (it.type == 8 && b.size() == 7) {
            unsigned min = b[1] | b[2] << 8, max = b[3] | b[4] << 8, align = b[5];
            // With minimum 0x220, maximum 0x280 and step 0x20, base 0x240 fits. Testing align
            // first avoids a division by zero.
            if (min == base || max == base ||
                (align && base >= min && base <= max && (base - min) % align == 0))
                name(b[6]);
        } else if (it.type == 9 && b.size() == 3 && ((b[0] | b[1] << 8) & 0x3ff) == base) {
            name(b[2]);
        }
    }
    return differ ? 0 : length;
}

// Device numbers k start at 0, but itemOf counts from 1 and keeps 0 for the card's own part, hence
// k + 1 below.
void addDevice(const hd_query* q, hd_isapnp_card& card, unsigned k) {
    if (hd_query_excludes(q, -1, card.csn, k, -1, -1, -1)) return;
    hd_t* d = hd_new_record();
    d->bus = bus_isa;
    d->slot = card.csn;
    d->func = k;
    d->flags = pnp_flag_pnp;
    d->vendor = eisaId(card.serial);
    d->device = eisaId(card.serial + 2);
    char serial[16];
    snprintf(serial, sizeof serial, "%u",
             card.serial[4] | card.serial[5] << 8 | card.serial[6] << 16 |
                 static_cast<unsigned>(card.serial[7]) << 24);
    d->serial = hd_strdup(serial);
    classFrom(d, hd_device_class(d->vendor, d->device));
    if (!hd_device_name(d->vendor, d->device) && (d->vendor || d->device))
        addName(itemOf(card, 0, 0x82), d->vendor, d->device, 0, 0);
    const std::vector<unsigned char>* regs =
        k < card.ldev_regs.size() ? &card.ldev_regs[k] : nullptr;
    auto reg = [&](unsigned r) -> unsigned { return regs ? (*regs)[r - 0x30] : 0; };
    if (reg(0x30) & 1) d->flags |= pnp_flag_active;
    if (const hd_isapnp_item* id = itemOf(card, k + 1, 2); id && id->data.size() >= 4) {
        d->sub_vendor = eisaId(id->data.data());
        d->sub_device = eisaId(id->data.data() + 2);
        // A single device that merely repeats the card's id adds nothing, so its sub ids are
        // cleared.
        if (card.log_devs == 1 && d->sub_vendor == d->vendor && d->sub_device == d->device)
            d->sub_vendor = d->sub_device = 0;
        classFrom(d, hd_sub_device_class(d->vendor, d->device, d->sub_vendor, d->sub_device));
        if (!hd_sub_device_name(d->vendor, d->device, d->sub_vendor, d->sub_device) &&
            (d->sub_vendor || d->sub_device))
            addName(itemOf(card, k + 1, 0x82), d->vendor, d->device, d->sub_vendor, d->sub_device);
    }
    if (const hd_isapnp_item* c = itemOf(card, k + 1, 3); c && c->data.size() >= 4) {
        d->compat_vendor = eisaId(c->data.data());
        d->compat_device = eisaId(c->data.data() + 2);
        if (!d->base_class && !d->sub_class) {
            unsigned code = hd_device_class(d->compat_vendor, d->compat_device);
            if (code) {
                classFrom(d, code);
            } else if (d->compat_vendor == hd_eisa_id("PNP")) {
                // The top hex digit of a PNP number gives the kind: PNPA030 is stored as 0x1a030,
                // and the mask drops the marker bit to leave 0xa.
                switch ((d->compat_device >> 12) & 0xf) {
                case 0x8:
                    d->base_class = bc_network, d->sub_class = 128;
                    break;
                case 0xa:
                    d->base_class = bc_storage, d->sub_class = 128;
                    break;
                case 0xb:
                    d->base_class = bc_multimedia, d->sub_class = 128;
                    break;
                case 0xc:
                case 0xd:
                    d->base_class = bc_modem;
                    break;
                }
            }
        }
    }
    // Each base is a register pair, high byte first: 02 and 20 give 0x220. Zero means not
    // configured.
    for (unsigned r = 0x60; r < 0x70; r += 2)
        if (unsigned base = reg(r) << 8 | reg(r + 1))
            hd_add_res(&d->res, res_io, base, ioLength(card, base), 0);
    for (unsigned r : {0x70u, 0x72u})
        if (unsigned irq = reg(r) & 0xf) hd_add_res(&d->res, res_irq, irq, 0, 0);
    // Channel 4 stands for no DMA, because 0 is a valid channel.
    for (unsigned r : {0x74u, 0x75u})
        if (unsigned dma = reg(r) & 7; dma != 4) hd_add_res(&d->res, res_dma, dma, 0, 0);
}
} // namespace

void hd_probe_isapnp(const hd_query* q) {
    if (q && (q->options & opt_bus) && q->bus != bus_isa) return;
    if (q && (q->options & opt_prog_if) && q->prog_if != 0) return;
    st.readPort = chooseReadPort();
    hd_isapnp_list* list = findCards();
    if (!list) return;
    if (list->cards.empty()) {
        delete list;
        return;
    }
    // Remains 0 unless a record takes the list over through ext; only then must the list not be
    // deleted at the end.
    unsigned index = 0;
    if (!hd_query_excludes(q, -1, 0, 0, bc_internal, 1, -1)) {
        hd_t* d = hd_new_record();
        d->bus = bus_isa;
        d->base_class = bc_internal;
        d->sub_class = 1;
        hd_add_res(&d->res, res_io, addressPort, 1, 2);
        hd_add_res(&d->res, res_io, writeDataPort, 1, 2);
        hd_add_res(&d->res, res_io, list->read_port, 1, 1);
        d->ext_kind = ext_isapnp;
        d->ext = list;
        index = d->index;
    }
    for (hd_isapnp_card& card : list->cards)
        for (unsigned k = 0; k < card.log_devs; ++k)
            addDevice(q, card, k);
    // Must come before the delete below, as it still reads the list.
    if (hd_debug_level(q) > 1) hd_isapnp_print(*list);
    if (!index) delete list;
}
