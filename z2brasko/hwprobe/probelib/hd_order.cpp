// One probe run: the probes in their fixed order over one device list.
#include "hd_probes.h"

// Runs the probes one after another over a shared list, which is emptied first unless the query
// has opt_keep. Order matters, because a probe may build on earlier records, as the mouse probe
// does with controllers and serial lines. A query for storage sub-class 2 runs the CD-ROM probe
// alone, and one for network interfaces just the network probe.
hd_t* hd_run_probes(unsigned* count, const hd_query* q) {
    if (!q || !(q->options & opt_keep)) hd_release();
    bool classed = q && (q->options & opt_class);
    bool subClassed = q && (q->options & opt_sub_class);
    if (classed && subClassed && q->base_class == bc_storage_device && q->sub_class == 2) {
        hd_probe_cdrom(q);
    } else {
        if (!(classed && q->base_class == bc_network_interface)) {
            hd_probe_floppy(q);
            hd_probe_sys_resources(q);
            hd_probe_cpu(q);
            hd_probe_memory(q);
            hd_probe_monitor(q);
            hd_probe_bios(q);
            hd_probe_isapnp(q);
            hd_probe_pci(q);
            hd_probe_serial(q);
            hd_probe_legacy(q);
            hd_probe_mouse(q);
            hd_probe_ide(q);
            hd_probe_scsi(q);
            hd_probe_sysblock(q);
            hd_probe_cdrom(q);
        }
        hd_probe_net(q);
    }
    if (count) *count = hd_count();
    return hd_list();
}
