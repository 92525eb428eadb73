// Opening and closing the device node, shared by every back end.
#include "v4lxif.h"

#include "zdev.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>

// Opens the node for reading and writing at construction and closes it at destruction, so a back
// end can send requests in its own constructor and destructor. A failed open throws before any
// back end code runs.
v4lxif::v4lxif(const char* device, int kind) : kind_(kind), device_(device) {
    fd = zdev_open(device, O_RDWR);
    if (fd < 0)
        throw deviceFailure(std::string("v4lx: Error opening v4lx device ") + device + ": " +
                            std::strerror(errno) + " in ::v4lxif");
}

v4lxif::~v4lxif() {
    if (fd >= 0 && zdev_close(fd) != 0)
        qWarning("v4l1: Error closing the v4lx device %s: %s in ::v4lxif", device_,
                 std::strerror(errno));
}
