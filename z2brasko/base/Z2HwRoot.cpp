// The hardware root's path mapping and the disk geometry source.
#include "Z2HwRoot.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Z2Descriptor.h"

namespace {
bool testGeometry(const std::string& node, Z2DiskGeometry& geometry) {
    Z2Descriptor fd(open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return false;
    FILE* f = fopen((node + ".geo").c_str(), "re");
    if (!f) return false;
    unsigned heads, sectors;
    unsigned long long cylinders;
    bool ok = fscanf(f, "%u %u %llu", &heads, &sectors, &cylinders) == 3;
    fclose(f);
    if (!ok) return false;
    geometry.heads = heads;
    geometry.sectors = sectors;
    geometry.cylinders = cylinders;
    return true;
}
} // namespace

const char* z2HwRoot() {
    const char* root = getenv("Z2_HWROOT");
    return root && *root ? root : nullptr;
}

std::string z2HwPath(const char* path) {
    const char* root = z2HwRoot();
    return root ? std::string(root) + path : std::string(path);
}

bool z2DiskGeometry(const char* devicePath, Z2DiskGeometry& geometry) {
    if (z2HwRoot()) return testGeometry(z2HwPath(devicePath), geometry);
    Z2Descriptor fd(open(devicePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return false;
    hd_geometry geo{};
    if (ioctl(fd.get(), HDIO_GETGEO, &geo) != 0) return false;
    geometry.heads = geo.heads;
    geometry.sectors = geo.sectors;
    geometry.cylinders = geo.cylinders;
    // The request's cylinder count is 16 bits wide; big disks wrap it.
    unsigned long long bytes = 0;
    unsigned long long perCylinder = 512ULL * geo.heads * geo.sectors;
    if (perCylinder && ioctl(fd.get(), BLKGETSIZE64, &bytes) == 0 && bytes / perCylinder > 0xffff)
        geometry.cylinders = bytes / perCylinder;
    return true;
}
