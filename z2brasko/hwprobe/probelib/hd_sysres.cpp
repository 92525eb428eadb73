// System-resource probe: the kernel's tables of I/O ports, DMA channels and
// interrupts, and the system devices made from their owners.
#include "hd_sysres.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "Z2Descriptor.h"
#include "hd_probes.h"

namespace {
// Reads the kernel's port, DMA and interrupt tables into one shared set, then picks entries out by
// owner name and turns them into device records. The second shared variable is a staging list:
// hd_collect appends to it, and the code that makes a record takes the contents and leaves it
// empty. The tables must therefore be read before anything is collected, and a group of names has
// to be handed over before the next group starts. hd_probe_sys_resources runs that sequence and
// clears both variables first.
hd_sys_tables tables;
hd_res_list collected{};

// getline into a std::string; false at the end of the file.
bool readLine(FILE* f, std::string& line) {
    char* buf = nullptr;
    size_t size = 0;
    ssize_t n = getline(&buf, &size, f);
    if (n >= 0) line.assign(buf, static_cast<size_t>(n));
    free(buf);
    return n >= 0;
}

void readIoports() {
    FILE* f = hd_open_file("/proc/ioports");
    if (!f) return;
    std::string line;
    char owner[100];
    unsigned long start, end;
    // The leading blank in the format accepts the indented child ranges as well. Both ends are
    // inclusive, so 03f8-03ff gives length 8; a range whose end lies below its start gets length
    // 0.
    while (readLine(f, line))
        if (sscanf(line.c_str(), " %lx - %lx : %99[^\n]", &start, &end, owner) == 3)
            tables.io.push_back({start, end < start ? 0 : end - start + 1, owner, 0});
    fclose(f);
}

void readDma() {
    FILE* f = hd_open_file("/proc/dma");
    if (!f) return;
    std::string line;
    char owner[100];
    unsigned channel;
    while (readLine(f, line))
        if (sscanf(line.c_str(), " %u : %99[^\n]", &channel, owner) == 2)
            tables.dma.push_back({channel, owner, 0});
    fclose(f);
}

// Lines are read whole: with many processors the owners lie far beyond
// any fixed line length.
void readInterrupts() {
    FILE* f = hd_open_file("/proc/interrupts");
    if (!f) return;
    std::string line;
    while (readLine(f, line)) {
        const char* p = line.c_str();
        unsigned number, count;
        int at = 0;
        // %n is not counted in the result of sscanf, so a number without a colon still returns 1
        // but leaves at 0. Both tests are needed to skip the processor heading and rows such as
        // NMI that do not start with a number.
        if (sscanf(p, " %u : %n", &number, &at) != 1 || at == 0) continue;
        hd_irq_entry e{number, 0, {}, 0};
        p += at;
        // One count per processor follows, and the loop ends at the first word that is not a
        // number. A line "5: 40 2 XT-PIC eth0, usb" gives count 42.
        while (sscanf(p, " %u %n", &count, &at) == 1 && at > 0) {
            e.count += count;
            p += at;
        }
        char rest[100];
        // The suppressed %*s drops one word, the interrupt controller's name, and does not add to
        // the result, so 1 means that owner text was found.
        if (sscanf(p, " %*s %99[^\n]", rest) == 1) {
            const char* o = rest;
            char owner[100];
            // Shared interrupts name their owners separated by commas. The blank at the start of
            // the format eats the space after a comma, so "eth0, usb" yields "eth0" and "usb",
            // which hd_collect can compare exactly.
            while (sscanf(o, " %99[^,] %n", owner, &at) == 1 && at > 0) {
                e.owners.push_back(owner);
                o += at;
                if (*o == ',') ++o;
            }
        }
        tables.irq.push_back(std::move(e));
    }
    fclose(f);
}

// The lines the console runs on: opening them would reprogram it.
bool isConsole(const char* line) {
    FILE* f = hd_open_file("/sys/class/tty/console/active");
    if (!f) return false;
    char word[64];
    bool found = false;
    // Whole words are compared, so ttyS1 does not match a console on ttyS10. When the list cannot
    // be opened, the line counts as no console.
    while (!found && fscanf(f, "%63s", word) == 1)
        found = strcmp(word, line) == 0;
    fclose(f);
    return found;
}

int openSerial(const char* line) {
    if (isConsole(line)) return -1;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal of this process.
    return open(hd_path((std::string("/dev/") + line).c_str()).c_str(),
                O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

void readLastFloppy() {
    const hd_t* last = nullptr;
    // Record numbers start at 1 and include hd_count(). The search runs to the end, so the
    // highest-numbered matching record is used.
    for (unsigned i = 1; i <= hd_count(); ++i) {
        const hd_t* d = hd_record(i);
        if (d->base_class == bc_storage_device && d->sub_class == 3) last = d;
    }
    if (!last || !last->unix_dev_name) return;
    Z2Descriptor fd(open(hd_path(last->unix_dev_name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    char byte;
    // The byte and the outcome are both discarded; only the access itself matters, and it comes
    // before the tables are read.
    if (fd.get() >= 0 && read(fd.get(), &byte, 1) < 0) return;
}

void floppyController() {
    hd_collect("floppy", collect_all);
    hd_collect("floppy DIR", collect_all);
    if (!collected.count) return;
    hd_t* controller = nullptr;
    // An existing controller record is reused, so the probe adds no second one; its old resources
    // are replaced, not extended. When nothing was collected, the function has already returned
    // and the record keeps what it had.
    for (unsigned i = 1; i <= hd_count() && !controller; ++i)
        if (hd_record(i)->base_class == bc_storage && hd_record(i)->sub_class == 2)
            controller = hd_record(i);
    if (!controller) {
        controller = hd_new_record();
        controller->base_class = bc_storage;
        controller->sub_class = 2;
    }
    hd_clear_res(&controller->res);
    controller->res = collected;
    collected = hd_res_list{};
}
} // namespace

hd_sys_tables& hd_tables() {
    return tables;
}

hd_res_list& hd_collected() {
    return collected;
}

void hd_collect(const char* owner, unsigned kinds) {
    // collect_all is 0 and has no bit to test, so it needs its own comparison beside the masks.
    bool all = kinds == collect_all;
    if (all || (kinds & collect_io))
        for (hd_io_entry& e : tables.io)
            if (e.owner == owner) {
                hd_add_res(&collected, res_io, e.start, e.length, 0);
                ++e.used;
            }
    if (all || (kinds & collect_dma))
        for (hd_dma_entry& e : tables.dma)
            if (e.owner == owner) {
                hd_add_res(&collected, res_dma, e.channel, 0, 0);
                ++e.used;
            }
    if (all || (kinds & collect_irq))
        for (hd_irq_entry& e : tables.irq)
            for (const std::string& o : e.owners)
                if (o == owner) {
                    hd_add_res(&collected, res_irq, e.number, e.count, 0);
                    ++e.used;
                }
}

void hd_device_from_collected(unsigned base_class, unsigned sub_class) {
    if (!collected.count) return;
    hd_t* d = hd_new_record();
    d->base_class = base_class;
    d->sub_class = sub_class;
    d->res = collected;
    // Starting again from an empty list keeps these resources out of the next device.
    collected = hd_res_list{};
}

void hd_print_tables() {
    // The last address is start + length - 1, so start 0x60 with length 0x10 prints 0x0060 -
    // 0x006f; length 0 prints the start twice. The number after the kind tells how often
    // hd_collect took the entry, and 0 marks an owner that no device claimed.
    for (const hd_io_entry& e : tables.io)
        printf("i/o:%u 0x%04lx - 0x%04lx (0x%02lx) \"%s\"\n", e.used,
               static_cast<unsigned long>(e.start),
               static_cast<unsigned long>(e.start + (e.length ? e.length - 1 : 0)),
               static_cast<unsigned long>(e.length), e.owner.c_str());
    for (const hd_dma_entry& e : tables.dma)
        printf("dma:%u %u \"%s\"\n", e.used, e.channel, e.owner.c_str());
    for (const hd_irq_entry& e : tables.irq) {
        printf("irq:%u %2u (%9lu)", e.used, e.number, static_cast<unsigned long>(e.count));
        for (const std::string& o : e.owners)
            printf(" \"%s\"", o.c_str());
        printf("\n");
    }
}

void hd_probe_sys_resources(const hd_query* q) {
    tables = hd_sys_tables();
    hd_clear_res(&collected);
    unsigned options = q ? q->options : 0;
    {
        // Both descriptors live until the closing brace, so the serial lines are still open while
        // the three tables are read. A serial driver may hold its interrupt only while the line is
        // open.
        Z2Descriptor ttyS0((options & opt_serial_open) ? openSerial("ttyS0") : -1);
        Z2Descriptor ttyS1((options & opt_serial_open) ? openSerial("ttyS1") : -1);
        if (options & opt_lp0) {
            Z2Descriptor lp0(open(hd_path("/dev/lp0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        }
        if (options & opt_floppy_read) readLastFloppy();
        readIoports();
        readDma();
        readInterrupts();
    }
    hd_collect("fpu", collect_all);
    hd_device_from_collected(bc_internal, 4);
    for (const char* owner : {"dma1", "dma2", "dma page reg"})
        hd_collect(owner, collect_all);
    // The name "cascade" can occur in the DMA and the interrupt table. The kind masks send the
    // channel to the DMA controller here and the interrupt to the interrupt controller below.
    hd_collect("cascade", collect_dma);
    hd_device_from_collected(bc_system, 1);
    hd_collect("pic1", collect_all);
    hd_collect("pic2", collect_all);
    hd_collect("cascade", collect_irq);
    hd_device_from_collected(bc_system, 0);
    const struct {
        const char* owner;
        unsigned base_class, sub_class;
    } singles[] = {{"timer", bc_system, 2},
                   {"rtc", bc_system, 3},
                   {"keyboard", bc_input, 0},
                   {"parport0", bc_comm, 1}};
    for (const auto& s : singles) {
        hd_collect(s.owner, collect_all);
        hd_device_from_collected(s.base_class, s.sub_class);
    }
    floppyController();
    Z2Descriptor psaux(open(hd_path("/dev/psaux").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    bool opened = psaux.get() >= 0;
    hd_collect("PS/2 Mouse", collect_all);
    // A successful open is enough for a record, even with no resources. That is why
    // hd_device_from_collected, which makes nothing from an empty list, is not used.
    if (collected.count || opened) {
        hd_t* d = hd_new_record();
        d->base_class = bc_ps2;
        d->res = collected;
        collected = hd_res_list{};
    }
    if (hd_debug_level(q) > 2) hd_print_tables();
}
