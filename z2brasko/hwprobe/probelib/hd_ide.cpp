// IDE probe: the drives the kernel lists under /proc/ide.
#include <cstring>

#include "hd_probes.h"

namespace {
// The first line of a drive's file, or false when the file is missing.
bool firstLine(const char* path, char* buf, int size) {
    FILE* f = hd_open_file(path);
    if (!f) return false;
    // An empty file counts as a failure too, since fgets then returns null.
    bool ok = fgets(buf, size, f) != nullptr;
    fclose(f);
    return ok;
}

void readGeometry(hd_t* d, const char* path) {
    FILE* f = hd_open_file(path);
    if (!f) return;
    char line[256];
    unsigned c, h, s;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, " physical %u / %u / %u", &c, &h, &s) == 3)
            hd_add_res(&d->res, res_disk_phys_geo, c, h, s);
        else if (sscanf(line, " logical %u / %u / %u", &c, &h, &s) == 3)
            hd_add_res(&d->res, res_disk_log_geo, c, h, s);
    }
    fclose(f);
}

// Rebuilds the drive's identify block from hex words. The buffer starts zeroed, so words the file
// lacks stay zero and the tests below then leave the serial number and revision unset.
void readIdentify(hd_t* d, const char* path) {
    FILE* f = hd_open_file(path);
    if (!f) return;
    unsigned char bytes[256] = {};
    unsigned w;
    int n = 0;
    // The limit of 128 words fills the 256 bytes exactly; text that is not hex ends the loop
    // early.
    while (n < 128 && fscanf(f, "%x", &w) == 1) {
        // ATA strings keep the first character of each pair in the high byte, so 0x5744 becomes
        // "WD".
        bytes[2 * n] = static_cast<unsigned char>(w >> 8);
        bytes[2 * n + 1] = static_cast<unsigned char>(w);
        ++n;
    }
    fclose(f);
    // Word 10 starts at byte 20 and word 23 at byte 46; the fields have fixed lengths and no
    // terminator, hence the explicit 20 and 8.
    if (bytes[20] || bytes[21]) d->serial = hd_trimmed(reinterpret_cast<char*>(bytes + 20), 20);
    if (bytes[46] || bytes[47]) d->rev_name = hd_trimmed(reinterpret_cast<char*>(bytes + 46), 8);
}
} // namespace

void hd_probe_ide(const hd_query*) {
    char path[64], line[256];
    for (unsigned index = 0; index < 8; ++index) {
        char letter = static_cast<char>('a' + index);
        snprintf(path, sizeof path, "/proc/ide/hd%c/media", letter);
        FILE* media = hd_open_file(path);
        // A missing media file means no drive at this letter. Later letters are still tried, as
        // hdc can exist without hdb.
        if (!media) continue;
        bool got = fgets(line, sizeof line, media) != nullptr;
        fclose(media);
        hd_t* d = hd_new_record();
        d->base_class = bc_storage_device;
        d->bus = bus_ide;
        d->slot = index;
        // An unreadable media line and an unmatched one both end up as subclass 0.
        d->sub_class = !got                     ? 0
                       : strstr(line, "floppy") ? 3
                       : strstr(line, "cdrom")  ? 2
                       : strstr(line, "tape")   ? 1
                                                : 0;
        snprintf(path, sizeof path, "/dev/hd%c", letter);
        d->unix_dev_name = hd_strdup(path);
        snprintf(path, sizeof path, "/proc/ide/hd%c/model", letter);
        if (firstLine(path, line, sizeof line)) d->dev_name = hd_trimmed(line, sizeof line);
        snprintf(path, sizeof path, "/proc/ide/hd%c/geometry", letter);
        readGeometry(d, path);
        unsigned number;
        snprintf(path, sizeof path, "/proc/ide/hd%c/capacity", letter);
        // A capacity that does not parse, or reads 0x7fffffff, adds no size.
        if (firstLine(path, line, sizeof line) && sscanf(line, "%u", &number) == 1 &&
            number != 0x7fffffff)
            hd_add_res(&d->res, res_size, number, 0, size_unit_sectors);
        snprintf(path, sizeof path, "/proc/ide/hd%c/cache", letter);
        if (firstLine(path, line, sizeof line) && sscanf(line, "%u", &number) == 1 && number)
            hd_add_res(&d->res, res_cache, number, 0, 0);
        snprintf(path, sizeof path, "/proc/ide/hd%c/identify", letter);
        readIdentify(d, path);
    }
}
