// The hardware name list: bus, class, vendor, device and sub-device names
// with their driver texts, and the driver information made from them.
#pragma once

#include <memory>
#include <string>

#include "hd.h"

// Lookups load the list on first use and answer null (or 0) when nothing
// matches; the first matching entry in file order wins.
const char* hd_bus_name(unsigned bus);
const char* hd_class_name(unsigned base_class);
const char* hd_sub_class_name(unsigned base_class, unsigned sub_class);
const char* hd_vendor_name(unsigned vendor);
const char* hd_device_name(unsigned vendor, unsigned device);
unsigned hd_device_class(unsigned vendor, unsigned device);
const char* hd_device_driver(unsigned vendor, unsigned device);
const char* hd_sub_device_name(unsigned vendor, unsigned device, unsigned sub_vendor,
                               unsigned sub_device);
unsigned hd_sub_device_class(unsigned vendor, unsigned device, unsigned sub_vendor,
                             unsigned sub_device);
const char* hd_sub_device_driver(unsigned vendor, unsigned device, unsigned sub_vendor,
                                 unsigned sub_device);
void hd_add_device_name(unsigned vendor, unsigned device, const char* name);
void hd_add_sub_device_name(unsigned vendor, unsigned device, unsigned sub_vendor,
                            unsigned sub_device, const char* name);

// Reads a list from text instead of the file (tests and fuzzing); the
// tables are emptied first.  Messages about bad lines go to standard error.
void hd_load_names_from(const char* text, size_t length);
// The list: ROOT/lib/Zarn2/id_list, else the built-in one.
void hd_load_names();
extern const char hd_builtin_names[];

enum hd_driver_kind : unsigned {
    di_none = 0,
    di_module = 1,
    di_mouse = 2,
    di_x11 = 3,
    di_display = 4
};
enum hd_module_flag : unsigned { di_module_loaded = 1, di_module_required = 2 };

struct hd_driver_info {
    hd_driver_kind kind = di_none;
    // module
    unsigned flags = 0;
    std::string name;
    bool has_cmd = false, has_conf = false;
    std::string cmd, conf;
    // mouse
    bool has_xf86 = false, has_gpm = false;
    std::string xf86, gpm;
    // X server
    bool has_server = false, has_x3d = false;
    std::string server, x3d;
    unsigned depths = 0, dacspeed = 0;
    // display
    unsigned width = 0, height = 0, min_vsync = 0, max_vsync = 0, min_hsync = 0, max_hsync = 0,
             bandwidth = 0;
};

std::unique_ptr<hd_driver_info> hd_driver_info_of(const hd_t* device);
