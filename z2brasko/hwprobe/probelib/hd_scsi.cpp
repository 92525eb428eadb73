// SCSI probe: the devices the kernel lists in /proc/scsi/scsi.
#include <cstring>
#include <string>

#include "DiskGeometry.h"
#include "hd_probes.h"

namespace {
// Between the marker and the next one (or the end), at most max bytes.
std::string field(const char* line, const char* marker, const char* next, size_t max) {
    // A missing marker gives an empty text. The blanks around the value are kept here and left to
    // hd_trimmed in setText.
    const char* start = strstr(line, marker);
    if (!start) return {};
    start += strlen(marker);
    const char* end = next ? strstr(start, next) : nullptr;
    size_t n = end ? static_cast<size_t>(end - start) : strcspn(start, "\n");
    return std::string(start, n < max ? n : max);
}

// sda ... sdz, then sdaa, sdab and so on, as the kernel names them.
std::string diskName(unsigned n) {
    std::string letters;
    // Counts in base 26 without a zero digit, last letter first, hence the insertion at the front.
    // n = 0 gives a and n = 25 gives z; n = 26 makes v 27, which yields a, then v 1, which yields
    // a again: aa.
    for (unsigned long v = n + 1ul; v > 0; v = (v - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('a' + (v - 1) % 26));
    return "/dev/sd" + letters;
}

void setText(char*& target, const std::string& text) {
    // If hd_trimmed returns null, the target keeps the null of the new record. Otherwise the
    // record owns the text, and it is freed with the record.
    if (char* t = hd_trimmed(text.c_str(), text.size())) target = t;
}
} // namespace

// Each device takes several lines: "Host:" gives the address and clears the texts, the vendor line
// fills them, and "Type:" completes the record. pending lets only the first type line after a host
// line make one.
void hd_probe_scsi(const hd_query*) {
    FILE* f = hd_open_file("/proc/scsi/scsi");
    if (!f) return;
    char line[256], type[30];
    bool pending = false;
    unsigned channel = 0, id = 0, lun = 0;
    // The list holds no device nodes, so they are numbered by position: disks, CD-ROM drives and
    // tapes each have a counter of their own, while all counts every device.
    unsigned disks = 0, cdroms = 0, tapes = 0, all = 0;
    std::string vendor, model, rev;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "Host: %*s Channel: %u Id: %u Lun: %u", &channel, &id, &lun) == 3) {
            pending = true;
            vendor.clear();
            model.clear();
            rev.clear();
            continue;
        }
        if (strstr(line, "Vendor:") && strstr(line, "Model:") && strstr(line, "Rev:")) {
            vendor = field(line, "Vendor:", "Model:", 19);
            model = field(line, "Model:", "Rev:", 39);
            rev = field(line, "Rev:", nullptr, 19);
            continue;
        }
        if (!pending || sscanf(line, " Type: %29s", type) != 1) continue;
        pending = false;
        // The sscanf above has matched "Type:", so strstr finds it; 5 is its length. The whole
        // text is needed because type stops at the first blank, as in "Optical Device".
        const char* text = strstr(line, "Type:") + 5;
        text += strspn(text, " \t");
        hd_t* d = hd_new_record();
        d->base_class = bc_storage_device;
        d->bus = bus_scsi;
        // Channel and id share the slot: channel 1, id 2 gives 258.
        d->slot = channel * 256 + id;
        d->func = lun;
        std::string node;
        bool disk =
            strncmp(text, "Direct-Access", 13) == 0 || strncmp(text, "Optical Device", 14) == 0;
        if (disk) {
            d->sub_class = 0;
            node = diskName(disks++);
        } else if (strstr(line, "CD-ROM") || strstr(line, "WORM")) {
            d->sub_class = 2;
            node = "/dev/sr" + std::to_string(cdroms++);
        } else if (strstr(line, "Sequential-Access")) {
            d->sub_class = 1;
            node = "/dev/st" + std::to_string(tapes++);
        } else {
            d->sub_class = 128;
            // Generic nodes count all devices, so after one disk and one CD-ROM drive the next
            // device here is /dev/sg2.
            node = "/dev/sg" + std::to_string(all);
        }
        ++all;
        d->unix_dev_name = hd_strdup(node.c_str());
        setText(d->vend_name, vendor);
        setText(d->dev_name, model);
        setText(d->rev_name, rev);
        DiskGeometry geo;
        // Only disks are asked for their geometry; if it cannot be read, the record stays without
        // size.
        if (disk && readDiskGeometry(node, geo)) {
            hd_add_res(&d->res, res_disk_log_geo, geo.cylinders, geo.heads, geo.sectors);
            hd_add_res(&d->res, res_size, geo.cylinders * geo.heads * geo.sectors, 0,
                       size_unit_sectors);
        }
    }
    fclose(f);
}
