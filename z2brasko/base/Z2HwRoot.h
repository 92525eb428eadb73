// The hardware root: every kernel file and device node that the hardware
// probe uses is reached through it, so that tests point the program at a
// fixture tree instead of the machine (the disk geometry source,
// DiskGeometry.h, answers below the same root).
#pragma once

#include <string>

// The directory named by Z2_HWROOT, or null when the machine itself is
// meant (unset or empty).  With a root, device operations use the test back
// end, which never touches hardware.
const char* z2HwRoot();

// The file that stands for a system path: the root followed by the path,
// or the path itself without a root.
std::string z2HwPath(const char* path);
