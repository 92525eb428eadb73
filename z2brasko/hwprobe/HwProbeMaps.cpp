// The ZSL form of one probed device: names, processor and BIOS entries,
// the attached-to chain, driver information and resources.
#include <memory>

#include "HwProbe.h"
#include "hd_names.h"
#include "hd_probes.h"

namespace {
// A null text leaves the key out, so callers can pass the result of a name lookup unchecked. An
// empty text is still entered.
void addString(ZSLMap& map, const char* key, const char* text) {
    if (text) map->add(ZSLString(key), ZSLString(text));
}

void addInteger(ZSLMap& map, const char* key, uint64_t value) {
    map->add(ZSLString(key), ZSLInteger(static_cast<int64_t>(value)));
}

void addBoolean(ZSLMap& map, const char* key, bool value) {
    map->add(ZSLString(key), ZSLBoolean(value));
}

// The code is the index, so the order of the names must follow the library's codes; anything from
// 7 up is "unknown".
const char* architectureName(unsigned code) {
    static const char* const names[] = {"unknown", "intel", "alpha", "sparc",
                                        "sparc64", "ppc",   "m68k"};
    return code < 7 ? names[code] : "unknown";
}

const char* bootName(unsigned code) {
    static const char* const names[] = {"unknown", "lilo", "milo", "aboot", "silo"};
    return code < 5 ? names[code] : "unknown";
}

// Family and model are given for Intel processors only, while architecture and boot are always
// entered.
void addProcessorEntries(ZSLMap& map, const hd_t* d) {
    hd_cpu_info cpu{};
    // The kind is checked before the cast because ext is an untyped pointer. Without a matching
    // record the zeroed one is used, and the entries are still written.
    if (d->ext_kind == ext_cpu && d->ext) cpu = *static_cast<const hd_cpu_info*>(d->ext);
    if (cpu.architecture == arch_intel) {
        addInteger(map, "family", cpu.family);
        addInteger(map, "model", cpu.model);
    }
    addString(map, "architecture", architectureName(cpu.architecture));
    addString(map, "boot", bootName(cpu.boot));
    // These two ask the library about the machine as a whole, not about d, and are entered only
    // when true; a reader must take a missing key as no.
    if (hd_has_special_eide()) addBoolean(map, "eide_special", true);
    if (hd_has_pcmcia_bridge()) addBoolean(map, "pcmcia_support", true);
}

// Both keys are always written, as false when the device carries no BIOS record.
void addBiosEntries(ZSLMap& map, const hd_t* d) {
    hd_bios_info bios{};
    if (d->ext_kind == ext_bios && d->ext) bios = *static_cast<const hd_bios_info*>(d->ext);
    addBoolean(map, "apm_supported", bios.apm_supported);
    addBoolean(map, "apm_enabled", bios.apm_enabled);
}

// Splits the command at its first blank: "ne io=0x300 irq=5" gives cmd "ne" and parm "io=0x300
// irq=5". Without a blank, cmd is the whole text and parm is left out. "run" is the opposite of
// the module-required flag.
void addModuleKeys(ZSLMap& m, const hd_driver_info& di) {
    addBoolean(m, "active", di.flags & di_module_loaded);
    if (di.has_cmd) {
        size_t blank = di.cmd.find(' ');
        m->add(ZSLString("cmd"), ZSLString(di.cmd.substr(0, blank)));
        if (blank != std::string::npos)
            m->add(ZSLString("parm"), ZSLString(di.cmd.substr(blank + 1)));
        addBoolean(m, "run", !(di.flags & di_module_required));
    }
    if (di.has_conf) m->add(ZSLString("conf"), ZSLString(di.conf));
}

// Enters at most one driver map, under a key that names its kind. Every case that reaches the end
// sets key, and unknown kinds return before it is used.
void addDriverMap(ZSLMap& map, const hd_t* d) {
    std::unique_ptr<hd_driver_info> di = hd_driver_info_of(d);
    if (!di) return;
    ZSLMap m;
    const char* key = nullptr;
    switch (di->kind) {
    case di_module:
        key = "module";
        addModuleKeys(m, *di);
        break;
    case di_mouse:
        key = "mouse";
        if (di->has_xf86) addString(m, "xf86", di->xf86.c_str());
        if (di->has_gpm) addString(m, "gpm", di->gpm.c_str());
        break;
    case di_x11:
        key = "x11";
        if (di->has_server) addString(m, "server", di->server.c_str());
        if (di->has_x3d) addString(m, "x3d", di->x3d.c_str());
        // One bit for each colour depth: a value of 12 (4 + 8) makes c16 and c24 true and the
        // other three false.
        addBoolean(m, "c8", di->depths & 1);
        addBoolean(m, "c15", di->depths & 2);
        addBoolean(m, "c16", di->depths & 4);
        addBoolean(m, "c24", di->depths & 8);
        addBoolean(m, "c32", di->depths & 16);
        addInteger(m, "dacspeed", di->dacspeed);
        break;
    case di_display:
        key = "display";
        addInteger(m, "width", di->width);
        addInteger(m, "height", di->height);
        addInteger(m, "min_vsync", di->min_vsync);
        addInteger(m, "max_vsync", di->max_vsync);
        addInteger(m, "min_hsync", di->min_hsync);
        addInteger(m, "max_hsync", di->max_hsync);
        addInteger(m, "bandwidth", di->bandwidth);
        break;
    default:
        return;
    }
    // A mouse with neither an xf86 nor a gpm name leaves the map empty, and then no key is
    // entered.
    if (m->size() > 0) map->add(ZSLString(key), m);
}

// The kind name and map of one resource; no name for kinds without entry.
const char* resourceMap(const hd_res& r, ZSLMap& m) {
    // Both arrays are indexed by the resource's c value, so their order is part of the meaning;
    // the cases below check the range first.
    static const char* const units[] = {"cm", "cinch", "byte", "sectors", "kb", "mb", "gb"};
    static const char* const modes[] = {"rw", "r", "w"};
    switch (r.kind) {
    // Decoded and undecoded ranges share one entry kind, and "active" tells them apart.
    case res_mem:
    case res_mem_undecoded:
        addInteger(m, "start", r.a);
        // A memory range of length zero is given without the key; an I/O range below always has
        // it.
        if (r.b) addInteger(m, "length", r.b);
        addBoolean(m, "active", r.kind == res_mem);
        return "mem";
    case res_io:
    case res_io_undecoded:
        addInteger(m, "start", r.a);
        addInteger(m, "length", r.b);
        // A mode outside the array is left out, but the range itself is still reported.
        if (r.c < 3) addString(m, "mode", modes[r.c]);
        addBoolean(m, "active", r.kind == res_io);
        return "io";
    case res_irq:
        addInteger(m, "irq", r.a);
        return "irq";
    case res_dma:
        addInteger(m, "dma", r.a);
        return "dma";
    case res_monitor:
        addInteger(m, "width", r.a);
        addInteger(m, "height", r.b);
        addInteger(m, "vfreq", r.c);
        return "monitor_resol";
    case res_size:
        // Checked before anything is added, so an unknown unit drops the whole resource.
        if (r.c > 6) return nullptr;
        addString(m, "unit", units[r.c]);
        addInteger(m, "x", r.a);
        addInteger(m, "y", r.b);
        return "size";
    case res_disk_log_geo:
    case res_disk_phys_geo:
        addInteger(m, "cylinders", r.a);
        addInteger(m, "heads", r.b);
        addInteger(m, "sectors", r.c);
        return r.kind == res_disk_log_geo ? "disk_log_geo" : "disk_phys_geo";
    default:
        return nullptr;
    }
}

// Groups the resources by kind. A kind that occurs once holds its map directly, and one that
// occurs more often holds a list of maps, so readers must handle both shapes. With three irq
// resources the value is first a map, then a list of two, then that list with a third map added.
void addResources(ZSLMap& map, const hd_t* d) {
    ZSLMap resources;
    for (unsigned i = 0; i < d->res.count; ++i) {
        ZSLMap m;
        const char* kind = resourceMap(d->res.items[i], m);
        if (!kind || m->size() == 0) continue;
        ZSLString key(kind);
        int at = resources->findKey(key);
        if (at < 0) {
            resources->add(key, m);
            continue;
        }
        ZSLValue old = resources->valueAt(at);
        if (old->isList()) {
            // Nothing is put back into resources here: this relies on valueAt giving a handle to
            // the stored list itself.
            static_cast<ZSLListRep*>(old.rep())->add(m);
        } else {
            ZSLList both;
            both->add(old);
            both->add(m);
            // The key is already present; the step relies on add replacing the map stored under
            // it.
            resources->add(key, both);
        }
    }
    if (resources->size() > 0) map->add(ZSLString("resource"), resources);
}
} // namespace

