// The probing library: device and resource records, the query that
// restricts a probe run, the process-wide device list and the operations
// every probe shares.  Plain functions over process-wide state, one run at a
// time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum hd_bus : unsigned {
    bus_none = 0,
    bus_isa = 1,
    bus_eisa = 2,
    bus_mc = 3,
    bus_pci = 4,
    bus_pcmcia = 5,
    bus_nubus = 6,
    bus_cardbus = 7,
    bus_other = 8,
    bus_ps2 = 128,
    bus_serial = 129,
    bus_parallel = 130,
    bus_floppy = 131,
    bus_scsi = 132,
    bus_ide = 133
};

enum hd_class : unsigned {
    bc_none = 0,
    bc_storage = 1,
    bc_network = 2,
    bc_display = 3,
    bc_multimedia = 4,
    bc_memory = 5,
    bc_bridge = 6,
    bc_comm = 7,
    bc_system = 8,
    bc_input = 9,
    bc_docking = 10,
    bc_processor = 11,
    bc_serial = 12,
    bc_other = 255,
    bc_monitor = 256,
    bc_internal = 257,
    bc_modem = 258,
    bc_isdn = 259,
    bc_ps2 = 260,
    bc_mouse = 261,
    bc_storage_device = 262,
    bc_network_interface = 263
};

enum hd_res_kind : unsigned {
    res_any = 0,
    res_mem = 1,
    res_phys_mem = 2,
    res_io = 3,
    res_irq = 4,
    res_dma = 5,
    res_monitor = 6,
    res_io_undecoded = 7,
    res_mem_undecoded = 8,
    res_size = 9,
    res_disk_log_geo = 10,
    res_disk_phys_geo = 11,
    res_cache = 12,
    res_clock = 13,
    res_baud = 14
};

enum hd_size_unit : unsigned {
    size_unit_cm = 0,
    size_unit_cinch = 1,
    size_unit_byte = 2,
    size_unit_sectors = 3,
    size_unit_kbyte = 4,
    size_unit_mbyte = 5,
    size_unit_gbyte = 6
};

// Values are 64-bit: today's memory ranges and disk sizes exceed 32 bits.
struct hd_res {
    unsigned kind;
    uint64_t a, b, c;
};

struct hd_res_list {
    unsigned count;
    hd_res* items;
};

enum hd_ext_kind : unsigned { ext_none = 0, ext_pci, ext_cdrom, ext_cpu, ext_bios, ext_isapnp };

// The raw data of one PCI function, as the probe reads it.
struct hd_pci_raw {
    unsigned flags, command, hdr_type, bus, slot, func;
    unsigned base_class, sub_class, prog_if;
    unsigned device, vendor, sub_device, sub_vendor, rev, irq;
    uint64_t base_addr[6], base_len[6], rom_base_addr;
    bool skip;
};

struct hd_cdrom_info {
    char *volume, *publisher, *preparer, *application, *creation_date;
};

enum hd_cpu_arch : unsigned {
    arch_unknown = 0,
    arch_intel = 1,
    arch_alpha = 2,
    arch_sparc = 3,
    arch_sparc64 = 4,
    arch_ppc = 5,
    arch_m68k = 6
};
enum hd_boot_arch : unsigned {
    boot_unknown = 0,
    boot_lilo = 1,
    boot_milo = 2,
    boot_aboot = 3,
    boot_silo = 4
};

struct hd_cpu_info {
    unsigned architecture, family, model, boot;
    unsigned stepping, cache, clock;
    char *vend_name, *model_name;
};

struct hd_bios_info {
    bool apm_supported, apm_enabled;
    unsigned apm_major, apm_minor, apm_flags, vbe_version;
    uint64_t vbe_memory;
    unsigned ser_port[4], par_port[3];
    bool pnp_present;
    unsigned pnp_id;
};

