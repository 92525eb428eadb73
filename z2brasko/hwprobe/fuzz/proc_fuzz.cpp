// libFuzzer target: the input, cut at NUL bytes, becomes the kernel files
// the probes read (the PCI list, one configuration space, /proc/scsi/scsi,
// an IDE drive's files, the CD-ROM list and a disc, the resource tables,
// cpuinfo, meminfo, nvram, net/dev, the boot options, the serial driver's
// list and the PS/2 mouse's answer), below a private hardware root; then
// one probe run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "hd.h"
#include "scratch_dir.h"

namespace {
const char* const files[] = {"/proc/bus/pci/devices",
                             "/proc/bus/pci/00/01.0",
                             "/proc/scsi/scsi",
                             "/proc/ide/hda/media",
                             "/proc/ide/hda/model",
                             "/proc/ide/hda/geometry",
                             "/proc/ide/hda/capacity",
                             "/proc/ide/hda/identify",
                             "/proc/sys/dev/cdrom/info",
                             "/dev/sda.geo",
                             "/dev/sr0",
                             "/proc/ioports",
                             "/proc/dma",
                             "/proc/interrupts",
                             "/proc/cpuinfo",
                             "/proc/meminfo",
                             "/proc/nvram",
                             "/proc/net/dev",
                             "/proc/cmdline",
                             "/proc/tty/driver/serial",
                             "/dev/psaux"};

const char* const dirs[] = {
    "/proc",     "/proc/bus",     "/proc/bus/pci", "/proc/bus/pci/00", "/proc/scsi",
    "/proc/ide", "/proc/ide/hda", "/proc/sys",     "/proc/sys/dev",    "/proc/sys/dev/cdrom",
    "/dev",      "/proc/net",     "/proc/tty",     "/proc/tty/driver"};

std::string root;

void makeRoot() {
    static zarntest::ScratchDir scratch("hwprobe-fuzz");
    root = scratch.path();
    for (const char* d : dirs)
        mkdir((root + d).c_str(), 0755);
    FILE* f = fopen((root + "/dev/sda").c_str(), "w");
    if (f) fclose(f);
    setenv("Z2_HWROOT", root.c_str(), 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool made = (makeRoot(), true);
    (void)made;
    size_t at = 0;
    for (const char* name : files) {
        size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        FILE* f = fopen((root + name).c_str(), "w");
        if (!f) abort();
        if (end > at) fwrite(data + at, 1, end - at, f);
        fclose(f);
        at = end < size ? end + 1 : size;
    }
    hd_query q{};
    q.options = opt_cdrom_volume;
    unsigned count = 0;
    hd_run_probes(&count, &q);
    hd_release();
    return 0;
}
