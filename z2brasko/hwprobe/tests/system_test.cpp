// The probes of the machine's fixed parts through the library: resource
// tables and the devices made from their owners, the legacy rules, the
// interrupt counts, processors, memory size, floppies and interfaces.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "TempRoot.h"
#include "hd_probes.h"
#include "hd_sysres.h"

namespace {
// Writes each resource as kind in decimal, then a in hex and b in decimal, so a port range at 0xf0
// of length 16 reads "3:f0,16 ". Every entry ends with a space, which the expected strings must
// keep, and an empty table gives an empty string.
std::string resources(const hd_t* d) {
    std::string s;
    for (unsigned i = 0; i < d->res.count; ++i) {
        const hd_res& r = d->res.items[i];
        char buf[80];
        snprintf(buf, sizeof buf, "%u:%lx,%lu ", r.kind, static_cast<unsigned long>(r.a),
                 static_cast<unsigned long>(r.b));
        s += buf;
    }
    return s;
}

// The new record joins the library's own list, so callers may drop the pointer and find the device
// later by its number through hd_record.
hd_t* device(unsigned base_class, unsigned sub_class, unsigned bus = 0) {
    hd_t* d = hd_new_record();
    d->base_class = base_class;
    d->sub_class = sub_class;
    d->bus = bus;
    return d;
}

TEST(HwCpu, ClockNormalisation) {
    // Pairs of measured and wanted MHz. Near misses snap to a usual speed in either direction, as
    // 199 to 200 and 451 to 450, while 1003 stays as it is.
    const std::pair<unsigned, unsigned> clocks[] = {
        {233, 233}, {199, 200}, {298, 300}, {349, 350}, {41, 40},   {38, 40},     {90, 90},
        {266, 266}, {265, 266}, {451, 450}, {500, 500}, {667, 666}, {1003, 1003}, {2400, 2400}};
    for (const auto& [mhz, want] : clocks)
        EXPECT_EQ(hd_cpu_clock(mhz), want) << mhz;
}

TEST(HwSysResources, TablesTodayAndOld) {
    TempRoot root;
    // Sixty-four counts of 1 make a line several hundred characters long, which a reader with a
    // short fixed buffer would cut off.
    std::string wide = " 13:";
    for (int cpu = 0; cpu < 64; ++cpu)
        wide += "          1";
    wide += "  IR-IO-APIC   13-edge  fpu\n";
    // Interrupt 0 has one count per processor, 10 and 20, which the table must add up to 30. The
    // NMI row has no number and must not become an entry.
    root.write("/proc/interrupts", "           CPU0       CPU1\n"
                                   "  0:         10         20   IO-APIC-edge  timer\n"
                                   " 14:          1          2   XT-PIC  ide0, ide1\n"
                                   "NMI:          0          0   Non-maskable interrupts\n" +
                                       wide);
    // The second range is indented, as nested ranges are, and the third ends below its start. Both
    // must still give an entry, the backwards one with length 0.
    root.write("/proc/ioports", "0000-001f : dma1\n  00f0-00ff : fpu\n0100-00ff : backwards\n");
    root.write("/proc/dma", " 4: cascade\n");
    hd_release();
    hd_probe_sys_resources(nullptr);
    const hd_sys_tables& t = hd_tables();
    ASSERT_EQ(t.irq.size(), 3u);
    EXPECT_EQ(t.irq[0].count, 30u);
    // A shared interrupt lists its owners with commas, and they are split into separate names.
    EXPECT_EQ(t.irq[1].owners, (std::vector<std::string>{"ide0", "ide1"}));
    EXPECT_EQ(t.irq[2].count, 64u) << "lines are read whole";
    EXPECT_EQ(t.irq[2].owners, (std::vector<std::string>{"13-edge  fpu"}));
    ASSERT_EQ(t.io.size(), 3u);
    EXPECT_EQ(t.io[2].length, 0u);
    // Owners match exactly: today's "13-edge  fpu" is no fpu interrupt.
    ASSERT_EQ(hd_count(), 3u);
    EXPECT_EQ(resources(hd_record(1)), "3:f0,16 ");
    // Port owner dma1 and the cascade channel end up in one record: ports 0 to 0x1f are 32 long,
    // and the channel is 4.
    EXPECT_EQ(resources(hd_record(2)), "3:0,32 5:4,0 ");
    EXPECT_EQ(resources(hd_record(3)), "4:0,30 ") << "the timer";
    // The used mark shows which entries a device has taken. The ide0 interrupt stays unmarked
    // because hd_probe_legacy, which gives it to a controller, does not run in this test.
    EXPECT_EQ(t.io[1].used, 1u);
    EXPECT_EQ(t.dma[0].used, 1u);
    EXPECT_EQ(t.irq[1].used, 0u);
    hd_release();
}

TEST(HwLegacy, MergesIntoTheControllersTheBusProbesMade) {
    TempRoot root;
    root.write("/proc/ioports", "01f0-01f7 : ide0\n03c0-03df : vga+\n02f8-02ff : serial\n"
                                "03f8-03ff : serial(auto)\n");
    root.write("/proc/interrupts",
               "  3:  5  XT-PIC  serial\n  4:  7  XT-PIC  serial\n 14: 9 XT-PIC ide0\n");
    struct Case {
        const char* name;
        int ide, vga_pci, vga_isa;
    } cases[] = {{"none", 0, 0, 0},
                 {"one of each", 1, 1, 0},
                 {"two IDE, two VGA", 2, 2, 0},
                 {"VGA off the PCI bus", 1, 1, 1}};
    for (const Case& c : cases) {
        hd_release();
        // These stand for controllers a bus probe has found: the port base is known but the length
        // is 0, so a merge shows as 0x1f0 growing to length 8.
        for (int i = 0; i < c.ide; ++i)
            hd_add_res(&device(bc_storage, 1, bus_pci)->res, res_io, 0x1f0, 0, 0);
        for (int i = 0; i < c.vga_pci; ++i)
            device(bc_display, 0, bus_pci);
        for (int i = 0; i < c.vga_isa; ++i)
            device(bc_display, 0, bus_isa);
        // Matches the second serial range by port 0x3f8 and interrupt 4. The range at 0x2f8 has no
        // record and must get a new one in every case.
        hd_t* serial = device(bc_comm, 0);
        hd_add_res(&serial->res, res_io, 0x3f8, 0, 0);
        hd_add_res(&serial->res, res_irq, 4, 0, 0);
        unsigned before = hd_count();
        hd_probe_sys_resources(nullptr);
        hd_probe_legacy(nullptr);
        std::string all;
        for (unsigned i = 1; i <= hd_count(); ++i)
            all += std::to_string(hd_record(i)->base_class) + "." +
                   std::to_string(hd_record(i)->sub_class) + " " + resources(hd_record(i)) + "| ";
        SCOPED_TRACE(c.name);
        // The sum picks the expected text, which works because the four cases add up to 0, 2, 4
        // and 3. A new case needs a sum of its own, or it is compared with another case's text.
        switch (c.ide + c.vga_pci + c.vga_isa) {
        // With no controllers present, the IDE and VGA records are made new and follow the serial
        // one. Interrupt 14 shows as e in hex, with its count of 9.
        case 0:
            EXPECT_EQ(
                all, "7.0 3:3f8,8 4:4,7 | 1.1 3:1f0,8 4:e,9 | 3.0 3:3c0,32 | 7.0 3:2f8,8 4:3,5 | ");
            break;
        case 2:
            EXPECT_EQ(
                all, "1.1 3:1f0,8 4:e,9 | 3.0 3:3c0,32 | 7.0 3:3f8,8 4:4,7 | 7.0 3:2f8,8 4:3,5 | ");
            break;
        // With two candidates of a kind the owner is unclear, so neither gets anything: the IDE
        // ports keep length 0 and the displays stay empty.
        case 4:
            EXPECT_EQ(
                all,
                "1.1 3:1f0,0 | 1.1 3:1f0,0 | 3.0 | 3.0 | 7.0 3:3f8,8 4:4,7 | 7.0 3:2f8,8 4:3,5 | ");
            break;
        // The legacy VGA ports go to the display off the PCI bus, the second of the two, even
        // though a PCI display came first.
        case 3:
            EXPECT_EQ(all, "1.1 3:1f0,8 4:e,9 | 3.0 | 3.0 3:3c0,32 | 7.0 3:3f8,8 4:4,7 | 7.0 "
                           "3:2f8,8 4:3,5 | ");
            break;
        }
        EXPECT_GE(hd_count(), before);
    }
    hd_release();
}

TEST(HwProcessor, OneDevicePerProcessorWithItsRecord) {
    TempRoot root;
    // The third section starts without a blank line and holds nothing but flags, so it must
    // neither yield a device nor disturb the second.
    root.write("/proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 5\n"
                                "model\t\t: 8\nmodel name\t: AMD-K6(tm) 3D processor\n"
                                "stepping\t: 12\ncpu MHz\t\t: 298.000\ncache size\t: 64 KB\n"
                                "\nprocessor\t: 1\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 199.4\n"
                                "processor\t: 2\nflags\t\t: fpu\n");
    hd_release();
    hd_probe_cpu(nullptr);
    ASSERT_EQ(hd_count(), 2u);
    auto* cpu = static_cast<hd_cpu_info*>(hd_record(1)->ext);
    EXPECT_EQ(hd_record(1)->slot, 0u);
    EXPECT_EQ(hd_record(2)->slot, 1u);
    EXPECT_STREQ(cpu->model_name, "AMD-K6(tm) 3D processor");
    EXPECT_STREQ(cpu->vend_name, "AuthenticAMD");
    // Three fields in one number: 5 * 1000000 + 8 * 10000 + 12 * 100 = 5081200.
    EXPECT_EQ(cpu->family * 1000000 + cpu->model * 10000 + cpu->stepping * 100, 5081200u);
    EXPECT_EQ(cpu->cache, 64u);
    EXPECT_EQ(cpu->clock, 300u);
    EXPECT_EQ(cpu->architecture * 10 + cpu->boot, 11u);
    cpu = static_cast<hd_cpu_info*>(hd_record(2)->ext);
    // A missing model name is a null pointer, not an empty string.
    EXPECT_EQ(cpu->model_name, nullptr);
    EXPECT_EQ(cpu->clock, 200u);
    // Asks for internal devices with the sub class left at 0, which a processor does not match, so
    // the probe must add nothing.
    hd_query other{opt_class, 0, 0, 0, bc_internal, 0, 0};
    other.options |= opt_sub_class;
    hd_release();
    hd_probe_cpu(&other);
    EXPECT_EQ(hd_count(), 0u);
    hd_release();
}

TEST(HwMemory, SizeFromKcoreOrMeminfo) {
    long page = sysconf(_SC_PAGESIZE);
    struct Case {
        long long kcore; // -1: none
        bool meminfo;
        const char* resources;
    } cases[] = {
        {64LL * 1024 * 1024 + page, true, "1:0,67108864 2:4000000,0 "},
        {(1LL << 40) + 1, true, "1:0,8192000000 2:1e8480000,0 "},
        {-1, true, "1:0,8192000000 2:1e8480000,0 "},
        {1000, false, "1:0,1000 2:0,0 "},
        {100LL * 1024 * 1024 + 0x30000, false, ""},
    };
    for (const Case& c : cases) {
        // A fresh tree per case keeps one case's files from being found by the next.
        TempRoot root;
        if (c.meminfo) root.write("/proc/meminfo", "MemTotal:        8000000 kB\n");
        if (c.kcore >= 0) {
            root.write("/proc/kcore", "");
            // Growing the file with truncate sets its size without writing data, so even 1 TiB
            // needs no real disk space.
            ASSERT_EQ(truncate((root.dir() + "/proc/kcore").c_str(), c.kcore), 0);
        }
        hd_release();
        hd_probe_memory(nullptr);
        ASSERT_EQ(hd_count(), 1u);
        // The last case has no text here, since its range length depends on the page size. Its
        // rounded size is checked after the loop.
        if (*c.resources) {
            EXPECT_EQ(resources(hd_record(1)), c.resources) << c.kcore;
        }
    }
    // Rounded to the nearest 256 KiB: 100 MiB + 192 KiB - one page goes up.
    EXPECT_EQ(hd_record(1)->res.items[1].a, 100ull * 1024 * 1024 + 0x40000);
    // With neither file there, a record is still made, and it carries the error and the path that
    // failed.
    TempRoot none;
    hd_release();
    hd_probe_memory(nullptr);
    EXPECT_EQ(hd_record(1)->err, unsigned(ENOENT));
    EXPECT_STREQ(hd_record(1)->err_text2, "/proc/kcore");
    hd_release();
}

TEST(HwFloppy, DrivesFromNvramAndTheirController) {
    TempRoot root;
    root.write("/proc/driver/nvram", "Floppy 0 type  : 3.5'' 2.88M\nFloppy 1 type  : 5.25'' 360K\n"
                                     "Floppy 2 type  : none\n");
    for (int controllers : {0, 1, 2}) {
        hd_release();
        for (int i = 0; i < controllers; ++i)
            device(bc_storage, 2);
        hd_probe_floppy(nullptr);
        // Number of the first drive's record. With no controller given, the probe makes one as
        // record 1, so the drives start at 2. Otherwise they follow the controllers already there.
        unsigned first = controllers ? controllers + 1 : 2;
        ASSERT_EQ(hd_count(), first + 1) << controllers;
        hd_t* fd1 = hd_record(first + 1);
        EXPECT_STREQ(fd1->unix_dev_name, "/dev/fd1");
        EXPECT_EQ(fd1->bus * 1000 + fd1->slot, 131001u);
        // Size in hundredths of an inch and capacity in KB, both in hex: 0x20d is 525 and 0x168 is
        // 360. For the other drive, 0x15e is 350 and 0xb40 is 2880.
        EXPECT_EQ(resources(fd1), "9:20d,0 9:168,0 ");
        EXPECT_EQ(resources(hd_record(first)), "9:15e,0 9:b40,0 ");
        // With two controllers the right one cannot be told, so the drive stays unattached.
        EXPECT_EQ(fd1->attached_to, controllers == 2 ? 0u : 1u);
    }
    hd_release();
}

TEST(HwNetwork, InterfacesOnceEach) {
    TempRoot root;
    root.write("/proc/net/dev", "head\nhead\n  lo: 1 2\n eth3: 1\ntr1:0\nfddi0: 0\nenp0s3: 1\n");
    hd_release();
    hd_query q{};
    hd_run_probes(nullptr, &q);
    // Runs the interface probe a second time on the kept list. Each interface must still show up
    // once.
    hd_query again{opt_keep | opt_class, 0, 0, 0, bc_network_interface, 0, 0};
    hd_run_probes(nullptr, &again);
    std::string s;
    for (unsigned i = 1; i <= hd_count(); ++i)
        if (hd_record(i)->base_class == bc_network_interface)
            s += std::string(hd_record(i)->unix_dev_name) + ":" +
                 std::to_string(hd_record(i)->sub_class) + "/" +
                 std::to_string(hd_record(i)->slot) + " ";
    // The sub class follows from the name's prefix and the slot from the number after it, so eth3
    // gives 1/3. The name enp0s3 fits no known prefix and gets 128 and slot 0, in spite of its
    // final 3.
    EXPECT_EQ(s, "lo:0/0 eth3:1/3 tr1:2/1 fddi0:3/0 enp0s3:128/0 ");
    hd_release();
}
} // namespace