// The ISA Plug-and-Play cards found, the extra data of the interface
// device.  A small resource item's type is its name, a large one's 0x80 +
// its name.
struct hd_isapnp_item {
    unsigned type;
    std::vector<unsigned char> data;
};
struct hd_isapnp_card {
    unsigned csn, log_devs;
    unsigned char serial[8];
    unsigned char card_regs[0x30];
    std::vector<std::vector<unsigned char>> ldev_regs; // registers 0x30 to 0xff
    std::vector<hd_isapnp_item> items;
};
struct hd_isapnp_list {
    unsigned read_port;
    std::vector<hd_isapnp_card> cards;
};

enum hd_flag : unsigned {
    pnp_flag_pnp = 1,
    pnp_flag_active = 2,
    pci_flag_ok = 1,
    pci_flag_pm = 2,
    pci_flag_agp = 4,
    cdrom_flag_volume = 1,
    storage_flag_removable = 2
};

// One device.  Texts are owned (null for none); a name here wins over the
// name list.  ids with bit 16 set are EISA-style (three letters or a 16-bit
// product number).
struct hd_t {
    unsigned index, bus, slot, func, base_class, sub_class, prog_if;
    unsigned device, vendor, sub_device, sub_vendor, rev, compat_device, compat_vendor;
    char *dev_name, *vend_name, *sub_dev_name, *sub_vend_name, *rev_name, *serial;
    unsigned err;
    char *err_text1, *err_text2;
    unsigned attached_to;
    char* unix_dev_name;
    hd_res_list res;
    unsigned flags;
    hd_ext_kind ext_kind;
    void* ext;
};

enum hd_option : unsigned {
    opt_keep = 0x1,
    opt_bus = 0x2,
    opt_slot = 0x4,
    opt_func = 0x8,
    opt_class = 0x10,
    opt_sub_class = 0x20,
    opt_prog_if = 0x40,
    opt_pci_size = 0x80,
    opt_serial_open = 0x100,
    opt_lp0 = 0x200,
    opt_floppy_read = 0x400,
    opt_cdrom_volume = 0x800,
    opt_debug = 0x7000
};

struct hd_query {
    unsigned options, bus, slot, func, base_class, sub_class, prog_if;
};

inline unsigned hd_debug_level(const hd_query* q) {
    return q ? (q->options >> 12) & 7 : 0;
}

// ---- list and records

// Runs the probes the query allows; answers the list (null when empty) and
// writes its length to count when given.
hd_t* hd_run_probes(unsigned* count, const hd_query* query);
void hd_release();
hd_t* hd_list();
unsigned hd_count();
// Appends a zeroed record; its index is the new count.  Pointers to
// earlier records may move.
hd_t* hd_new_record();
hd_t* hd_record(unsigned index); // by 1-based index, null when none
void hd_free_extra(hd_t* record);

void hd_add_res(hd_res_list* list, unsigned kind, uint64_t a, uint64_t b, uint64_t c);
void hd_clear_res(hd_res_list* list);
uint64_t hd_res_value(const hd_t* record, unsigned kind, unsigned n);
void hd_merge_io(hd_res_list* device, const hd_res_list* collected);
void hd_merge_irq(hd_res_list* device, const hd_res_list* collected);
void hd_merge_dma(hd_res_list* device, const hd_res_list* collected);

// A probe skips itself when its own value for a field cannot match the
// restriction; -1 stands for a value that the probe decides per device.
bool hd_query_excludes(const hd_query* q, long bus, long slot, long func, long base_class,
                       long sub_class, long prog_if);

// ---- memory: exhaustion writes "memory oops N" to standard error and
// throws std::bad_alloc; whoever runs the probes releases what they made
void* hd_alloc(size_t count, size_t size);
void* hd_grow(void* array, size_t n, size_t size);
char* hd_strdup(const char* text);
void* hd_free(void* p);

// ---- texts
char* hd_trimmed(const char* text, size_t length); // null when nothing is left
long hd_hex(const char* text, int n);
long hd_decimal_fraction(const char* text, int n);
unsigned hd_eisa_id(const char* letters);
std::string hd_eisa_letters(unsigned id);

// ---- files below the hardware root
FILE* hd_open_file(const char* path); // read-only stream of ROOT + path
std::string hd_path(const char* path);
