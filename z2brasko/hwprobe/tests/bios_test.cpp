// The monitor and BIOS probes: the boot option's monitor part (size,
// established and standard timings, "strange timing data"), its BIOS part,
// the BIOS data area and the Plug-and-Play BIOS header in memory.
#include <gtest/gtest.h>
#include <string>

#include "TempRoot.h"
#include "hd_names.h"
#include "hd_probes.h"

namespace {
// Checks the monitor and BIOS probes by writing a kernel command line, and for the BIOS also a
// memory image, below a temporary root and reading back the record that results. The two probe
// helpers release the old records before each run, so a pointer from an earlier call must not be
// used after the next one. Monitor resources are compared as one line of text, which checks their
// order as well as their values.
std::string modes(const hd_t* d) {
    std::string s;
    for (unsigned i = 0; i < d->res.count; ++i) {
        const hd_res& r = d->res.items[i];
        s += (r.kind == res_size ? "size " : "") + std::to_string(r.a) + "x" + std::to_string(r.b) +
             (r.kind == res_monitor ? "@" + std::to_string(r.c) : "") + " ";
    }
    return s;
}

const hd_t* probeMonitor(const TempRoot& root, const std::string& cmdline) {
    root.write("/proc/cmdline", cmdline);
    hd_release();
    hd_probe_monitor(nullptr);
    return hd_count() ? hd_record(1) : nullptr;
}

TEST(HwMonitor, MonitorPartOfTheBootOption) {
    TempRoot root;
    const char* names = "C 100 Monitor\n\t03 CRT\nCTX Ctx\n\ta566.10003 M\n";
    hd_load_names_from(names, strlen(names));
    // After the vendor letters come the product a566, the size bytes 24 and 1d, which are 36 and
    // 29, and two bytes of established timings. The product is kept with 0x10000 added.
    const hd_t* m = probeMonitor(root, "auto Velk=CTXa566241d0000 ro\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vendor, hd_eisa_id("CTX"));
    EXPECT_EQ(m->device, 0x1a566u);
    EXPECT_EQ(m->sub_class, 3u) << "from the name list's class code";
    EXPECT_EQ(modes(m), "size 36x29 ");
    EXPECT_EQ(m->err, 0u);
    // Established timings: ff ff gives 15 modes; bit 3 of the second none.
    m = probeMonitor(root, "Velk=CTXa5660000ffff");
    EXPECT_EQ(modes(m), "720x400@70 720x400@88 640x480@60 640x480@67 640x480@72 640x480@75 "
                        "800x600@56 800x600@60 800x600@72 800x600@75 832x624@75 1024x768@60 "
                        "1024x768@70 1024x768@75 1280x1024@75 ");
    m = probeMonitor(root, "Velk=CTXa5660000zz08");
    // The unreadable first byte gives its full eight modes and 08 in the second adds none, hence
    // 8.
    EXPECT_EQ(hd_record(1)->res.count, 8u) << "a byte that does not read counts as all bits";
    // Standard timings: 3159 is 640x480 at 85 Hz; top bits 0 add nothing;
    // a group cut short reads its missing byte as 0xff.
    m = probeMonitor(root, "Velk=CTXa5661e1700003159310081c0a9");
    EXPECT_EQ(modes(m), "size 30x23 640x480@85 1280x720@60 1600x900@123 ");
    const std::pair<const char*, bool> strange[] = {
        {"Velk=CTXa5660000000031590", true},
        {"Velk=CTXa566000000003159315931593159315931593159315931", true},
        {"Velk=CTXa5660000000031593159315931593159315931593159", false}};
    // Strange data is reported on the record through err and err_text1; the monitor record itself
    // is still made.
    for (const auto& [option, isStrange] : strange) {
        m = probeMonitor(root, option);
        EXPECT_EQ(m->err, isStrange ? 1u : 0u) << option;
        EXPECT_EQ(m->err_text1 ? std::string(m->err_text1) : "",
                  isStrange ? "strange timing data" : "");
    }
    // In turn: one digit too few, another option name, an empty line, and a monitor part that the
    // comma ends too early.
    for (const char* none : {"Velk=CTXa5660000000", "ro Velkx=CTXa5660000000000", "",
                             "root=/dev/hda1 Velk=CTXa566000000,0\n"}) {
        EXPECT_FALSE(probeMonitor(root, none)) << none;
    }
    // Only the first option word counts.
    m = probeMonitor(root, "Velk=short Velk=CTXa5660000000000");
    EXPECT_FALSE(m);
    // The option is valid here, so only the class restriction in the query can keep the record
    // away.
    hd_query other{opt_class, 0, 0, 0, bc_internal, 0, 0};
    root.write("/proc/cmdline", "Velk=CTXa5661e1700000000");
    hd_release();
    hd_probe_monitor(&other);
    EXPECT_EQ(hd_count(), 0u);
    hd_release();
}

const hd_bios_info* probeBios(const TempRoot& root, const std::string& cmdline) {
    root.write("/proc/cmdline", cmdline);
    hd_release();
    hd_probe_bios(nullptr);
    // Null means that there is not exactly one record, so the ASSERT_TRUE calls also check the
    // number of records.
    return hd_count() == 1 ? static_cast<const hd_bios_info*>(hd_record(1)->ext) : nullptr;
}

TEST(HwBios, BiosPartDataAreaAndPnpHeader) {
    TempRoot root;
    // The part after the comma reads as APM version 1.2, flags 03, VBE version 20 and 1000 blocks
    // of 64 KiB, all hexadecimal: 0x1000 * 65536 is 256 MiB.
    const hd_bios_info* b = probeBios(root, "Velk=CTXa56600000000,1203201000 ro\n");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->apm_supported);
    EXPECT_TRUE(b->apm_enabled);
    EXPECT_EQ(b->apm_major * 10 + b->apm_minor, 12u);
    EXPECT_EQ(b->apm_flags, 3u);
    EXPECT_EQ(b->vbe_version, 0x20u);
    EXPECT_EQ(b->vbe_memory, 0x1000ull * 65536);
    EXPECT_FALSE(b->pnp_present) << "no /dev/mem";
    b = probeBios(root, "Velk=x,1208201000 ro");
    EXPECT_TRUE(b->apm_supported);
    EXPECT_FALSE(b->apm_enabled) << "flags 08";
    // Last on the line, the line feed makes the part eleven characters.
    for (const char* none : {"ro Velk=x,1203201000\n", "Velk=x", "Velk=x,120320100", "quiet"}) {
        // A BIOS part of the wrong length costs only its own values; the record still exists.
        b = probeBios(root, none);
        ASSERT_TRUE(b) << none;
        EXPECT_FALSE(b->apm_supported) << none;
    }
    std::string mem(0x100000, '\0');
    // Little-endian port words as they lie at 0x400: the serial ports first, then from offset 8
    // the parallel ports, so 78 03 is 0x378.
    const unsigned char area[] = {0xf8, 0x03, 0xf8, 0x02, 0, 0, 0, 0, 0x78, 0x03, 0xbc, 0x03};
    mem.replace(0x400, sizeof area, reinterpret_cast<const char*>(area), sizeof area);
    // Two headers with good sums and one with a bad sum: the last good wins.
    auto header = [&](size_t at, unsigned id, bool good) {
        std::string h(0x21, '\0');
        h.replace(0, 4, "$PnP");
        h[5] = 0x21;
        for (int i = 0; i < 4; ++i)
            h[0x17 + i] = static_cast<char>((id >> (8 * i)) & 0xff);
        unsigned sum = 0;
        for (char c : h)
            sum += static_cast<unsigned char>(c);
        // The sum is taken while byte 8 is still zero, and that byte then brings the total to 0
        // modulo 256. The final mask covers a sum that is already a multiple of 256, and the bad
        // header is off by one.
        h[8] = static_cast<char>((0x100 - sum % 0x100 + (good ? 0 : 1)) & 0xff);
        mem.replace(at, h.size(), h);
    };
    header(0xeff00, 0x11111111, true); // below the searched range
    header(0xf0000, 0x0c0ad041, true);
    header(0xf5a10, 0x22222222, true);
    header(0xf8000, 0x33333333, false);
    root.write("/dev/mem", mem);
    b = probeBios(root, "");
    EXPECT_EQ(b->ser_port[0], 0x3f8u);
    EXPECT_EQ(b->ser_port[1], 0x2f8u);
    EXPECT_EQ(b->par_port[0], 0x378u);
    EXPECT_EQ(b->par_port[1], 0x3bcu);
    EXPECT_TRUE(b->pnp_present);
    EXPECT_EQ(b->pnp_id, 0x22222222u);
    // The port words at 0x400 are still inside the shortened image, but the range searched for the
    // header is not.
    root.write("/dev/mem", mem.substr(0, 0x80000));
    b = probeBios(root, "");
    EXPECT_EQ(b->ser_port[0], 0x3f8u);
    EXPECT_FALSE(b->pnp_present) << "memory read short of 1 MiB";
    hd_release();
}
} // namespace
