// The library core through its own calls: text helpers, resources and
// merges, query restrictions and the probe order, the list's lifetime, the
// disc volume read, disks from /sys/block and base address sizing.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <new>
#include <string>

#include "TempRoot.h"
#include "hd.h"
#include "hd_probes.h"

namespace {
// The length bounds the read: 8 characters of the first text end right after the control byte
// \x01. That byte and the outer blanks go, the inner blank stays. The result is a heap copy that
// the caller frees.
TEST(HwText, TrimHexDecimalAndEisa) {
    char* t = hd_trimmed(" \t ab c\x01  rest", 8);
    EXPECT_STREQ(t, "ab c");
    free(t);
    // Nothing left after trimming gives a null pointer, not an empty string, so callers must check
    // before using the text.
    EXPECT_EQ(hd_trimmed("   ", 3), nullptr);
    EXPECT_EQ(hd_hex("1aF", 3), 0x1af);
    EXPECT_EQ(hd_hex("1g", 2), -1);
    // The second argument is the number of digits to read. With 2 the z is not looked at, while
    // the g above lies within the count and turns the whole result into -1.
    EXPECT_EQ(hd_hex("ffz", 2), 0xff);
    // With two places the value comes back times 100. Further digits are cut, not rounded, and
    // missing ones count as zero: "3.14159" gives 314, ".5" gives 50. A malformed text gives 0,
    // which cannot be told from a real zero.
    const std::pair<const char*, long> decimals[] = {
        {"3.5", 350}, {"3", 300}, {"3.14159", 314}, {".5", 50}, {"3.5.1", 0}, {"3,5", 0}, {"", 0}};
    for (const auto& [text, want] : decimals)
        EXPECT_EQ(hd_decimal_fraction(text, 2), want) << text;
    // Each letter takes five bits, counted from A = 1, below the marker bit 0x10000. P, N, P are
    // 16, 14, 16, so the id is 0x4000 + 0x1c0 + 0x10 + 0x10000 = 0x141d0.
    EXPECT_EQ(hd_eisa_id("PNP"), 0x10000u | (16 << 10) | (14 << 5) | 16);
    // The characters @ and _ are the two ends of the accepted range, with the values 0 and 31.
    EXPECT_EQ(hd_eisa_id("@_A"), 0x10000u | (0 << 10) | (31 << 5) | 1);
    EXPECT_EQ(hd_eisa_id("PnP"), 0x10000u) << "lower case is outside the range";
    EXPECT_EQ(hd_eisa_letters(hd_eisa_id("ADP")), "ADP");
}

// Lists merge kind by kind, and entries added by a merge go to the end of dev in call order. In
// the expected text 3 is an I/O range, 4 an interrupt and 5 a DMA channel.
TEST(HwResources, MergesAndValues) {
    hd_res_list dev{}, got{};
    hd_add_res(&dev, res_io, 0x60, 0, 0);
    hd_add_res(&dev, res_io, 0x70, 2, 1);
    hd_add_res(&dev, res_irq, 1, 0, 0);
    hd_add_res(&got, res_io, 0x60, 1, 2); // fills the unknown length
    hd_add_res(&got, res_io, 0x70, 8, 2); // length known: appended
    hd_add_res(&got, res_io, 0x80, 4, 1); // new: appended, access 0
    // Interrupt 1 is in dev already, so it is not added again and its count stays 0. Interrupt 12
    // is new, but its count of 5 is not carried over either.
    hd_add_res(&got, res_irq, 1, 5, 0);
    hd_add_res(&got, res_irq, 12, 5, 0);
    hd_add_res(&got, res_dma, 2, 0, 0);
    hd_merge_io(&dev, &got);
    hd_merge_irq(&dev, &got);
    hd_merge_dma(&dev, &got);
    std::string text;
    for (unsigned i = 0; i < dev.count; ++i) {
        const hd_res& r = dev.items[i];
        text += std::to_string(r.kind) + ":" + std::to_string(r.a) + "," + std::to_string(r.b) +
                "," + std::to_string(r.c) + " ";
    }
    EXPECT_EQ(text, "3:96,1,2 3:112,2,1 4:1,0,0 3:112,8,0 3:128,4,0 4:12,0,0 5:2,0,0 ");
    hd_t d{};
    // The assignment copies the pointer to the items, so d shares dev's array. That is why dev is
    // cleared at the end and d is not; clearing both would release the same memory twice.
    d.res = dev;
    // The index starts at 0 and counts entries of the given kind alone. The I/O ranges are 0x60,
    // 0x70, 0x70, 0x80, so index 2 is the appended 0x70. An index past the last entry gives 0, as
    // for interrupt 2 below.
    EXPECT_EQ(hd_res_value(&d, res_io, 2), 0x70u);
    EXPECT_EQ(hd_res_value(&d, res_irq, 1), 12u);
    EXPECT_EQ(hd_res_value(&d, res_irq, 2), 0u);
    hd_clear_res(&dev);
    hd_clear_res(&got);
    EXPECT_EQ(dev.count, 0u);
}

// A tree with one PCI function, one IDE disk, one IDE CD-ROM and one drive
// only the kernel's CD-ROM list has.
void writeTree(const TempRoot& root) {
    // The first field packs bus and device-function: 0008 is bus 0, slot 1, function 0. No
    // configuration file is written for it, so its class stays 0.
    root.write("/proc/bus/pci/devices", "0008\t80861237\t0\t0\t0\t0\t0\t0\t0\t0\n");
    root.write("/proc/ide/hda/media", "disk\n");
    root.write("/proc/ide/hdc/media", "cdrom\n");
    // hdc is in both places and must come out once in a full run. hdd is known from here alone and
    // therefore gets bus 0 instead of the IDE bus.
    root.write("/proc/sys/dev/cdrom/info", "CD-ROM information\n\ndrive name:\t\thdd\thdc\n");
}

// Gives every record as index:bus/class.subclass in decimal. Records are numbered from 1, so the
// loop runs up to and including the count. Bus 133 is 0x85 (IDE), class 262 is 0x106 (mass
// storage).
std::string summary() {
    std::string s;
    for (unsigned i = 1; i <= hd_count(); ++i) {
        hd_t* d = hd_record(i);
        s += std::to_string(d->index) + ":" + std::to_string(d->bus) + "/" +
             std::to_string(d->base_class) + "." + std::to_string(d->sub_class) + " ";
    }
    return s;
}

// Bus 4 keeps the PCI function and the IDE drives, while bus 1 keeps the IDE drives alone. Asking
// for class 262 with sub-class 2 finds both CD-ROMs through the kernel's list, so hdc then shows
// bus 0 instead of 133.
TEST(HwProbeOrder, QueriesRestrictTheProbesThatHonourThem) {
    TempRoot root;
    writeTree(root);
    struct Case {
        unsigned options, bus, base_class, sub_class;
        const char* devices;
    } cases[] = {
        {0, 0, 0, 0, "1:0/257.2 2:0/257.5 3:4/0.0 4:133/262.0 5:133/262.2 6:0/262.2 "},
        {opt_bus, 4, 0, 0, "1:4/0.0 2:133/262.0 3:133/262.2 "},
        {opt_bus, 1, 0, 0, "1:133/262.0 2:133/262.2 "},
        {opt_class, 0, 263, 0, ""},
        {opt_class | opt_sub_class, 0, 262, 2, "1:0/262.2 2:0/262.2 "},
        // The PCI function keeps class 0 when its configuration cannot be read,
        // so no class restriction drops it.
        {opt_class, 0, 262, 0, "1:4/0.0 2:133/262.0 3:133/262.2 4:0/262.2 "},
    };
    for (const Case& c : cases) {
        hd_query q{};
        q.options = c.options;
        q.bus = c.bus;
        q.base_class = c.base_class;
        q.sub_class = c.sub_class;
        // A start value that no run here produces shows that the count is written even when
        // nothing is found.
        unsigned count = 99;
        testing::internal::CaptureStderr();
        hd_t* list = hd_run_probes(&count, &q);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(summary(), c.devices) << c.options << " " << c.base_class;
        EXPECT_EQ(count, hd_count());
        EXPECT_EQ(list == nullptr, count == 0);
    }
    // Keeping the list appends with the next indices; a new run starts at 1.
    hd_query none{};
    hd_run_probes(nullptr, &none);
    hd_query keep{};
    keep.options = opt_keep | opt_bus;
    keep.bus = 4;
    // opt_keep leaves the 6 records of the full run in place and the bus query adds its 3, hence
    // 9. The next run has no opt_keep, drops them all and finds 6 again.
    hd_run_probes(nullptr, &keep);
    EXPECT_EQ(hd_count(), 9u);
    EXPECT_EQ(hd_record(9)->index, 9u);
    hd_run_probes(nullptr, &none);
    EXPECT_EQ(hd_count(), 6u);
    hd_release();
    EXPECT_EQ(hd_count(), 0u);
    EXPECT_EQ(hd_list(), nullptr);
}

// The memory device is made in any case and carries the error; the BIOS
// device is made in any case too.
TEST(HwProbeOrder, EmptyMachineGivesOnlyMemoryAndBios) {
    TempRoot root;
    unsigned count = 5;
    // A null query means no restriction. The returned array is indexed from 0, unlike hd_record,
    // which starts at 1.
    hd_t* list = hd_run_probes(&count, nullptr);
    ASSERT_EQ(count, 2u);
    // Class and sub-class are folded into one number: 257 * 10 + 5 = 2575.
    EXPECT_EQ(list[1].base_class * 10 + list[1].sub_class, 2575u);
    EXPECT_EQ(list[0].base_class, unsigned(bc_internal));
    EXPECT_EQ(list[0].sub_class, 2u);
    EXPECT_EQ(list[0].err, unsigned(ENOENT));
    EXPECT_STREQ(list[0].err_text1, strerror(ENOENT));
    // The path in the error text is the one on a real system, without the temporary root in front
    // of it.
    EXPECT_STREQ(list[0].err_text2, "/proc/kcore");
    EXPECT_EQ(list[0].res.count, 0u);
    hd_query cdroms{opt_class | opt_sub_class, 0, 0, 0, bc_storage_device, 2, 0};
    EXPECT_EQ(hd_run_probes(&count, &cdroms), nullptr);
    EXPECT_EQ(count, 0u);
}

// What the agent's maps do not show of a disk from /sys/block: the mark of
// a removable drive, the serial text and a PCI vendor id (virtio).
TEST(HwSysBlock, RemovableSerialAndVendorId) {
    TempRoot root;
    root.write("/sys/block/sr0/removable", "1\n");
    // SCSI device type 5 is a CD-ROM drive, which is where sub-class 2 comes from.
    root.write("/sys/block/sr0/device/type", "5\n");
    root.write("/sys/block/vda/removable", "0\n");
    root.write("/sys/block/vda/serial", "zarn-7");
    root.write("/sys/block/vda/device/vendor", "0x1af4\n");
    // loop0 has a size but no device directory. It must give no record, so the count below is 2.
    root.write("/sys/block/loop0/size", "8\n");
    // A single probe appends to the library's list, which outlives a test. It has to be emptied
    // first, or the record numbers below would be off.
    hd_release();
    hd_probe_sysblock(nullptr);
    ASSERT_EQ(hd_count(), 2u);
    const hd_t* sr0 = hd_record(1);
    const hd_t* vda = hd_record(2);
    EXPECT_STREQ(sr0->unix_dev_name, "/dev/sr0");
    EXPECT_EQ(sr0->sub_class, 2u);
    EXPECT_EQ(sr0->flags, unsigned(storage_flag_removable));
    EXPECT_EQ(vda->flags, 0u);
    EXPECT_STREQ(vda->serial, "zarn-7");
    EXPECT_EQ(vda->vendor, 0x1af4u);
    // The text 0x1af4 is taken as a number into vendor, so no vendor name is set from it.
    EXPECT_EQ(vda->vend_name, nullptr);
    EXPECT_EQ(vda->res.count, 0u) << "no size file, no size";
    hd_release();
}

TEST(HwCdrom, VolumeDescriptorOnlyWithItsOption) {
    TempRoot root;
    root.write("/proc/sys/dev/cdrom/info", "drive name:\tsr0\tsr1\n");
    // An ISO 9660 volume descriptor sits in sector 16: 16 * 2048 = 32768, and one more sector of
    // 2048 makes 34816 bytes.
    std::string image(34816, '\0');
    // Offsets count from the start of the descriptor. As many bytes are replaced as are written,
    // so the image keeps its size and the later fields stay in place.
    auto put = [&](size_t at, const std::string& s) { image.replace(32768 + at, s.size(), s); };
    put(40, "  ZARN_2   ");
    put(318, "Publisher");
    // This text fills its 128-byte field completely, so the whole width must be read without
    // relying on a terminator inside it. The preparer field is left zero and must come out as
    // null.
    put(574, std::string(128, 'a'));
    put(813, "1999010112000000");
    root.write("/dev/sr0", image);
    root.write("/dev/sr1", "short");
    hd_query q{opt_class | opt_sub_class, 0, 0, 0, bc_storage_device, 2, 0};
    hd_run_probes(nullptr, &q);
    ASSERT_EQ(hd_count(), 2u);
    EXPECT_EQ(hd_record(1)->unix_dev_name, std::string("/dev/sr1")) << "last name first";
    EXPECT_EQ(hd_record(2)->ext, nullptr);
    q.options |= opt_cdrom_volume;
    hd_run_probes(nullptr, &q);
    // The second run built a new list, so the record is fetched again. ext has no type of its own,
    // and ext_kind must be checked before the cast.
    hd_t* sr0 = hd_record(2);
    ASSERT_EQ(sr0->ext_kind, ext_cdrom);
    auto* v = static_cast<hd_cdrom_info*>(sr0->ext);
    EXPECT_STREQ(v->volume, "ZARN_2");
    EXPECT_STREQ(v->publisher, "Publisher");
    EXPECT_EQ(v->preparer, nullptr);
    EXPECT_EQ(std::string(v->application), std::string(128, 'a'));
    EXPECT_STREQ(v->creation_date, "1999010112000000");
    EXPECT_EQ(sr0->flags, unsigned(cdrom_flag_volume));
    // The flag says that a read was tried, and ext says whether it gave anything. Both are needed
    // to tell an unreadable disc from one that was not looked at.
    EXPECT_EQ(hd_record(1)->flags, unsigned(cdrom_flag_volume)) << "tried, though too short";
    EXPECT_EQ(hd_record(1)->ext, nullptr);
    hd_release();
}

TEST(HwPci, SizingOnlyWithItsOptionOnAWritableFile) {
    TempRoot root;
    // The low bits of a base address are flags: bit 0 set in d001 means I/O, clear in e0000008
    // means memory. They are masked off in the addresses expected below.
    root.write("/proc/bus/pci/devices", "0008\t80861237\t0\te0000008\td001\t0\t0\t0\t0\t0\n");
    std::string config(64, '\0');
    const unsigned char head[] = {0x86, 0x80, 0x37, 0x12, 0x03, 0x00};
    config.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    config.replace(0x10, 8, std::string("\x08\x00\x00\xe0\x01\xd0\x00\x00", 8));
    root.write("/proc/bus/pci/00/01.0", config);
    hd_query q{opt_bus, bus_pci, 0, 0, 0, 0, 0};
    hd_run_probes(nullptr, &q);
    ASSERT_EQ(hd_count(), 1u);
    EXPECT_EQ(hd_record(1)->res.items[0].b, 0u) << "not sized without the option";
    q.options |= opt_pci_size;
    testing::internal::CaptureStderr();
    hd_run_probes(nullptr, &q);
    testing::internal::GetCapturedStderr();
    // A plain file reads back the all-ones it was given.
    const hd_res* r = hd_record(1)->res.items;
    EXPECT_EQ(r[0].kind, unsigned(res_mem));
    EXPECT_EQ(r[0].a, 0xe0000000u);
    // The size is the lowest address bit that reads back as one. All-ones without the four flag
    // bits of a memory register gives 0x10; an I/O register has two flag bits, which gives 0x4.
    EXPECT_EQ(r[0].b, 0x10u);
    EXPECT_EQ(r[1].kind, unsigned(res_io));
    EXPECT_EQ(r[1].a, 0xd000u);
    EXPECT_EQ(r[1].b, 0x4u);
    // The registers hold their old values again.
    std::ifstream in(root.dir() + "/proc/bus/pci/00/01.0", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after.substr(0, 64), config);
    hd_release();
}
} // namespace

