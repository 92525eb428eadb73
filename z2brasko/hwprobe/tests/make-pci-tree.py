#!/usr/bin/env python3
"""Writes a hand-made PCI tree below ROOT for the hardware-probe tests: the
kernel's list, configuration spaces (binary, 256 bytes) and a name list.
    make-pci-tree.py ROOT"""
import os
import struct
import sys

root = sys.argv[1]


def write(path, data, mode="wb"):
    full = root + path
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, mode) as f:
        f.write(data)


# bus, slot, function, vendor, device, irq, list BARs (6), config fields
functions = [
    # host bridge with an AGP capability behind a power-management one
    dict(at=(0, 0, 0), id=(0x8086, 0x7190), irq=0, bars=[0xe0000008, 0, 0, 0, 0, 0],
         cfg=dict(cmd=0x0006, cls=(6, 0, 0), rev=3, bars=[0xe0000008], caps=[(0xa0, 1), (0xc0, 2)])),
    # IDE controller decoding I/O
    dict(at=(0, 7, 1), id=(0x8086, 0x7111), irq=14, bars=[0, 0, 0, 0, 0xffa1, 0],
         cfg=dict(cmd=0x0005, cls=(1, 1, 0x80), rev=1, bars=[0, 0, 0, 0, 0xffa1])),
    # network card with decoding off: both ranges undecoded
    dict(at=(0, 11, 0), id=(0x10ec, 0x8139), irq=11, bars=[0xe801, 0xe1000000, 0, 0, 0, 0],
         cfg=dict(cmd=0x0000, cls=(2, 0x80, 0), rev=0x10, bars=[0xe801, 0xe1000000],
                  sub=(0x10ec, 0x8139))),
    # the list's ids differ from the configuration header: the list's values stay
    dict(at=(0, 12, 0), id=(0x1106, 0x0561), irq=0, bars=[0xd801, 0, 0, 0, 0, 0],
         cfg=dict(id=(0x1106, 0x0571), cmd=0x0001, cls=(1, 1, 0x8a), rev=6, bars=[0xd801])),
    # no configuration file at all
    dict(at=(0, 13, 0), id=(0x1106, 0x0571), irq=5, bars=[0, 0, 0, 0, 0, 0], cfg=None),
    # display card: 64-bit prefetchable memory and I/O, AGP
    dict(at=(1, 0, 0), id=(0x1002, 0x4758), irq=16, bars=[0x10000000c, 0, 0xd001, 0, 0, 0],
         cfg=dict(cmd=0x0003, cls=(3, 0, 0), rev=0x5c, bars=[0x0000000c, 0x1, 0xd001],
                  sub=(0x1002, 0x0008), caps=[(0x50, 1), (0x60, 2)])),
    # CardBus bridge (header type 2): sub ids at 0x40, base addresses ignored
    dict(at=(2, 0, 0), id=(0x104c, 0xac12), irq=10, bars=[0x10000000, 0, 0, 0, 0, 0],
         cfg=dict(hdr=2, cmd=0x0007, cls=(6, 7, 0), rev=1, bars=[0x20000000],
                  sub=(0xdead, 0xbeef), sub2=(0x1028, 0x0089))),
]

lines = []
for f in functions:
    bus, slot, func = f["at"]
    vendor, device = f["id"]
    values = [bus << 8 | slot << 3 | func, vendor << 16 | device, f["irq"]] + f["bars"] + [0]
    # today's kernel lists sizes and the driver after the ten values
    lines.append("\t".join("%x" % v for v in values) + "\t" + "\t".join(["0"] * 7) + "\tdriver\n")
    cfg = f["cfg"]
    if cfg is None:
        continue
    c = bytearray(256)
    cv, cd = cfg.get("id", f["id"])
    struct.pack_into("<HHH", c, 0, cv, cd, cfg["cmd"])
    c[0x08] = cfg["rev"]
    c[0x09], c[0x0a], c[0x0b] = cfg["cls"][2], cfg["cls"][1], cfg["cls"][0]
    c[0x0e] = cfg.get("hdr", 0) | 0x80
    for i, b in enumerate(cfg["bars"]):
        struct.pack_into("<I", c, 0x10 + 4 * i, b)
    if "sub" in cfg:
        struct.pack_into("<HH", c, 0x2c, *cfg["sub"])
    if "sub2" in cfg:
        struct.pack_into("<HH", c, 0x40, *cfg["sub2"])
    caps = cfg.get("caps", [])
    if caps:
        c[0x34] = caps[0][0]
        for n, (at, cap) in enumerate(caps):
            c[at] = cap
            c[at + 1] = caps[n + 1][0] if n + 1 < len(caps) else 0
    write("/proc/bus/pci/%02x/%02x.%x" % (bus, slot, func), bytes(c))
write("/proc/bus/pci/devices", "".join(lines).encode())
write("/lib/Zarn2/id_list", b"""B 04 PCI
C 001 Mass storage controller
\t01 IDE interface
C 002 Network controller
\t80 Network controller
C 003 Display controller
\t00 VGA compatible controller
C 006 Bridge
\t00 Host bridge
\t07 CardBus bridge
8086 Intel Corporation
\t7190 440BX/ZX - 82443BX/ZX Host bridge
\t7111 [M|piix|options piix\\tdma=1] 82371AB PIIX4 IDE
10ec Realtek
\t8139 [i|8139too io=<io0> irq=<irq0>] RTL-8139
1106 VIA Technologies
\t0561 VIA IDE
1002 ATI
\t4758 [x|MACH64|3d|1f|135] Mach64 GX
\t\t00081002 Mach64 board
1028 Dell
104c Texas Instruments
\t0ac12 PCI1130
S 1028 Dell
\t0089 generic Dell sub-device
""")
