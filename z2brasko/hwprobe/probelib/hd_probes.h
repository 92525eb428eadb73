// The probes of the library; each appends its devices to the list.
#pragma once

#include <string>

#include "hd.h"

void hd_probe_pci(const hd_query* query);
void hd_probe_ide(const hd_query* query);
void hd_probe_scsi(const hd_query* query);
void hd_probe_sysblock(const hd_query* query);
void hd_probe_cdrom(const hd_query* query);

void hd_probe_sys_resources(const hd_query* query);
void hd_probe_legacy(const hd_query* query);
void hd_probe_cpu(const hd_query* query);
void hd_probe_memory(const hd_query* query);
void hd_probe_floppy(const hd_query* query);
void hd_probe_net(const hd_query* query);
unsigned hd_cpu_clock(unsigned mhz);
void hd_probe_monitor(const hd_query* query);
void hd_probe_bios(const hd_query* query);
void hd_probe_serial(const hd_query* query);
void hd_probe_mouse(const hd_query* query);
void hd_probe_isapnp(const hd_query* query);

// What a serial line answered after power-up: whether it is a mouse and
// the Plug-and-Play packet found in it, if any.
struct hd_mouse_answer {
    bool mouse = false, packet = false;
    unsigned bits = 0, revision = 0;
    std::string id;
    size_t garbage = 0, plain = 0, packet_at = 0, packet_length = 0;
};
hd_mouse_answer hd_mouse_analyse(const unsigned char* bytes, size_t n, unsigned debug);

// Whether some PCI device of the list is on the special-EIDE or the
// PCMCIA-bridge table.
bool hd_has_special_eide();
bool hd_has_pcmcia_bridge();
