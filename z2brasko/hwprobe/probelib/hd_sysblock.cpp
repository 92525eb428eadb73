// Disks from /sys/block, for kernels without /proc/ide and /proc/scsi:
// virtio, SATA and NVMe disks and CD-ROM drives become the records the IDE
// and SCSI probes make.  Where either old file exists, they alone speak.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "hd_probes.h"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(hd_path(path.c_str()).c_str(), &st) == 0;
}

// The first line of an attribute without its trailing blanks (sysfs pads
// vendor and model texts); empty when the file is missing.
std::string attribute(const std::string& path) {
    FILE* f = hd_open_file(path.c_str());
    if (!f) return {};
    char line[256];
    std::string text = fgets(line, sizeof line, f) ? line : "";
    fclose(f);
    size_t end = text.find_last_not_of(" \t\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void setText(char*& target, const std::string& text) {
    if (char* t = hd_trimmed(text.c_str(), text.size())) target = t;
}

// The entries of a block directory, in name order; partitions (in
// /sys/class/block) and devices without hardware behind them (loop, zram,
// device-mapper, md) are left out, and so are floppies, which the floppy
// probe finds.
std::vector<std::string> diskNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(hd_path(dir.c_str()).c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.' || name.compare(0, 2, "fd") == 0) continue;
        std::string base = dir + "/" + name;
        if (exists(base + "/partition") || !exists(base + "/device")) continue;
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

unsigned busOf(const std::string& name) {
    if (name.compare(0, 2, "hd") == 0) return bus_ide;
    if (name.compare(0, 2, "sd") == 0 || name.compare(0, 2, "sr") == 0) return bus_scsi;
    return bus_other;
}

void addDisk(const std::string& dir, const std::string& name) {
    std::string base = dir + "/" + name, device = base + "/device";
    hd_t* d = hd_new_record();
    d->base_class = bc_storage_device;
    d->bus = busOf(name);
    // The SCSI peripheral type: 5 is a CD-ROM drive, 1 a tape, 4 and 7
    // (WORM, optical) count as disks as in /proc/scsi.
    std::string type = attribute(device + "/type");
    d->sub_class = type == "5" || name.compare(0, 2, "sr") == 0 ? 2 : type == "1" ? 1 : 0;
    d->unix_dev_name = hd_strdup(("/dev/" + name).c_str());
    setText(d->dev_name, attribute(device + "/model"));
    // virtio names its maker by PCI vendor id, SCSI by text.
    std::string vendor = attribute(device + "/vendor");
    if (vendor.compare(0, 2, "0x") == 0)
        d->vendor = static_cast<unsigned>(strtoul(vendor.c_str() + 2, nullptr, 16));
    else
        setText(d->vend_name, vendor);
    std::string rev = attribute(device + "/rev");
    setText(d->rev_name, rev.empty() ? attribute(device + "/firmware_rev") : rev);
    std::string serial = attribute(base + "/serial");
    setText(d->serial, serial.empty() ? attribute(device + "/serial") : serial);
    if (attribute(base + "/removable") == "1") d->flags |= storage_flag_removable;
    // The size counts 512-byte sectors whatever the disk's own sector size.
    std::string size = attribute(base + "/size");
    if (!size.empty() && size != "0")
        hd_add_res(&d->res, res_size, strtoull(size.c_str(), nullptr, 10), 0, size_unit_sectors);
}

} // namespace

void hd_probe_sysblock(const hd_query*) {
    if (exists("/proc/ide") || exists("/proc/scsi")) return;
    std::string dir = exists("/sys/block") ? "/sys/block" : "/sys/class/block";
    for (const std::string& name : diskNames(dir))
        addDisk(dir, name);
}
