// Legacy probe: controllers the kernel reports only by owner name (IDE,
// VGA, serial), merged into the devices the bus probes made, and the
// interrupt counts of every device.
#include <vector>

#include "hd_probes.h"
#include "hd_sysres.h"

namespace {
// Adds what the kernel's resource tables list under legacy owner names to the device records. Each
// step collects the entries of its owners into one shared list, looks for records of the matching
// class, and either merges the entries or creates a new device. The list has to be used up or
// cleared before the next step collects. Interrupt counts come last, so that they also reach
// interrupts added by the earlier steps.
std::vector<hd_t*> devicesOf(unsigned base_class, unsigned sub_class) {
    std::vector<hd_t*> found;
    for (unsigned i = 1; i <= hd_count(); ++i)
        if (hd_record(i)->base_class == base_class && hd_record(i)->sub_class == sub_class)
            found.push_back(hd_record(i));
    return found;
}

bool hasRange(const hd_t* d) {
    for (unsigned i = 0; i < d->res.count; ++i)
        if (d->res.items[i].kind == res_mem || d->res.items[i].kind == res_io) return true;
    return false;
}

// Takes over ports, interrupts and DMA channels; memory ranges are not merged.
void mergeInto(hd_t* d, const hd_res_list* list) {
    hd_merge_io(&d->res, list);
    hd_merge_irq(&d->res, list);
    hd_merge_dma(&d->res, list);
}

void ideControllers() {
    hd_collect("ide0", collect_all);
    hd_collect("ide1", collect_all);
    hd_res_list& collected = hd_collected();
    if (!collected.count) return;
    std::vector<hd_t*> found = devicesOf(bc_storage, 1);
    if (found.empty())
        hd_device_from_collected(bc_storage, 1);
    else if (found.size() == 1)
        mergeInto(found[0], &collected);
    hd_clear_res(&collected);
}

void vgaController() {
    hd_collect("vga+", collect_all);
    hd_res_list& collected = hd_collected();
    if (!collected.count) return;
    std::vector<hd_t*> found = devicesOf(bc_display, 0);
    if (found.empty()) {
        hd_device_from_collected(bc_display, 0);
    } else if (found.size() == 1) {
        mergeInto(found[0], &collected);
    } else {
        hd_t* only = nullptr;
        unsigned qualifying = 0;
        for (hd_t* d : found)
            if (d->bus != bus_pci || hasRange(d)) {
                only = d;
                ++qualifying;
            }
        if (qualifying == 1) mergeInto(only, &collected);
    }
    hd_clear_res(&collected);
}

void serialLines() {
    for (const char* owner : {"serial(auto)", "serial(set)", "serial"})
        hd_collect(owner, collect_all);
    hd_res_list& collected = hd_collected();
    for (hd_t* d : devicesOf(bc_comm, 0)) {
        for (unsigned i = 0; i < d->res.count; ++i) {
            hd_res& own = d->res.items[i];
            if (own.kind != res_io && own.kind != res_irq) continue;
            // Closes the gaps in place: kept never runs ahead of j, so no unread entry is
            // overwritten. If a device owns port 0x3f8, that entry goes and 0x2f8 stays.
            unsigned kept = 0;
            for (unsigned j = 0; j < collected.count; ++j) {
                const hd_res& c = collected.items[j];
                if (c.kind == own.kind && c.a == own.a) {
                    // The start decides the match, and the length is then taken from the kernel's
                    // entry.
                    if (own.kind == res_io) own.b = c.b;
                    continue;
                }
                collected.items[kept++] = c;
            }
            collected.count = kept;
        }
    }
    // Whatever no known device claimed becomes one new serial device.
    if (collected.count)
        hd_device_from_collected(bc_comm, 0);
    else
        hd_clear_res(&collected);
}

void interruptCounts() {
    const hd_sys_tables& tables = hd_tables();
    for (unsigned i = 1; i <= hd_count(); ++i) {
        hd_res_list& res = hd_record(i)->res;
        for (unsigned j = 0; j < res.count; ++j) {
            if (res.items[j].kind != res_irq) continue;
            for (const hd_irq_entry& e : tables.irq)
                if (e.number == res.items[j].a) {
                    // For an interrupt, b holds the count; a number missing from the table keeps
                    // its old value.
                    res.items[j].b = e.count;
                    break;
                }
        }
    }
}
} // namespace

void hd_probe_legacy(const hd_query* q) {
    ideControllers();
    vgaController();
    serialLines();
    interruptCounts();
    if (hd_debug_level(q) > 2) hd_print_tables();
}
