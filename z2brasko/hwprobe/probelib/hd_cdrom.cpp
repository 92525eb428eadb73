// CD-ROM probe: drives the kernel knows that no other probe found, and the
// volume descriptor of an inserted disc.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Z2Descriptor.h"
#include "hd_probes.h"

namespace {
// Completes the list of CD-ROM drives and, on request, reads what disc is in them. The kernel's
// drive names are compared with the records that earlier probes made, and a new record is added
// for each name left over. It therefore has to run after the probes that find drives themselves.
// With the volume option set, a last pass reads the disc of old and new drives alike.
std::vector<std::string> kernelDrives() {
    std::vector<std::string> names;
    FILE* f = hd_open_file("/proc/sys/dev/cdrom/info");
    if (!f) return names;
    char* line = nullptr;
    size_t size = 0;
    while (getline(&line, &size, f) > 0) {
        // The names all stand on one line, such as "drive name: sr1 sr0", which gives /dev/sr1 and
        // /dev/sr0.
        if (strncmp(line, "drive name:", 11) != 0) continue;
        for (char *save = nullptr, *w = strtok_r(line + 11, " \t\n", &save); w;
             w = strtok_r(nullptr, " \t\n", &save))
            names.push_back(std::string("/dev/") + w);
        break;
    }
    free(line);
    fclose(f);
    return names;
}

void readVolume(hd_t* d) {
    d->flags = cdrom_flag_volume;
    // Earlier disc data is released and the kind reset first, so that each early return below
    // leaves a record without disc data instead of a stale pointer.
    if (d->ext_kind == ext_cdrom && d->ext) {
        auto* old = static_cast<hd_cdrom_info*>(d->ext);
        for (char* text :
             {old->volume, old->publisher, old->preparer, old->application, old->creation_date})
            free(text);
    }
    d->ext = hd_free(d->ext);
    d->ext_kind = ext_none;
    int fd = open(hd_path(d->unix_dev_name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    unsigned char sector[2048];
    // 32768 is sector 16 of 2048 bytes, where an ISO 9660 disc has its first volume descriptor.
    // The fixed offsets below are fields of that sector, padded text without a closing NUL, hence
    // the explicit lengths.
    ssize_t got = pread(fd, sector, sizeof sector, 32768);
    close(fd);
    if (got != static_cast<ssize_t>(sizeof sector)) return;
    auto* info = static_cast<hd_cdrom_info*>(hd_alloc(1, sizeof(hd_cdrom_info)));
    auto text = [&](size_t at, size_t n) {
        return hd_trimmed(reinterpret_cast<const char*>(sector + at), n);
    };
    info->volume = text(40, 32);
    info->publisher = text(318, 128);
    info->preparer = text(446, 128);
    info->application = text(574, 128);
    info->creation_date = text(813, 17);
    d->ext_kind = ext_cdrom;
    d->ext = info;
}
} // namespace

void hd_probe_cdrom(const hd_query* q) {
    if (hd_query_excludes(q, 0, 0, 0, bc_storage_device, 2, 0)) return;
    std::vector<std::string> names = kernelDrives();
    for (unsigned i = 1; i <= hd_count(); ++i) {
        hd_t* d = hd_record(i);
        if (d->base_class != bc_storage_device || d->sub_class != 2 || !d->unix_dev_name) continue;
        bool found = false;
        for (auto it = names.begin(); it != names.end(); ++it)
            if (*it == d->unix_dev_name) {
                // Erasing makes the iterator invalid, so the loop must end here. It also means
                // that a second record with the same name is reported as not listed.
                names.erase(it);
                found = true;
                break;
            }
        if (!found) fprintf(stderr, "cd drive \"%s\" not in cd list???\n", d->unix_dev_name);
    }
    // Goes from back to front: with "sr1 sr0" in the kernel's list, sr0 gets the lower index.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        hd_t* d = hd_new_record();
        d->base_class = bc_storage_device;
        d->sub_class = 2;
        d->unix_dev_name = hd_strdup(it->c_str());
    }
    if (!(q && (q->options & opt_cdrom_volume))) return;
    for (unsigned i = 1; i <= hd_count(); ++i) {
        hd_t* d = hd_record(i);
        if (d->base_class == bc_storage_device && d->sub_class == 2 && d->unix_dev_name)
            readVolume(d);
    }
}
