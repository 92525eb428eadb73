// The geometry of a disk as the kernel reports it: the one place that asks,
// shared by the hardware probe and the partitioning agent.
#pragma once

#include <cstdint>
#include <string>

struct DiskGeometry {
    unsigned heads = 0;
    unsigned sectors = 0;
    std::uint64_t cylinders = 0;
};

// Asks the kernel for the geometry of the device (HDIO_GETGEO).  The
// request's cylinder count has 16 bits; where it would have wrapped, the
// cylinders come from the device's size instead.  Under a hardware root
// (Z2_HWROOT=DIR) the request is answered by DIR + device + ".geo", holding
// "heads sectors cylinders", and fails without it; no device is opened.
// Answers false when the device does not answer.
bool readDiskGeometry(const std::string& device, DiskGeometry& geometry);
