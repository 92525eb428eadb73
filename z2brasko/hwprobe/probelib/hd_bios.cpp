// Monitor and BIOS probes: what the boot loader passed in the "Velk="
// option, the BIOS data area and the Plug-and-Play BIOS header.
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Z2Descriptor.h"
#include "hd_names.h"
#include "hd_probes.h"

namespace {
// Builds the monitor record and the BIOS record. Both probes read the same boot option: the text
// before its first comma describes the monitor, the text after it holds ten hex digits about APM
// and VBE. The BIOS probe also reads physical memory through /dev/mem, for the port addresses and
// the Plug-and-Play header. Without a long enough monitor text no monitor is added, while the BIOS
// record is made even when none of its sources can be read.
struct Mode {
    unsigned width, height, refresh;
};

// Entry i belongs to bit i of the byte given to addModes, so the order of the entries matters.
const Mode establishedFirst[8] = {{720, 400, 70}, {720, 400, 88}, {640, 480, 60}, {640, 480, 67},
                                  {640, 480, 72}, {640, 480, 75}, {800, 600, 56}, {800, 600, 60}};
// The entry of zeros marks a bit without a usable mode; addModes skips it because its width is 0.
const Mode establishedSecond[8] = {{800, 600, 72},  {800, 600, 75},  {832, 624, 75},
                                   {0, 0, 0},       {1024, 768, 60}, {1024, 768, 70},
                                   {1024, 768, 75}, {1280, 1024, 75}};

// The first word of the command line that begins with "Velk=", without it.
bool bootOption(std::string& option) {
    // Just the first 256 bytes count: an option that starts later is not found, and one that
    // crosses the limit is cut.
    FILE* f = hd_open_file("/proc/cmdline");
    if (!f) return false;
    char buf[257];
    size_t n = fread(buf, 1, 256, f);
    fclose(f);
    buf[n] = 0;
    std::string line(buf, n);
    for (size_t at = 0; at < line.size();) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(at, end - at);
        if (word.compare(0, 5, "Velk=") == 0) {
            option = word.substr(5);
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Answers -1 when fewer than n characters are left, so callers can pass positions beyond a short
// text.
long hexAt(const std::string& s, size_t at, int n) {
    return at + n <= s.size() ? hd_hex(s.c_str() + at, n) : -1;
}

void addModes(hd_t* d, long byte, const Mode (&table)[8]) {
    // A negative value, as hexAt gives for missing digits, counts as 0xff and selects the whole
    // table.
    unsigned bits = byte < 0 ? 0xff : static_cast<unsigned>(byte);
    for (int bit = 0; bit < 8; ++bit)
        if ((bits & (1u << bit)) && table[bit].width)
            hd_add_res(&d->res, res_monitor, table[bit].width, table[bit].height,
                       table[bit].refresh);
}

void standardTimings(hd_t* d, const std::string& t) {
    // Two hex digits make a byte and two bytes a timing, so 32 digits are eight timings. Other
    // lengths mark the record with an error but keep the modes added before.
    if (t.size() % 2 || t.size() > 32) {
        d->err = 1;
        d->err_text1 = hd_strdup("strange timing data");
        return;
    }
    for (size_t at = 0; at < t.size(); at += 4) {
        long a = hexAt(t, at, 2), b = at + 4 <= t.size() ? hexAt(t, at + 2, 2) : 0xff;
        if (a < 0) a = 0xff;
        if (b < 0) b = 0xff;
        // The bytes 31 59 give width 49 * 8 + 248 = 640; the top bits of 0x59 are 1, so the height
        // is 640 * 3 / 4 = 480, and the low six bits give 25 + 60 = 85 Hz. The filler pair 01 01
        // has top bits 0 and adds nothing.
        unsigned width = static_cast<unsigned>(a) * 8 + 248, height;
        switch (b >> 6) {
        case 0:
            continue;
        case 1:
            height = width * 3 / 4;
            break;
        case 2:
            height = width * 4 / 5;
            break;
        default:
            height = width * 9 / 16;
            break;
        }
        hd_add_res(&d->res, res_monitor, width, height, (static_cast<unsigned>(b) & 0x3f) + 60);
    }
}

bool readMemory(off_t at, std::vector<unsigned char>& buf) {
    Z2Descriptor fd(open(hd_path("/dev/mem").c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    size_t got = 0;
    // pread may deliver less than asked for, so it goes on from where it stopped. An error or an
    // early end fails the whole read.
    while (got < buf.size()) {
        ssize_t n =
            pread(fd.get(), buf.data() + got, buf.size() - got, at + static_cast<off_t>(got));
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void biosPart(hd_bios_info& bios, const std::string& option) {
    size_t comma = option.find(',');
    if (comma == std::string::npos) return;
    std::string b = option.substr(comma + 1);
    // For "1203200040" this gives APM 1.2, flags 0x03, VBE version 0x20 and 0x40 * 65536 bytes,
    // which is 4 MB. APM counts as enabled there because bit 3 of the flags is clear.
    if (b.size() != 10) return;
    bios.apm_supported = true;
    bios.apm_major = static_cast<unsigned>(hexAt(b, 0, 1) & 0xf);
    bios.apm_minor = static_cast<unsigned>(hexAt(b, 1, 1) & 0xf);
    bios.apm_flags = static_cast<unsigned>(hexAt(b, 2, 2) & 0xff);
    bios.apm_enabled = !(bios.apm_flags & 0x08);
    bios.vbe_version = static_cast<unsigned>(hexAt(b, 4, 2) & 0xff);
    bios.vbe_memory = static_cast<uint64_t>(hexAt(b, 6, 4) & 0xffff) * 65536;
}

void pnpBios(hd_bios_info& bios) {
    std::vector<unsigned char> rom(0x40000);
    if (!readMemory(0xc0000, rom)) return;
    // The buffer starts at 0xc0000, so the search covers 0xf0000 up to 1 MB in steps of 16. The
    // bound leaves room for the four id bytes, which end at offset 0x1a.
    for (size_t at = 0x30000; at + 0x1b <= rom.size(); at += 16) {
        if (memcmp(&rom[at], "$PnP", 4) != 0) continue;
        unsigned length = rom[at + 5], sum = 0;
        if (at + length > rom.size()) continue;
        for (unsigned i = 0; i < length; ++i)
            sum += rom[at + i];
        // The header's bytes, as many as its own length field says, must add up to 0 modulo 256;
        // otherwise the signature is taken as a chance match.
        if (sum & 0xff) continue;
        bios.pnp_present = true;
        bios.pnp_id = rom[at + 0x17] | rom[at + 0x18] << 8 | rom[at + 0x19] << 16 |
                      static_cast<unsigned>(rom[at + 0x1a]) << 24;
    }
}
} // namespace

void hd_probe_monitor(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_monitor, -1, 0)) return;
    std::string option;
    if (!bootOption(option)) return;
    std::string m = option.substr(0, option.find(','));
    if (m.size() <= 14) return;
    hd_t* d = hd_new_record();
    d->base_class = bc_monitor;
    d->vendor = hd_eisa_id(m.c_str());
    unsigned product;
    // Bit 16 marks the product number as EISA-style, the form the name list lookup below is given.
    if (sscanf(m.substr(3, 4).c_str(), "%x", &product) == 1) d->device = product | 0x10000;
    unsigned code = hd_device_class(d->vendor, d->device);
    if ((code >> 8) == bc_monitor) d->sub_class = code & 0xff;
    long x = hexAt(m, 7, 2), y = hexAt(m, 9, 2);
    if (x > 0 && y > 0) hd_add_res(&d->res, res_size, x, y, size_unit_cm);
    addModes(d, hexAt(m, 11, 2), establishedFirst);
    addModes(d, hexAt(m, 13, 2), establishedSecond);
    standardTimings(d, m.substr(15));
}

void hd_probe_bios(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_internal, 5, 0)) return;
    hd_t* d = hd_new_record();
    d->base_class = bc_internal;
    d->sub_class = 5;
    auto* bios = static_cast<hd_bios_info*>(hd_alloc(1, sizeof(hd_bios_info)));
    // The record holds the data before anything else is allocated, so it is not lost if a later
    // allocation throws.
    d->ext_kind = ext_bios;
    d->ext = bios;
    std::string option;
    if (bootOption(option)) biosPart(*bios, option);
    std::vector<unsigned char> area(256);
    if (readMemory(0x400, area)) {
        // Ports are 16-bit little-endian words from address 0x400, four serial and then three
        // parallel: the bytes f8 03 become 0x3f8.
        for (int i = 0; i < 4; ++i)
            bios->ser_port[i] = area[2 * i] | area[2 * i + 1] << 8;
        for (int i = 0; i < 3; ++i)
            bios->par_port[i] = area[8 + 2 * i] | area[9 + 2 * i] << 8;
    }
    pnpBios(*bios);
}
