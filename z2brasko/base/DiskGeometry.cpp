// readDiskGeometry: the kernel's geometry request, or its test stand-in.
#include "DiskGeometry.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Leaves g untouched on failure: the numbers go into locals first and are copied over only when
// all three were parsed.
bool readFromHardwareRoot(const char* root, const std::string& device, DiskGeometry& g) {
    std::string name = std::string(root) + device + ".geo";
    FILE* f = std::fopen(name.c_str(), "re");
    if (!f) return false;
    unsigned heads, sectors;
    unsigned long long cylinders;
    bool ok = std::fscanf(f, "%u %u %llu", &heads, &sectors, &cylinders) == 3;
    std::fclose(f);
    if (!ok) return false;
    g.heads = heads;
    g.sectors = sectors;
    g.cylinders = cylinders;
    return true;
}

} // namespace

bool readDiskGeometry(const std::string& device, DiskGeometry& geometry) {
    const char* root = std::getenv("Z2_HWROOT");
    if (root && *root) return readFromHardwareRoot(root, device, geometry);
    // O_NONBLOCK keeps the open from waiting on the device, for instance on a drive without a
    // medium.
    int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    hd_geometry geo{};
    bool ok = ioctl(fd, HDIO_GETGEO, &geo) == 0;
    std::uint64_t bytes = 0;
    // The size only refines the answer: when this request fails, the cylinder count of HDIO_GETGEO
    // stands.
    bool sized = ok && ioctl(fd, BLKGETSIZE64, &bytes) == 0;
    close(fd);
    if (!ok) return false;
    geometry.heads = geo.heads;
    geometry.sectors = geo.sectors;
    geometry.cylinders = geo.cylinders;
    // A disk of more than 65535 cylinders wraps the request's count.
    std::uint64_t perCylinder = std::uint64_t(geo.heads) * geo.sectors * 512;
    // With 255 heads and 63 sectors a cylinder has 8225280 bytes, so a disk of 1000204886016 bytes
    // gets 121601 cylinders where 16 bits would hold 56065. The test for zero guards the division.
    if (sized && perCylinder > 0 && bytes / perCylinder > geo.cylinders)
        geometry.cylinders = bytes / perCylinder;
    return true;
}
