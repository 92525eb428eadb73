// The name list: each line form, the messages on bad lines, first name
// wins, generic sub-devices, and the driver information of driver texts.
#include <gtest/gtest.h>
#include <string>

#include "TempRoot.h"
#include "hd_names.h"

namespace {
// Loads a list and returns what it wrote to stderr, so an empty result means that no line was
// complained about. Each load replaces the tables of the one before, and the tests rely on that
// when they reuse ids.
std::string load(const std::string& text) {
    testing::internal::CaptureStderr();
    hd_load_names_from(text.data(), text.size());
    return testing::internal::GetCapturedStderr();
}

// Lookups return null for an unknown id, and a std::string must not be built from null. The fixed
// text also makes a missing name readable in a failure message.
std::string str(const char* s) {
    return s ? s : "(none)";
}

// An unindented line opens a bus (B), a class (C), a generic sub-vendor (S) or a vendor, given as
// four hex digits or three letters. One tab adds an entry to it and two tabs a sub-device to the
// device above. A dot after an id starts its class, and brackets hold the driver text. The last
// line fits no form.
const char* const list = "# comment\n"
                         "; comment\n"
                         "\n"
                         "B 84 SCSI\n"
                         "C 001 Mass storage controller\n"
                         "\t05 RAID bus controller\n"
                         "C 106 Mass Storage Device\n"
                         "1002 ATI\n"
                         "\t4758 [x|MACH64|3d|1f|135] Mach64 GX\n"
                         "\t\t10021002 Mach64 rev\n"
                         "1002 Second name\n"
                         "ADP Adaptec\n"
                         "\t1505.00100\t[i|aha152x aha152x=<io0>,<irq0>] AHA-1505\n"
                         "\t2201 [M|ne io=<io1>|options ne a\\tb\\nc\\\\d\\x] NE2000\n"
                         "\t\tPNP0f0c.00902 PnP sub\n"
                         "\t\tPNP0f0d Plain sub\n"
                         "S 8086 Intel sub-vendor\n"
                         "\t1234 generic hex sub\n"
                         "S CTX Ctx sub\n"
                         "\t0a1.00300 generic eisa sub\n"
                         "ZZZZ\n";

TEST(HwNameList, EveryLineFormFillsItsTable) {
    // Comments and the empty line count too, so the number in the message is the position in the
    // file.
    EXPECT_EQ(load(list), "oops at line 21\n");
    EXPECT_EQ(str(hd_bus_name(0x84)), "SCSI");
    EXPECT_EQ(str(hd_bus_name(0x85)), "(none)");
    EXPECT_EQ(str(hd_class_name(1)), "Mass storage controller");
    EXPECT_EQ(str(hd_sub_class_name(1, 5)), "RAID bus controller");
    EXPECT_EQ(str(hd_sub_class_name(1, 6)), "Mass storage controller") << "class name for unnamed";
    EXPECT_EQ(str(hd_class_name(0x106)), "Mass Storage Device");
    EXPECT_EQ(str(hd_vendor_name(0x1002)), "ATI") << "first name wins";
    EXPECT_EQ(str(hd_device_name(0x1002, 0x4758)), "Mach64 GX");
    EXPECT_EQ(str(hd_device_driver(0x1002, 0x4758)), "x|MACH64|3d|1f|135");
    EXPECT_EQ(str(hd_sub_device_name(0x1002, 0x4758, 0x1002, 0x1002)), "Mach64 rev");
    unsigned adp = hd_eisa_id("ADP");
    EXPECT_EQ(str(hd_vendor_name(adp)), "Adaptec");
    // Devices under a three-letter vendor are stored with the marker bit 0x10000, so 1505 in the
    // list is looked up as 0x11505.
    EXPECT_EQ(str(hd_device_name(adp, 0x11505)), "AHA-1505");
    // The five digits after the dot are three of class and two of sub-class: 00100 is class 1,
    // sub-class 0, together 0x100. The PNP entry's 00902 gives 0x902 in the same way.
    EXPECT_EQ(hd_device_class(adp, 0x11505), 0x100u);
    EXPECT_EQ(str(hd_device_name(adp, 0x12201)), "NE2000");
    EXPECT_EQ(hd_device_class(adp, 0x12201), 0u);
    unsigned pnp = hd_eisa_id("PNP");
    EXPECT_EQ(str(hd_sub_device_name(adp, 0x12201, pnp, 0x10f0c)), "PnP sub");
    EXPECT_EQ(hd_sub_device_class(adp, 0x12201, pnp, 0x10f0c), 0x902u);
    EXPECT_EQ(str(hd_sub_device_name(adp, 0x12201, pnp, 0x10f0d)), "Plain sub");
    // Generic entries apply to any device with that sub-vendor and sub-device.
    EXPECT_EQ(str(hd_vendor_name(0x8086)), "Intel sub-vendor");
    // The list has no device 10de:0001. The name comes from the S entry, which needs the
    // sub-vendor and sub-device alone.
    EXPECT_EQ(str(hd_sub_device_name(0x10de, 0x1, 0x8086, 0x1234)), "generic hex sub");
    unsigned ctx = hd_eisa_id("CTX");
    EXPECT_EQ(str(hd_sub_device_name(5, 6, ctx, 0x100a1)), "generic eisa sub");
    EXPECT_EQ(hd_sub_device_class(5, 6, ctx, 0x100a1), 0x300u);
}

TEST(HwNameList, BadLinesAreReportedByNumber) {
    // The message tells the depth of the bad line: oops without a tab, oops2 with one, oops3 with
    // two. The bad sub-device id gives two messages for one line, since it is tried as a one-tab
    // line after failing as a two-tab one.
    struct Case {
        const char* text;
        const char* messages;
    } cases[] = {
        {"B 00 None\n\t1234 device in state B\n", "oops2 at line 2\n"},
        {"C 002 Net\n\t\t12345678 two tabs under a class\n", "oops3 at line 2\n"},
        {"1002 ATI\n\t4758 card\n\t\txyz\n", "oops3 at line 3\noops2 at line 3\n"},
        {"\t1234 before any vendor\n", "oops2 at line 1\n"},
        {"-- no form\nB 01 ISA\n", "oops at line 1\n"},
        {"1002 ATI\n\tzz not hex\n", "oops2 at line 2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.text), c.messages) << c.text;
    // Two tabs in state V read four hex digits of sub-device, then sub-vendor.
    load("10de NV\n\t0020 TNT\n\t\t10431234 board\n");
    EXPECT_EQ(str(hd_sub_device_name(0x10de, 0x20, 0x1234, 0x1043)), "board");
}

TEST(HwNameList, LongLinesAreReadInPiecesOf255) {
    std::string name(300, 'n');
    EXPECT_EQ(load("1002 " + name + "\n"), "oops at line 2\n");
    EXPECT_EQ(str(hd_vendor_name(0x1002)), name.substr(0, 200));
}

TEST(HwNameList, FileBelowTheRootElseBuiltIn) {
    {
        // The inner block ends this root before the next one is made, so the two do not overlap.
        TempRoot root;
        root.write("/lib/Zarn2/id_list", "B 04 Our PCI\n");
        hd_load_names();
        EXPECT_EQ(str(hd_bus_name(4)), "Our PCI");
        // A list that is found replaces the built-in one completely: IDE, which the built-in list
        // names, is unknown here.
        EXPECT_EQ(str(hd_bus_name(0x85)), "(none)");
    }
    TempRoot empty;
    // A list in the working directory is never read.
    char* here = get_current_dir_name();
    // get_current_dir_name returns null if the directory cannot be determined, and the root
    // directory then serves as the place to return to.
    std::string cwd = here ? here : "/";
    free(here);
    empty.write("/cwd/id_list", "B 04 From the working directory\n");
    ASSERT_EQ(chdir((empty.dir() + "/cwd").c_str()), 0);
    hd_load_names();
    // The working directory belongs to the whole process, so it is put back before any lookup can
    // fail and end the test.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_EQ(str(hd_bus_name(4)), "PCI");
    const std::pair<unsigned, const char*> buses[] = {
        {0, "None"},      {1, "ISA"},         {2, "EISA"},      {3, "MC"},      {4, "PCI"},
        {5, "PCMCIA"},    {6, "NuBUS"},       {7, "CardBus"},   {8, "Unknown"}, {0x80, "PS/2"},
        {0x81, "Serial"}, {0x82, "Parallel"}, {0x83, "Floppy"}, {0x84, "SCSI"}, {0x85, "IDE"}};
    for (const auto& [code, name] : buses)
        EXPECT_EQ(str(hd_bus_name(code)), name);
    EXPECT_EQ(str(hd_class_name(0x107)), "Network Interface");
    EXPECT_EQ(str(hd_class_name(0x11)), "Signal processing controller");
    EXPECT_EQ(str(hd_sub_class_name(0x106, 2)), "Mass Storage Device") << "no sub-class lines";
    EXPECT_EQ(str(hd_device_driver(hd_eisa_id("PNP"), 0x10f0e)), "p|ps/2|ps2");
}

// Makes a bare device: no resources, and sub ids of 0.
hd_t device(unsigned vendor, unsigned dev) {
    hd_t d{};
    d.vendor = vendor;
    d.device = dev;
    return d;
}

TEST(HwDriverInfo, ModulesWithPlaceholdersConfigurationAndLimits) {
    TempRoot root;
    root.write("/proc/modules", "aha152x 1234 0 - Live 0x0\nne2 1 0\n");
    load(list);
    hd_t aha = device(hd_eisa_id("ADP"), 0x11505);
    // This range comes first in the list, so a lookup that ignored the kind would put 0x99 into
    // the command.
    hd_add_res(&aha.res, res_io_undecoded, 0x99, 0, 0);
    hd_add_res(&aha.res, res_io, 0x140, 8, 0);
    hd_add_res(&aha.res, res_irq, 11, 0, 0);
    auto di = hd_driver_info_of(&aha);
    ASSERT_TRUE(di);
    EXPECT_EQ(di->kind, di_module);
    EXPECT_EQ(di->name, "aha152x");
    EXPECT_EQ(di->flags, unsigned(di_module_loaded));
    EXPECT_TRUE(di->has_cmd);
    // The letter i gives insmod and M gives modprobe. <io0> and <irq0> stand for the first range
    // and the first interrupt, and the module's name is the first word of the text.
    EXPECT_EQ(di->cmd, "insmod aha152x aha152x=0x140,11") << "only decoded ranges count";
    EXPECT_FALSE(di->has_conf);
    // An inactive Plug-and-Play card gets no command.
    aha.bus = bus_isa;
    // The pnp flag without the active flag marks a card that is not set up yet. Setting the second
    // flag below brings the command back, with nothing else changed.
    aha.flags = pnp_flag_pnp;
    EXPECT_FALSE(hd_driver_info_of(&aha)->has_cmd);
    aha.flags |= pnp_flag_active;
    EXPECT_TRUE(hd_driver_info_of(&aha)->has_cmd);
    hd_clear_res(&aha.res);

    hd_t ne = device(hd_eisa_id("ADP"), 0x12201);
    hd_add_res(&ne.res, res_io, 0x300, 0, 0);
    di = hd_driver_info_of(&ne);
    ASSERT_TRUE(di);
    EXPECT_EQ(di->flags, unsigned(di_module_required)) << "ne is not ne2";
    // <io1> asks for the second I/O range. A placeholder without a value drops the whole command
    // instead of leaving a gap in it.
    EXPECT_FALSE(di->has_cmd) << "no second I/O range";
    // The list spells these escapes with backslashes. \t, \n and a double backslash are
    // translated, and the unknown \x stays as written.
    EXPECT_EQ(di->conf, "options ne a\tb\nc\\d\\x");
    hd_add_res(&ne.res, res_io, 0x310, 0, 0);
    EXPECT_EQ(hd_driver_info_of(&ne)->cmd, "modprobe ne io=0x310");
    hd_clear_res(&ne.res);

    // Replaced text of 236 characters is the limit; placeholders make it
    // longer than any name-list line can be.
    for (size_t n : {236u, 237u}) {
        // Each of the 29 placeholders grows from 5 to 8 characters, "0x123456", which makes 232.
        // The letters in front fill up to n, so 4 of them reach the limit and 5 exceed it.
        std::string module(n - 232, 'm');
        for (int i = 0; i < 29; ++i)
            module += "<io0>";
        load("1002 A\n\t0001 [i|" + module + "] x\n");
        hd_t d = device(0x1002, 1);
        hd_add_res(&d.res, res_io, 0x123456, 0, 0);
        di = hd_driver_info_of(&d);
        ASSERT_TRUE(di);
        EXPECT_EQ(di->has_cmd, n == 236) << n;
        if (di->has_cmd) {
            // The 7 characters in front are "insmod " with its blank. They do not count towards
            // the limit, so the longest command here has 243.
            EXPECT_EQ(di->cmd.size(), 7 + n);
        }
        hd_clear_res(&d.res);
    }
}

TEST(HwDriverInfo, MouseXServerDisplayAndUnknownKinds) {
    load("1002 A\n\t0001 [p|microsoft|ms] m\n\t0002 [x|MACH64||1f|135] x\n"
         "\t0003 [d|1280x1024|30-64|50-100|85] d\n\t0004 [q|what] q\n\t0005 [x] no bar\n"
         "\t0006 plain\n\t0007 [d|640x480|junk] d2\n"
         "\t0008 [p|ps/2] p\n\t\t00091002 [p|sub|sub] s\n");
    hd_t d = device(0x1002, 1);
    auto di = hd_driver_info_of(&d);
    ASSERT_TRUE(di);
    EXPECT_EQ(di->kind, di_mouse);
    EXPECT_EQ(di->xf86 + "/" + di->gpm, "microsoft/ms");
    d.device = 2;
    di = hd_driver_info_of(&d);
    EXPECT_EQ(di->kind, di_x11);
    EXPECT_EQ(di->server, "MACH64");
    EXPECT_FALSE(di->has_x3d) << "an empty field ends the split";
    // The values 1f and 135 stand behind the empty field, so they are lost and depths stays 0.
    EXPECT_EQ(di->depths, 0u);
    d.device = 3;
    di = hd_driver_info_of(&d);
    EXPECT_EQ(di->kind, di_display);
    EXPECT_EQ(std::to_string(di->width) + " " + std::to_string(di->height) + " " +
                  std::to_string(di->min_vsync) + "-" + std::to_string(di->max_vsync) + " " +
                  std::to_string(di->min_hsync) + "-" + std::to_string(di->max_hsync) + " " +
                  std::to_string(di->bandwidth),
              "1280 1024 30-64 50-100 85");
    // No information comes back for an unknown kind letter, for a text without a bar or for a
    // device with no driver text at all.
    for (unsigned n : {4u, 5u, 6u}) {
        d.device = n;
        EXPECT_FALSE(hd_driver_info_of(&d)) << n;
    }
    d.device = 7;
    di = hd_driver_info_of(&d);
    EXPECT_EQ(di->width, 640u);
    EXPECT_EQ(di->min_vsync, 0u) << "a field that does not read stays 0";
    // The sub-device entry's text wins when the device has sub ids.
    d.device = 8;
    d.sub_vendor = 0x1002;
    d.sub_device = 0x0009;
    // The entry 00091002 holds the sub-device first and the sub-vendor second, which matches the
    // ids set above.
    EXPECT_EQ(hd_driver_info_of(&d)->xf86, "sub");
    d.sub_device = 0x000a;
    // With a sub-device the list does not have, the text of the device itself is used.
    EXPECT_EQ(hd_driver_info_of(&d)->xf86, "ps/2");
}
} // namespace
