// Floppy probe: the drives the CMOS reports through the kernel's nvram file.
#include <fcntl.h>
#include <string>

#include "Z2Descriptor.h"
#include "hd_probes.h"

// Turns each drive line of the kernel's nvram text into a floppy drive record with its size and
// capacity, and ties it to the floppy controller when exactly one is known.
void hd_probe_floppy(const hd_query*) {
    unsigned controllers = 0, controller = 0;
    for (unsigned i = 1; i <= hd_count(); ++i)
        if (hd_record(i)->base_class == bc_storage && hd_record(i)->sub_class == 2) {
            ++controllers;
            controller = i;
        }
    { Z2Descriptor nvram(open(hd_path("/dev/nvram").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); }
    // Today's kernels have the file in /proc/driver.
    FILE* f = hd_open_file("/proc/nvram");
    if (!f) f = hd_open_file("/proc/driver/nvram");
    if (!f) return;
    char line[256], inches[9], capacity[9], unit;
    unsigned number;
    while (fgets(line, sizeof line, f)) {
        // All four fields must match, so a line without a size in inches and a capacity is
        // skipped.
        if (sscanf(line, " Floppy %u type : %8[0-9.]'' %8[0-9.]%c", &number, inches, capacity,
                   &unit) != 4)
            continue;
        // With no controller on record the first drive creates one, and the count of 1 keeps later
        // drives from adding another.
        if (controllers == 0) {
            hd_t* c = hd_new_record();
            c->base_class = bc_storage;
            c->sub_class = 2;
            controllers = 1;
            controller = c->index;
        }
        hd_t* d = hd_new_record();
        d->base_class = bc_storage_device;
        d->sub_class = 3;
        d->bus = bus_floppy;
        d->slot = number;
        d->unix_dev_name = hd_strdup(("/dev/fd" + std::to_string(number)).c_str());
        hd_add_res(&d->res, res_size, static_cast<uint64_t>(hd_decimal_fraction(inches, 2)), 0,
                   size_unit_cinch);
        // An M capacity keeps three decimals, so 1.44M counts as 1440 kbyte.
        long kb = hd_decimal_fraction(capacity, unit == 'M' ? 3 : 0);
        hd_add_res(&d->res, res_size, static_cast<uint64_t>(kb), 0, size_unit_kbyte);
        // With two or more controllers nothing tells which one the drive hangs on, so the link
        // stays unset.
        if (controllers == 1) d->attached_to = controller;
    }
    fclose(f);
}
