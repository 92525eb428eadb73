// PCI probe: the kernel's list of PCI functions, each completed from its
// configuration space.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Z2Descriptor.h"
#include "hd_probes.h"

namespace {
// Turns the kernel's PCI list into device records in two stages. Each list line becomes a raw
// entry, which is then completed from the function's configuration space; entries that do not
// match the query are marked to be skipped, and records are made from the rest. Configuration
// values are little-endian, so they are put together byte by byte.
unsigned word(const unsigned char* c, unsigned at) {
    return c[at] | (c[at + 1] << 8);
}

uint32_t dword(const unsigned char* c, unsigned at) {
    // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 does
    // not fit a signed int.
    return c[at] | (c[at + 1] << 8) | (c[at + 2] << 16) | (static_cast<uint32_t>(c[at + 3]) << 24);
}

// A short transfer counts as a failure, here and in writeConfig.
bool readConfig(int fd, off_t at, void* buf, size_t n) {
    return pread(fd, buf, n, at) == static_cast<ssize_t>(n);
}

bool writeConfig(int fd, off_t at, const void* buf, size_t n) {
    return pwrite(fd, buf, n, at) == static_cast<ssize_t>(n);
}

// Sizes one base address register by writing all ones to it with decoding
// off; only on a file opened read-write, and only when the query asks.
uint64_t sizeBaseAddress(int fd, unsigned i, unsigned debug) {
    uint16_t command;
    uint32_t old, back = 0xffffffff;
    off_t reg = 0x10 + 4 * i;
    if (!readConfig(fd, 4, &command, 2) || !readConfig(fd, reg, &old, 4)) return 0;
    int err = 0;
    // Bits 0 and 1 switch I/O and memory decoding. They are off while the register holds all ones,
    // so the device does not answer at a wrong address.
    uint16_t off = command & ~3u;
    uint32_t ones = 0xffffffff;
    if (!writeConfig(fd, 4, &off, 2)) {
        err = 1;
    } else {
        if (!writeConfig(fd, reg, &ones, 4))
            err = 2;
        else if (!readConfig(fd, reg, &back, 4))
            err = 3;
        // The old address goes back even after a failed step, and before the command register
        // turns decoding on again. The first error is the one kept.
        if (!writeConfig(fd, reg, &old, 4) && !err) err = 4;
    }
    if (!writeConfig(fd, 4, &command, 2) && !err) err = 5;
    bool io = old & 1;
    // Address bits that stay zero give the size: a memory register reading back 0xfffff000 means
    // 0x1000 bytes. An I/O register may implement only its low 16 bits, so the upper half is
    // filled with ones: 0xff01 becomes 0xffffff00 and the size 0x100.
    uint32_t mask = io ? ((err ? back : back | 0xffff0000u) & ~3u) : (back & ~0xfu);
    uint32_t size = ~mask + 1;
    if (debug > 2) fprintf(stderr, "err %d: %x %x\n", err, old, size);
    return size;
}

void walkCapabilities(hd_pci_raw& r, const unsigned char* c) {
    unsigned at = c[0x34];
    // Twenty steps at most, so a chain that loops back on itself still ends. The upper limit keeps
    // the next pointer inside the space.
    for (int n = 0; n < 20 && at != 0 && at <= 0xfe; ++n) {
        if (c[at] == 1) r.flags |= pci_flag_pm;
        if (c[at] == 2) r.flags |= pci_flag_agp;
        at = c[at + 1];
    }
}

void readConfigSpace(hd_pci_raw& r, const hd_query* q) {
    char name[64];
    snprintf(name, sizeof name, "/proc/bus/pci/%02x/%02x.%x", r.bus, r.slot, r.func);
    std::string path = hd_path(name);
    // Read-only unless the query asks for sizing, which alone writes.
    bool sizing = q && (q->options & opt_pci_size);
    Z2Descriptor fd(sizing ? open(path.c_str(), O_RDWR | O_CLOEXEC) : -1);
    // If the read-write open fails, the space is still read this way, and the sizing below is left
    // out.
    Z2Descriptor readOnly(fd.get() < 0 ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1);
    int in = fd.get() >= 0 ? fd.get() : readOnly.get();
    if (in < 0) return;
    // One byte beyond the space, so that a capability's next pointer at 0xff
    // reads as the end.
    unsigned char c[257] = {};
    ssize_t got = 0;
    while (got < 256) {
        ssize_t n = pread(in, c + got, 256 - got, got);
        if (n <= 0) break;
        got += n;
    }
    // The standard header of 64 bytes is the least that is needed, and its ids must agree with the
    // list. Otherwise the entry keeps only what the list said and is not flagged as read. Bytes
    // beyond what was delivered stay zero.
    if (got < 64 || word(c, 0) != r.vendor || word(c, 2) != r.device) return;
    // The top bit only says that the device has several functions.
    r.hdr_type = c[0x0e] & 0x7f;
    r.command = word(c, 0x04);
    // Ordinary devices and CardBus bridges keep the subsystem ids at different offsets; other
    // header types leave them unset.
    if (r.hdr_type == 0) {
        r.sub_vendor = word(c, 0x2c);
        r.sub_device = word(c, 0x2e);
    } else if (r.hdr_type == 2) {
        r.sub_vendor = word(c, 0x40);
        r.sub_device = word(c, 0x42);
    }
    r.rev = c[0x08];
    r.prog_if = c[0x09];
    r.sub_class = c[0x0a];
    r.base_class = c[0x0b];
    r.flags |= pci_flag_ok;
    if (q && (((q->options & opt_class) && r.base_class != q->base_class) ||
              ((q->options & opt_sub_class) && r.sub_class != q->sub_class)))
        r.skip = true;
    // Six base addresses exist only in header type 0.
    if (r.hdr_type != 0) return;
    for (unsigned i = 0; i < 6; ++i) {
        uint64_t value = dword(c, 0x10 + 4 * i);
        // A 64-bit memory address spans this register and the next.
        bool wide = !(value & 1) && ((value >> 1) & 3) == 2 && i < 5;
        if (wide) value |= static_cast<uint64_t>(dword(c, 0x14 + 4 * i)) << 32;
        if (value != r.base_addr[i]) r.base_addr[i] = value;
        if (sizing && fd.get() >= 0 && value)
            r.base_len[i] = sizeBaseAddress(fd.get(), i, hd_debug_level(q));
        // The upper half is no address of its own, so its slot is cleared and passed over:
        // 0x0000000c followed by 0x00000001 is the single value 0x10000000c, and the second slot
        // becomes 0.
        if (wide) {
            ++i;
            r.base_addr[i] = 0;
        }
    }
    walkCapabilities(r, c);
}

bool parseListLine(const char* line, hd_pci_raw& r) {
    unsigned long v[10];
    if (sscanf(line, " %lx %lx %lx %lx %lx %lx %lx %lx %lx %lx", &v[0], &v[1], &v[2], &v[3], &v[4],
               &v[5], &v[6], &v[7], &v[8], &v[9]) != 10)
        return false;
    // The caller reuses one entry for successive lines, so old values must go.
    r = hd_pci_raw{};
    // The first number packs bus, slot and function: 0x00fa is bus 0, slot 0x1f, function 2. The
    // second has the vendor in its upper half, so 0x12345678 is vendor 0x1234, device 0x5678.
    r.bus = static_cast<unsigned>((v[0] >> 8) & 0xff);
    r.slot = static_cast<unsigned>((v[0] & 0xff) >> 3);
    r.func = static_cast<unsigned>(v[0] & 7);
    r.device = static_cast<unsigned>(v[1] & 0xffff);
    r.vendor = static_cast<unsigned>((v[1] >> 16) & 0xffff);
    r.irq = static_cast<unsigned>(v[2]);
    for (int i = 0; i < 6; ++i)
        r.base_addr[i] = v[3 + i];
    r.rom_base_addr = v[9];
    return true;
}

void printRaw(const std::vector<hd_pci_raw>& raws) {
    printf("----------  PCI raw data ----------\n");
    for (const hd_pci_raw& r : raws) {
        printf("%x bus %02x, slot %02x, func %x, vend %04x, dev %04x, sub_vend %04x, sub_dev %04x, "
               "rev %02x\n",
               r.flags, r.bus, r.slot, r.func, r.vendor, r.device, r.sub_vendor, r.sub_device,
               r.rev);
        printf("  class %02x, sub_class %02x prog_if %02x, irq %u\n", r.base_class, r.sub_class,
               r.prog_if, r.irq);
    }
    printf("----------  PCI raw data end ----------\n");
}

void addDevice(const hd_pci_raw& r) {
    hd_t* d = hd_new_record();
    d->bus = bus_pci;
    // Bus and slot in one number, the same form the query's slot is compared with: bus 1, slot 3
    // is 259.
    d->slot = r.bus * 256 + r.slot;
    d->func = r.func;
    d->base_class = r.base_class;
    d->sub_class = r.sub_class;
    d->prog_if = r.prog_if;
    d->device = r.device;
    d->vendor = r.vendor;
    d->sub_device = r.sub_device;
    d->sub_vendor = r.sub_vendor;
    d->rev = r.rev;
    for (int i = 0; i < 6; ++i) {
        uint64_t v = r.base_addr[i];
        // 0 is an empty register, and 1 is the I/O mark without an address.
        if (v <= 1) continue;
        // Bit 0 tells I/O from memory, and the matching command bit tells whether the device
        // decodes the range now. The low flag bits are masked off, so 0xe001 is reported as
        // 0xe000.
        if (v & 1)
            hd_add_res(&d->res, (r.command & 1) ? res_io : res_io_undecoded, v & ~3ull,
                       r.base_len[i], 0);
        else
            hd_add_res(&d->res, (r.command & 2) ? res_mem : res_mem_undecoded, v & ~0xfull,
                       r.base_len[i], 0);
    }
    if (r.irq) hd_add_res(&d->res, res_irq, r.irq, 0, 0);
    d->flags = r.flags;
    // The record gets its own copy, because the list of raw entries ends with the probe.
    auto* copy = static_cast<hd_pci_raw*>(hd_alloc(1, sizeof(hd_pci_raw)));
    *copy = r;
    d->ext_kind = ext_pci;
    d->ext = copy;
}
} // namespace

void hd_probe_pci(const hd_query* q) {
    if (hd_query_excludes(q, bus_pci, -1, -1, -1, -1, 0)) return;
    FILE* f = hd_open_file("/proc/bus/pci/devices");
    if (!f) return;
    std::vector<hd_pci_raw> raws;
    // Whole lines: today's lines are longer than 256 bytes, and a cut-off
    // rest must not read as a device of its own.
    char* line = nullptr;
    size_t size = 0;
    hd_pci_raw r;
    while (getline(&line, &size, f) > 0)
        if (parseListLine(line, r)) raws.push_back(r);
    free(line);
    fclose(f);
    for (hd_pci_raw& raw : raws) {
        if (q && (((q->options & opt_slot) && raw.bus * 256 + raw.slot != q->slot) ||
                  ((q->options & opt_func) && raw.func != q->func))) {
            // Ruled out by slot or function before its configuration space is opened; a class can
            // be checked only after reading it.
            raw.skip = true;
            continue;
        }
        readConfigSpace(raw, q);
    }
    // Printed before records are made, so skipped functions show up here too.
    if (hd_debug_level(q) > 1) printRaw(raws);
    for (const hd_pci_raw& raw : raws)
        if (!raw.skip) addDevice(raw);
}
