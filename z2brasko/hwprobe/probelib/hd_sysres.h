// The system resource tables (I/O ports, DMA channels, interrupts with
// their owners) and the collected list made from them by owner name.
#pragma once

#include <string>
#include <vector>

#include "hd.h"

struct hd_io_entry {
    uint64_t start, length;
    std::string owner;
    unsigned used;
};

struct hd_dma_entry {
    unsigned channel;
    std::string owner;
    unsigned used;
};

struct hd_irq_entry {
    unsigned number;
    uint64_t count;
    std::vector<std::string> owners;
    unsigned used;
};

struct hd_sys_tables {
    std::vector<hd_io_entry> io;
    std::vector<hd_dma_entry> dma;
    std::vector<hd_irq_entry> irq;
};

hd_sys_tables& hd_tables();
hd_res_list& hd_collected();

enum hd_collect_kind : unsigned {
    collect_all = 0,
    collect_io = 1,
    collect_dma = 2,
    collect_irq = 4
};

// Appends every table entry owned by exactly that name to the collected
// list.
void hd_collect(const char* owner, unsigned kinds);
// A new device of that class taking the collected list, when it is not
// empty.
void hd_device_from_collected(unsigned base_class, unsigned sub_class);
void hd_print_tables();