namespace {
TEST(HwPci, DebugLevelTwoPrintsTheRawData) {
    TempRoot root;
    root.write("/proc/bus/pci/devices", "0108\t80861237\tb\t0\t0\t0\t0\t0\t0\t0\n");
    // The debug level sits in the options from bit 12 upwards, and the shift binds tighter than
    // the bitwise or.
    hd_query q{opt_bus | 2 << 12, bus_pci, 0, 0, 0, 0, 0};
    testing::internal::CaptureStdout();
    hd_run_probes(nullptr, &q);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "----------  PCI raw data ----------\n"
        "0 bus 01, slot 01, func 0, vend 8086, dev 1237, sub_vend 0000, sub_dev 0000, rev 00\n"
        "  class 00, sub_class 00 prog_if 00, irq 11\n"
        "----------  PCI raw data end ----------\n");
    q.options = opt_bus | 1 << 12;
    testing::internal::CaptureStdout();
    hd_run_probes(nullptr, &q);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The slot field holds the bus as well: bus 1 shifted by eight bits plus slot 1 gives 0x101.
    EXPECT_EQ(hd_record(1)->slot, 0x101u);
    hd_release();
}

// Exhaustion is the caller's to handle: the message, then std::bad_alloc,
// with what was there before left as it was.
TEST(HwMemory, ExhaustionThrowsAfterItsMessage) {
    // Returns the message if the call threw and a fixed text otherwise, so one comparison checks
    // both the exception and the message.
    auto failure = [](const std::function<void()>& call) {
        testing::internal::CaptureStderr();
        bool thrown = false;
        try {
            call();
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        std::string err = testing::internal::GetCapturedStderr();
        return thrown ? err : "no bad_alloc";
    };
    // The product of the two numbers does not fit into size_t, so the request can't be met on any
    // machine.
    EXPECT_EQ(failure([] { hd_grow(nullptr, SIZE_MAX / 8, 16); }), "memory oops 7\n");
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer by default ends the process on such a request instead of letting the
    // allocation fail, so this check is left out there.
    EXPECT_EQ(failure([] { hd_alloc(SIZE_MAX / 2, 4); }), "memory oops 1\n");
#endif
    hd_res_list list{};
    hd_add_res(&list, 1, 2, 3, 4);
    // A failed hd_grow must leave the old block alone: the list still owns its items, reads them
    // below and then releases them.
    EXPECT_EQ(failure([&] { hd_grow(list.items, SIZE_MAX / 4, 8); }), "memory oops 7\n");
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.items[0].a, 2u);
    hd_clear_res(&list);
}
} // namespace