// Builds the map from the identity outwards: bus and class, names, the parent device, then driver
// and resources. Most entries go through addString, so what the library cannot name is simply
// missing.
ZSLValue hwDeviceMap(const hd_t* d, const hd_t* list, unsigned count) {
    ZSLMap map;
    // Each flag counts only together with its own bus; the same key serves both.
    if (d->bus == bus_pci && (d->flags & pci_flag_agp)) addString(map, "cardtype", "AGP");
    if (d->bus == bus_isa && (d->flags & pnp_flag_pnp)) addString(map, "cardtype", "PnP");
    addString(map, "bus", hd_bus_name(d->bus));
    addString(map, "baseclass", hd_class_name(d->base_class));
    addString(map, "subclass", hd_sub_class_name(d->base_class, d->sub_class));
    // Sub-classes 3 and 5 are the ones that HwProbe's path table calls "cpu" and "bios".
    if (d->base_class == bc_internal && d->sub_class == 3) addProcessorEntries(map, d);
    if (d->base_class == bc_internal && d->sub_class == 5) addBiosEntries(map, d);
    // A name found by the probe itself wins over the one looked up by number; the next three
    // entries follow the same rule.
    addString(map, "device", d->dev_name ? d->dev_name : hd_device_name(d->vendor, d->device));
    addString(map, "vendor", d->vend_name ? d->vend_name : hd_vendor_name(d->vendor));
    addString(map, "sub_device",
              d->sub_dev_name
                  ? d->sub_dev_name
                  : hd_sub_device_name(d->vendor, d->device, d->sub_vendor, d->sub_device));
    addString(map, "sub_vendor",
              d->sub_vend_name ? d->sub_vend_name : hd_vendor_name(d->sub_vendor));
    // Unlike the names above, "rev" is always present: without a text the number is entered, still
    // as a string, so readers see one type.
    if (d->rev_name)
        addString(map, "rev", d->rev_name);
    else
        map->add(ZSLString("rev"), ZSLString(std::to_string(static_cast<int>(d->rev))));
    // Zero means no compatible vendor. The device number is looked up within that vendor, so it is
    // not tried alone.
    if (d->compat_vendor) {
        addString(map, "compat_vendor", hd_vendor_name(d->compat_vendor));
        if (d->compat_device)
            addString(map, "compat_device", hd_device_name(d->compat_vendor, d->compat_device));
    }
    // Only towards lower indices, so that a cycle of attachments ends.
    if (d->attached_to > 0 && d->attached_to < d->index && d->attached_to <= count) {
        // attached_to counts from one: a value of 2 reads list[1]. For the recursion to end, the
        // record at position n - 1 must carry index n, since only then does every step go to a
        // lower index. The parent's map holds its own parent in turn, so a chain becomes nested
        // maps.
        ZSLValue parent = hwDeviceMap(&list[d->attached_to - 1], list, count);
        if (!parent.isNull() && parent->isMap() &&
            static_cast<ZSLMapRep*>(parent.rep())->size() > 0)
            map->add(ZSLString("attached_to"), parent);
    }
    addString(map, "dev_name", d->unix_dev_name);
    addDriverMap(map, d);
    addResources(map, d);
    if (map->size() == 0) return ZSLNull();
    return map;
}
