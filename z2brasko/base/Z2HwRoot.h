// The hardware root: every kernel file and device node that the hardware
// probe (and the partitioning agent) uses is reached through it, so that
// tests point the program at a fixture tree instead of the machine.
#pragma once

#include <string>

// The directory named by Z2_HWROOT, or null when the machine itself is
// meant (unset or empty).  With a root, device operations use the test back
// end, which never touches hardware.
const char* z2HwRoot();

// The file that stands for a system path: the root followed by the path,
// or the path itself without a root.
std::string z2HwPath(const char* path);

struct Z2DiskGeometry {
    unsigned heads = 0;
    unsigned sectors = 0;
    unsigned long long cylinders = 0;
};

// The drive-geometry request on the disk whose system path is given
// (/dev/sda).  The real back end opens the node without blocking and asks
// the kernel; where its 16-bit cylinder count would wrap, the count comes
// from the disk's size.  The test back end opens ROOT/dev/NAME and answers
// from ROOT/dev/NAME.geo ("heads sectors cylinders"); without that file the
// request fails.
bool z2DiskGeometry(const char* devicePath, Z2DiskGeometry& geometry);
