// The ISA Plug-and-Play probe against the hardware root's port simulator:
// cards with one and two logical devices, descriptor lengths, names the
// cards report, the read-port choice and a bus without cards.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "TempRoot.h"
#include "hd_names.h"
#include "hd_probes.h"

namespace {
// Runs the ISA Plug-and-Play probe on simulated cards, described by text files below a temporary
// root, and checks the records it makes. A card file holds the serial identifier, the resource
// data and the register values of each logical device, and the probe has to combine all three.
// With cards present and no restriction, the interface record comes first and one record for each
// logical device follows. Probes add to the existing list, so tests call hd_release where they
// want counts and record numbers to start again.
std::string resources(const hd_t* d) {
    std::string s;
    for (unsigned i = 0; i < d->res.count; ++i) {
        const hd_res& r = d->res.items[i];
        char buf[64];
        // The kind is printed as a number, the first value in hexadecimal and the other two in
        // decimal. In the expected texts 3 is an I/O range, 4 an interrupt and 5 a DMA channel.
        snprintf(buf, sizeof buf, "%u:%lx,%lu,%lu ", r.kind, static_cast<unsigned long>(r.a),
                 static_cast<unsigned long>(r.b), static_cast<unsigned long>(r.c));
        s += buf;
    }
    return s;
}

// Missing names get a visible text, so a null pointer can be compared like any other result.
std::string str(const char* s) {
    return s ? s : "(none)";
}

// CTL0024: one logical device whose id is the card's, an ANSI name, a
// compatible PNPb020, an I/O range descriptor, DMA 4 in one register.
const char* const soundCard =
    "serial 0e 8c 00 24 78 56 34 12\n"
    "resource 0a 10 00 82 0e 00 20 20 53 6f 75 6e 64 20 43 61 72 64 20 20\n"
    "resource 15 0e 8c 00 24 00 1c 41 d0 b0 20\n"
    "resource 47 01 20 02 80 02 20 10 22 20 00 2a 02 00 79 00\n"
    "card 20=ab 06=77\n"
    "ldev 0 30=01 60=02 61=40 70=05 74=04 75=01\n";

// XYZ1000: two logical devices; the first names itself and is a PNPc001
// modem on a fixed range, the second's base is named 16 and 8 long.
const char* const multiCard = "serial 63 3a 10 00 01 00 00 00\n"
                              "resource 15 63 3a 00 01 00 82 0a 00 4d 6f 64 65 6d 20 70 61 72 74\n"
                              "resource 1c 41 d0 c0 01 4b e8 02 08\n"
                              "resource 15 63 3a 00 02 00 1c 41 d0 b0 06\n"
                              "resource 47 01 30 03 30 03 01 10 4b 30 03 08 79 00\n"
                              "ldev 0 60=02 61=e8 70=03 74=04 75=04\n"
                              "ldev 1 30=01 60=03 61=30 70=09 72=0a 74=07 75=04\n";

TEST(HwIsaPnp, CardsWithOneAndTwoLogicalDevices) {
    TempRoot root;
    const char* names = "PNP PnP\n\tb006.00401 Audio\n";
    hd_load_names_from(names, strlen(names));
    root.write("/sim/isapnp/card1", soundCard);
    root.write("/sim/isapnp/card2", multiCard);
    hd_release();
    hd_probe_isapnp(nullptr);
    // One interface, one device on the first card and two on the second.
    ASSERT_EQ(hd_count(), 4u);

    const hd_t* iface = hd_record(1);
    EXPECT_EQ(iface->bus, unsigned(bus_isa));
    EXPECT_EQ(iface->base_class, unsigned(bc_internal));
    EXPECT_EQ(iface->sub_class, 1u);
    // The third value is the access mode: the address port 0x279 and the data port 0xa79 are
    // written, and the chosen read port is read.
    EXPECT_EQ(resources(iface), "3:279,1,2 3:a79,1,2 3:203,1,1 ");
    ASSERT_EQ(iface->ext_kind, ext_isapnp);
    const auto* list = static_cast<const hd_isapnp_list*>(iface->ext);
    ASSERT_EQ(list->cards.size(), 2u);
    EXPECT_EQ(list->read_port, 0x203u);
    EXPECT_EQ(list->cards[0].card_regs[0x20], 0xab);
    // The card file puts 77 in this register, but the probe gives the card a select number, and
    // that must be what is read back.
    EXPECT_EQ(list->cards[0].card_regs[0x06], 1) << "the live card select number";
    // The eight items are version, name, logical device, compatible id, I/O range, interrupt, DMA
    // and end tag.
    EXPECT_EQ(list->cards[0].items.size(), 8u);
    EXPECT_EQ(list->cards[0].items[1].type, 0x82u);
    EXPECT_EQ(list->cards[1].log_devs, 2u);

    const hd_t* sound = hd_record(2);
    EXPECT_EQ(sound->slot, 1u);
    EXPECT_EQ(sound->func, 0u);
    EXPECT_EQ(sound->flags, unsigned(pnp_flag_pnp | pnp_flag_active));
    EXPECT_EQ(sound->vendor, hd_eisa_id("CTL"));
    EXPECT_EQ(sound->device, 0x10024u);
    // The serial bytes 78 56 34 12 are little-endian: 0x12345678 is 305419896.
    EXPECT_STREQ(sound->serial, "305419896");
    EXPECT_EQ(sound->sub_vendor, 0u) << "one logical device with the card's id";
    EXPECT_EQ(sound->sub_device, 0u);
    EXPECT_EQ(sound->compat_vendor, hd_eisa_id("PNP"));
    EXPECT_EQ(sound->compat_device, 0x1b020u);
    EXPECT_EQ(sound->base_class, unsigned(bc_multimedia)) << "PNPb... without a class code";
    EXPECT_EQ(sound->sub_class, 128u);
    // The base 0x240 comes from registers 60 and 61, but its length of 16 comes from the range
    // descriptor covering 0x220 to 0x280.
    EXPECT_EQ(resources(sound), "3:240,16,0 4:5,0,0 5:1,0,0 ") << "DMA 4 gives nothing";
    EXPECT_EQ(str(hd_device_name(sound->vendor, sound->device)), "Sound Card");

    const hd_t* modem = hd_record(3);
    EXPECT_EQ(modem->slot, 2u);
    EXPECT_EQ(modem->func, 0u);
    // The modem's registers do not set 30, so it is reported as Plug-and-Play but not active.
    EXPECT_EQ(modem->flags, unsigned(pnp_flag_pnp));
    EXPECT_EQ(modem->sub_vendor, hd_eisa_id("XYZ"));
    EXPECT_EQ(modem->sub_device, 0x10001u);
    EXPECT_EQ(modem->base_class, unsigned(bc_modem));
    EXPECT_EQ(resources(modem), "3:2e8,8,0 4:3,0,0 ") << "fixed range; channel 0 from 0x75";
    EXPECT_EQ(str(hd_device_name(modem->vendor, modem->device)), "(none)");
    // On a card with several logical devices the reported name belongs to the sub-device. The
    // sound card, whose only device has the card's own id, gets it as the device name.
    EXPECT_EQ(
        str(hd_sub_device_name(modem->vendor, modem->device, modem->sub_vendor, modem->sub_device)),
        "Modem part");

    const hd_t* audio = hd_record(4);
    EXPECT_EQ(audio->func, 1u);
    EXPECT_EQ(audio->sub_device, 0x10002u);
    EXPECT_EQ(audio->base_class, 4u) << "the compatible id's class code";
    EXPECT_EQ(audio->sub_class, 1u);
    // Two descriptors fit base 0x330, one with 16 ports and one with 8, so the length stays 0.
    EXPECT_EQ(resources(audio), "3:330,0,0 4:9,0,0 4:a,0,0 5:7,0,0 ") << "16 and 8 named";
    hd_release();
}

// The read port in use: the interface device's third range.
unsigned readPortUsed() {
    // The result is 0 when there is no interface record, which none of the expected ports equals.
    for (unsigned i = 1; i <= hd_count(); ++i)
        if (hd_record(i)->base_class == bc_internal && hd_record(i)->sub_class == 1)
            return static_cast<unsigned>(hd_record(i)->res.items[2].a);
    return 0;
}

TEST(HwIsaPnp, ReadPortFromTheConfigurationAndTheConflictLists) {
    struct Case {
        const char* name;
        const char* conf;
        const char* gone;
        const char* ioports;
        const char* pci;
        unsigned port;
    } cases[] = {
        {"default", nullptr, nullptr, nullptr, nullptr, 0x203},
        {"configured", "# ports\n(READPORT 0x20b)\n(READPORT 0x213)\n", nullptr, nullptr, nullptr,
         0x20b},
        {"low bits set", " ( READPORT 0x200 )\n", nullptr, nullptr, nullptr, 0x203},
        {"out of range", "(READPORT 0x400)\n", nullptr, nullptr, nullptr, 0x203},
        {"gone, eight ports", nullptr, "# old card\n\n  IO 0x203\n", nullptr, nullptr, 0x20b},
        {"gone, length and octal", nullptr, "io 01003,16\nirq 5\nmem 0xd0000,0x1000\n", nullptr,
         nullptr, 0x213},
        {"gone, length 0", nullptr, "io 0x203,0\niox 0x20b\n", nullptr, nullptr, 0x203},
        {"kernel ports", nullptr, nullptr, "0200-0207 : gameport\n  0208-020f : x\n", nullptr,
         0x213},
        // A PCI base reserves its one port with the low two bits cleared.
        {"pci base", "(READPORT 0x20b)\n", nullptr, nullptr,
         "0010\t10222000\t5\t0\t20b\t0\t0\t0\t0\t0\n", 0x20b},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps the files of one case from reaching the next.
        TempRoot root;
        root.write("/sim/isapnp/card1", soundCard);
        if (c.conf) root.write("/etc/isapnp.conf", c.conf);
        if (c.gone) root.write("/etc/isapnp.gone", c.gone);
        if (c.ioports) root.write("/proc/ioports", c.ioports);
        if (c.pci) root.write("/proc/bus/pci/devices", c.pci);
        hd_release();
        hd_probe_isapnp(nullptr);
        EXPECT_EQ(readPortUsed(), c.port) << c.name;
        EXPECT_EQ(hd_count(), 2u) << c.name;
    }
    hd_release();
}

TEST(HwIsaPnp, NoCardsNoFreePortOrAnotherBus) {
    TempRoot root;
    hd_release();
    hd_probe_isapnp(nullptr);
    EXPECT_EQ(hd_count(), 0u) << "no ISA bus below the root";
    // With the directory there but no card file, the bus exists and is empty, which is a different
    // case from no bus at all.
    mkdir((root.dir() + "/sim").c_str(), 0755);
    mkdir((root.dir() + "/sim/isapnp").c_str(), 0755);
    hd_probe_isapnp(nullptr);
    EXPECT_EQ(hd_count(), 0u) << "every read gives 0xff";
    root.write("/sim/isapnp/card1", soundCard);
    root.write("/proc/ioports", "0200-03ff : everything\n");
    hd_probe_isapnp(nullptr);
    EXPECT_EQ(hd_count(), 0u) << "no free read port";
    // Clearing the port list makes a read port available again, so from here on only the query can
    // hold records back.
    root.write("/proc/ioports", "");
    hd_query q{opt_bus, bus_pci, 0, 0, 0, 0, 0};
    hd_probe_isapnp(&q);
    EXPECT_EQ(hd_count(), 0u);
    q = {opt_prog_if, 0, 0, 0, 0, 0, 1};
    hd_probe_isapnp(&q);
    EXPECT_EQ(hd_count(), 0u);
    // Slot 1 matches the card's select number and the class matches the sound device, so exactly
    // one record passes.
    q = {opt_slot | opt_class, 0, 1, 0, bc_multimedia, 0, 0};
    hd_probe_isapnp(&q);
    ASSERT_EQ(hd_count(), 1u) << "the class restriction leaves out the interface";
    EXPECT_EQ(hd_record(1)->base_class, unsigned(bc_multimedia));
    q = {opt_slot, 0, 2, 0, 0, 0, 0};
    hd_release();
    hd_probe_isapnp(&q);
    EXPECT_EQ(hd_count(), 0u) << "another card select number, and slot 0 excluded";
    hd_release();
}

TEST(HwIsaPnp, ResourceDataThatStopsKeepsWhatWasRead) {
    TempRoot root;
    // Identifier bytes absent; the logical device id is cut short.
    root.write("/sim/isapnp/card1", "serial 0e 8c 00 24 00 00 00 00\n"
                                    "ldev 0 30=01 60=02 61=20\n");
    std::string path = root.dir() + "/sim/isapnp/card1";
    hd_release();
    hd_probe_isapnp(nullptr);
    ASSERT_EQ(hd_count(), 1u) << "the interface only: no logical device";
    const auto* list = static_cast<const hd_isapnp_list*>(hd_record(1)->ext);
    EXPECT_TRUE(list->cards[0].items.empty());
    root.write("/sim/isapnp/card1", "serial 0e 8c 00 24 00 00 00 00\n"
                                    "resource 47 01 20 02 20 02 00 08 15 0e 8c\n"
                                    "ldev 0 30=01 60=02 61=20\n");
    hd_probe_isapnp(nullptr);
    // The first interface record is still in the list, so the second run adds records 2 and 3.
    ASSERT_EQ(hd_count(), 3u);
    list = static_cast<const hd_isapnp_list*>(hd_record(2)->ext);
    ASSERT_EQ(list->cards[0].items.size(), 2u);
    // Tag 15 promises five bytes and the data ends after two. The short item is kept and still
    // counts as a logical device.
    EXPECT_EQ(list->cards[0].items[1].data.size(), 2u);
    EXPECT_EQ(list->cards[0].log_devs, 1u);
    // The register line leaves out the two DMA registers, which read as 0 and so give channel 0
    // twice. The interrupt registers read as 0 too, but that adds no interrupt.
    EXPECT_EQ(resources(hd_record(3)), "3:220,8,0 5:0,0,0 5:0,0,0 ");
    EXPECT_EQ(hd_record(3)->sub_vendor, 0u) << "an id too short names nothing";
    hd_release();
}

TEST(HwIsaPnp, DebugLevelTwoPrintsTheRawData) {
    TempRoot root;
    root.write("/sim/isapnp/card1", soundCard);
    hd_release();
    // The debug level travels in the options word, shifted left by 12 bits.
    hd_query q{2 << 12, 0, 0, 0, 0, 0, 0};
    testing::internal::CaptureStdout();
    hd_probe_isapnp(&q);
    std::string out = testing::internal::GetCapturedStdout();
    // Three pieces are searched for, so most of the long register dump need not be spelled out. A
    // short tag splits into type and length: 0a is type 1 with 2 bytes, and 79 is type 0x0f with
    // 1. Masks print as bit numbers, so 20 00 appears as irq 5 and 02 as dma 1.
    for (const char* line :
         {"----------  ISA PnP raw data ----------\nisapnp read port: 0x203\n"
          "card 0 (csn 1, 1 logical devices)\n  serial: 0e 8c 00 24 78 56 34 12\n"
          "  card_regs: 00: 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00\n"
          "             10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
          "             20: ab 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
          "  log dev 0: 30: 01 00",
          "\n             f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
          "  type 0x01, len  2: 10 00\n",
          "  type 0x0f, len  1: 00\n  ----\n  pnp ver 1.0, 0\n  name \"  Sound Card  \"\n"
          "  id CTL0024\n  compat id PNPB020\n"
          "  i/o ports 0x220-0x280(0x10), step 0x20\n  irq mask 5\n  dma mask 1\n  end\n"
          "----------  ISA PnP raw data end ----------\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
    hd_release();
}
} // namespace
