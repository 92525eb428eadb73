// Device maps made from hand-built records: key order and conditions,
// resources by kind name, driver maps, processor and BIOS entries and the
// attached-to chain.
#include <gtest/gtest.h>
#include <string>

#include "HwProbe.h"
#include "TempRoot.h"
#include "hd_names.h"

namespace {
// Builds hardware records by hand, turns them into device maps with hwDeviceMap and compares the
// printed text. The fixture loads a small name list, and the ids set in the records select its
// names and driver entries. Each map is made with the whole record list at hand, because some keys
// depend on other records: the device something is attached to, or a bridge found elsewhere.
// Records are numbered from 1 in the order they are made, and the tests rely on those numbers.
std::string mapText(unsigned index) {
    ZSLValue v = hwDeviceMap(hd_record(index), hd_list(), hd_count());
    return v.isNull() ? "null" : v.toString();
}

// Each test starts with no records and the same names, and releases its records at the end. The
// temporary root stays in place for the whole test, so module state does not come from the machine
// that runs it.
class HwDeviceMaps : public testing::Test {
  protected:
    void SetUp() override {
        hd_release();
        const char* names = "B 00 None\nC 000 Unclassified device\nB 04 PCI\nB 01 ISA\nC 003 "
                            "Display\n\t00 VGA\nC 101 Internal\n"
                            "1002 ATI\n\t4758 [x|MACH64|3d|15|135] Mach64\n\t\t00011234 Board\n"
                            "1234 Boardmaker\n"
                            "CTX Ctx\n\ta566 [d|1280x1024|30-64|50-100|85] Monitor\n"
                            "PNP Generic\n\t0f0c [p|microsoft|ms] Mouse\n"
                            "ADP Adaptec\n\t1505 [M|aha152x io=<io0>|alias x\\ty] AHA\n";
        hd_load_names_from(names, strlen(names));
    }
    void TearDown() override { hd_release(); }
    TempRoot root; // no /proc/modules: nothing loaded
};

TEST_F(HwDeviceMaps, KeysInOrderWithNamesAndResources) {
    hd_t* d = hd_new_record();
    d->bus = bus_pci;
    d->flags = pci_flag_agp;
    d->base_class = 3;
    d->vendor = 0x1002;
    d->device = 0x4758;
    // The list entry 00011234 holds the sub-device first and the sub-vendor second, so these two
    // values find "Board".
    d->sub_vendor = 0x1234;
    d->sub_device = 0x0001;
    d->rev = 92;
    d->unix_dev_name = hd_strdup("/dev/x");
    // The last argument is the access mode: 0 prints "rw", 1 "r" and 2 "w". The undecoded range
    // joins the same "io" list but is marked inactive.
    hd_add_res(&d->res, res_io, 0xd000, 256, 0);
    // The address needs more than 32 bits, and length 0 must leave the length key out of the map.
    hd_add_res(&d->res, res_mem, 0x400000000ull, 0, 0);
    hd_add_res(&d->res, res_irq, 11, 3, 0);
    hd_add_res(&d->res, res_io_undecoded, 0x3b0, 12, 1);
    hd_add_res(&d->res, res_io, 0x3c0, 32, 2);
    // This cache entry is expected to leave no trace in the map. The same goes for the size with
    // unit 7, the any, physical memory and clock entries, and the unknown kind 99 below.
    hd_add_res(&d->res, res_cache, 512, 0, 0);
    hd_add_res(&d->res, res_size, 1, 2, 7);
    hd_add_res(&d->res, res_size, 3, 4, 6);
    hd_add_res(&d->res, res_any, 1, 0, 0);
    hd_add_res(&d->res, res_phys_mem, 1, 0, 0);
    hd_add_res(&d->res, res_clock, 1, 0, 0);
    hd_add_res(&d->res, res_dma, 3, 0, 0);
    hd_add_res(&d->res, res_monitor, 640, 480, 60);
    hd_add_res(&d->res, res_disk_phys_geo, 1, 2, 3);
    hd_add_res(&d->res, 99, 1, 0, 0);
    // Three I/O ranges print as a list, while a kind with one entry prints as a plain map. The
    // colour depths come from the 15 in the name list read as hexadecimal: binary 10101 sets c8,
    // c16 and c32, counted from the lowest bit.
    EXPECT_EQ(mapText(1),
              "$[\"cardtype\":\"AGP\", \"bus\":\"PCI\", \"baseclass\":\"Display\", "
              "\"subclass\":\"VGA\", \"device\":\"Mach64\", \"vendor\":\"ATI\", "
              "\"sub_device\":\"Board\", \"sub_vendor\":\"Boardmaker\", \"rev\":\"92\", "
              "\"dev_name\":\"/dev/x\", \"x11\":$[\"server\":\"MACH64\", \"x3d\":\"3d\", "
              "\"c8\":true, \"c15\":false, \"c16\":true, \"c24\":false, \"c32\":true, "
              "\"dacspeed\":135], \"resource\":$[\"io\":[$[\"start\":53248, \"length\":256, "
              "\"mode\":\"rw\", \"active\":true], $[\"start\":944, \"length\":12, \"mode\":\"r\", "
              "\"active\":false], $[\"start\":960, \"length\":32, \"mode\":\"w\", "
              "\"active\":true]], \"mem\":$[\"start\":17179869184, \"active\":true], "
              "\"irq\":$[\"irq\":11], \"size\":$[\"unit\":\"gb\", \"x\":3, \"y\":4], "
              "\"dma\":$[\"dma\":3], \"monitor_resol\":$[\"width\":640, \"height\":480, "
              "\"vfreq\":60], \"disk_phys_geo\":$[\"cylinders\":1, \"heads\":2, \"sectors\":3]]]");
    // Record names win over the list; the revision text over the number.
    d->dev_name = hd_strdup("own");
    d->rev_name = hd_strdup("r1");
    // The meaning of the flags depends on the bus, so bus and flag change together to turn "AGP"
    // into "PnP".
    d->bus = bus_isa;
    d->flags = pnp_flag_pnp;
    hd_clear_res(&d->res);
    hd_add_res(&d->res, res_mem, 0xa0000, 0x20000, 0);
    std::string text = mapText(1);
    // Position 0 means that the map starts with this text, so the order of the first keys is
    // checked too.
    EXPECT_EQ(text.find("$[\"cardtype\":\"PnP\", \"bus\":\"ISA\", \"baseclass\""), 0u);
    EXPECT_NE(text.find("\"device\":\"own\""), std::string::npos);
    EXPECT_NE(text.find("\"rev\":\"r1\""), std::string::npos);
    EXPECT_NE(text.find("\"mem\":$[\"start\":655360, \"length\":131072, \"active\":true]"),
              std::string::npos);
}

TEST_F(HwDeviceMaps, DriverKindsProcessorBiosAndCompatibleIds) {
    hd_t* mon = hd_new_record();
    mon->vendor = hd_eisa_id("CTX");
    mon->device = 0x1a566;
    // The compatible id supplies two names only. The driver entry still comes from the monitor's
    // own id, so "display" appears and "mouse" does not.
    mon->compat_vendor = hd_eisa_id("PNP");
    mon->compat_device = 0x10f0c;
    EXPECT_EQ(mapText(1), "$[\"bus\":\"None\", \"baseclass\":\"Unclassified device\", "
                          "\"subclass\":\"Unclassified device\", \"device\":\"Monitor\", "
                          "\"vendor\":\"Ctx\", \"rev\":\"0\", \"compat_vendor\":\"Generic\", "
                          "\"compat_device\":\"Mouse\", \"display\":$[\"width\":1280, "
                          "\"height\":1024, \"min_vsync\":30, \"max_vsync\":64, \"min_hsync\":50, "
                          "\"max_hsync\":100, \"bandwidth\":85]]");
    hd_t* mouse = hd_new_record();
    mouse->vendor = hd_eisa_id("PNP");
    mouse->device = 0x10f0c;
    EXPECT_NE(mapText(2).find("\"mouse\":$[\"xf86\":\"microsoft\", \"gpm\":\"ms\"]"),
              std::string::npos);
    hd_t* card = hd_new_record();
    card->vendor = hd_eisa_id("ADP");
    card->device = 0x11505;
    // The module parameters contain <io0>, and the card has no I/O range yet. The command keys
    // stay out until the range at 0x340 is added, which then prints as io=0x340.
    EXPECT_NE(mapText(3).find("\"module\":$[\"active\":false, \"conf\":\"alias x\\ty\"]"),
              std::string::npos)
        << mapText(3);
    hd_add_res(&card->res, res_io, 0x340, 0, 0);
    EXPECT_NE(mapText(3).find("\"module\":$[\"active\":false, \"cmd\":\"modprobe\", "
                              "\"parm\":\"aha152x io=0x340\", \"run\":false, "
                              "\"conf\":\"alias x\\ty\"]"),
              std::string::npos)
        << mapText(3);

    hd_t* cpu = hd_new_record();
    cpu->base_class = bc_internal;
    cpu->sub_class = 3;
    auto* info = static_cast<hd_cpu_info*>(hd_alloc(1, sizeof(hd_cpu_info)));
    info->architecture = arch_intel;
    info->family = 6;
    info->model = 8;
    info->boot = boot_lilo;
    cpu->ext_kind = ext_cpu;
    cpu->ext = info;
    // This bridge is a separate record, yet it puts "pcmcia_support" into the map of the
    // processor, record 4. Changing its ids further down swaps that key for "eide_special".
    hd_t* pci = hd_new_record();
    pci->bus = bus_pci;
    pci->vendor = 0x104c;
    pci->device = 0xac12;
    EXPECT_EQ(mapText(4), "$[\"bus\":\"None\", \"baseclass\":\"Internal\", "
                          "\"subclass\":\"Internal\", \"family\":6, \"model\":8, "
                          "\"architecture\":\"intel\", \"boot\":\"lilo\", "
                          "\"pcmcia_support\":true, \"rev\":\"0\"]");
    // Values outside the known ones must print as "unknown", not drop the key.
    info->architecture = 9;
    info->boot = 7;
    hd_record(5)->device = 0x0561;
    hd_record(5)->vendor = 0x1106;
    EXPECT_NE(mapText(4).find("\"architecture\":\"unknown\", \"boot\":\"unknown\", "
                              "\"eide_special\":true, \"rev\""),
              std::string::npos);
    // No BIOS details are attached to this record, and the APM keys must still appear, as false.
    hd_t* bios = hd_new_record();
    bios->base_class = bc_internal;
    bios->sub_class = 5;
    EXPECT_NE(mapText(6).find("\"apm_supported\":false, \"apm_enabled\":false"), std::string::npos);
}

TEST_F(HwDeviceMaps, AttachedToNestsOnlyTowardsLowerIndices) {
    for (int i = 0; i < 3; ++i)
        hd_new_record()->unix_dev_name = hd_strdup(("/dev/d" + std::to_string(i + 1)).c_str());
    // Record 3 leads to 2 and 2 to 1. Following only lower numbers guarantees an end even with the
    // link from 1 back to 3.
    hd_record(2)->attached_to = 1;
    hd_record(3)->attached_to = 2;
    hd_record(1)->attached_to = 3; // a cycle back up is not followed
    std::string chain = mapText(3);
    // In the nested map "attached_to" follows "rev" directly, although record 2 has a device file
    // name: that name is left out of nested maps.
    EXPECT_NE(
        chain.find("\"attached_to\":$[\"bus\":\"None\", \"baseclass\":\"Unclassified device\", "
                   "\"subclass\":\"Unclassified device\", \"rev\":\"0\", \"attached_to\":$["),
        std::string::npos)
        << chain;
    EXPECT_EQ(mapText(1).find("attached_to"), std::string::npos);
    // A record attached to itself is the limit of the rule, since its number is not lower than its
    // own.
    hd_record(2)->attached_to = 2;
    EXPECT_EQ(mapText(2).find("attached_to"), std::string::npos);
}
} // namespace
