// libFuzzer target: any text as the hardware name list, then the lookups
// and the driver information of devices it may name.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "hd_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hd_load_names_from(reinterpret_cast<const char*>(data), size);
    hd_t d{};
    hd_add_res(&d.res, res_io, 0x300, 8, 0);
    hd_add_res(&d.res, res_irq, 5, 0, 0);
    const unsigned ids[] = {0, 1, 0x1002, 0x4758, 0x10000, 0x11505, 0x10f0c, hd_eisa_id("PNP")};
    for (unsigned vendor : ids)
        for (unsigned device : ids) {
            d.vendor = vendor;
            d.device = device;
            d.sub_vendor = device;
            d.sub_device = vendor;
            hd_driver_info_of(&d);
            hd_vendor_name(vendor);
            hd_sub_class_name(vendor & 0x1ff, device & 0xff);
            hd_bus_name(vendor & 0xff);
        }
    hd_clear_res(&d.res);
    return 0;
}
