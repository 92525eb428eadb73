#!/usr/bin/env bash
# Reads .bybus.pci through ag_hwprobe on a hardware root of 256 PCI
# functions with 256-byte configuration spaces and a 30,000-line name list,
# side by side with lspci -vmm over a dump of the same functions and a
# pci.ids of the same names.  Reads nothing of the machine.
# usage: bench/hwprobe/pci.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

python3 - "$t" <<'PY'
import os, struct, sys
t = sys.argv[1]
hw = t + "/root"
os.makedirs(hw + "/lib/Zarn2")
# 1,000 vendors of 29 devices each: 30,000 lines; the probed functions
# use ids spread over the whole list, so that lookups walk it.
ours, ids = [], []
for v in range(1000):
    vendor = 0x1000 + v
    ours.append("%04x Vendor %d" % (vendor, v)); ids.append("%04x  Vendor %d" % (vendor, v))
    for d in range(29):
        ours.append("\t%04x [x|SRV%d] Device %d of %d" % (d, d, d, v))
        ids.append("\t%04x  Device %d of %d" % (d, d, v))
open(hw + "/lib/Zarn2/id_list", "w").write("\n".join(ours) + "\n")
open(t + "/pci.ids", "w").write("\n".join(ids) + "\n")
lines, dump = [], []
for n in range(256):
    bus, slot = n // 32, n % 32
    vendor, device = 0x1000 + (n * 997) % 1000, n % 29
    c = bytearray(256)
    struct.pack_into("<HHH", c, 0, vendor, device, 3)
    c[8], c[0x0a], c[0x0b] = 1, 0, 3
    struct.pack_into("<III", c, 0x10, 0xe0000000 + n * 0x100000, 0xd001 + n * 0x100, 0)
    struct.pack_into("<HH", c, 0x2c, vendor, device)
    c[0x3c] = 11
    d = "%s/proc/bus/pci/%02x" % (hw, bus)
    os.makedirs(d, exist_ok=True)
    open("%s/%02x.0" % (d, slot), "wb").write(bytes(c))
    lines.append("%04x\t%04x%04x\t%x\t%x\t%x\t0\t0\t0\t0\t0\t" % (
        bus << 8 | slot << 3, vendor, device, 11, 0xe0000000 + n * 0x100000, 0xd001 + n * 0x100)
        + "\t".join(["0"] * 7) + "\n")
    dump.append("%02x:%02x.0 Device" % (bus, slot))
    for row in range(16):
        dump.append("%02x: " % (row * 16) + " ".join("%02x" % b for b in c[row * 16:row * 16 + 16]))
    dump.append("")
open(hw + "/proc/bus/pci/devices", "w").write("".join(lines))
open(t + "/dump", "w").write("\n".join(dump) + "\n")
PY
printf '(Read(.bybus.pci))\n(result(nil))\n' >"$t/req"
mkdir "$t/cwd"
cat >"$t/ours.sh" <<RUN
cd "$t/cwd" && Z2_HWROOT="$t/root" "$z2" ag_hwprobe stdio -f "$t/log" <"$t/req" >/dev/null
RUN
ours=$(cd "$t/cwd" && Z2_HWROOT="$t/root" "$z2" ag_hwprobe stdio -f "$t/log" <"$t/req" | tail -1)
echo "ag_hwprobe: $(grep -o '"device":' <<<"$ours" | wc -l) devices named, e.g. $(grep -o '"device":"[^"]*"' <<<"$ours" | sed -n 256p)"
echo "lspci:      $(lspci -vmm -F "$t/dump" -i "$t/pci.ids" | grep -c '^Device:') devices, e.g. $(lspci -vmm -F "$t/dump" -i "$t/pci.ids" | grep '^Device:' | sed -n 256p)"
hyperfine -N --warmup 3 --runs 20 \
  -n "ag_hwprobe Read(.bybus.pci)" "bash $t/ours.sh" \
  -n "lspci -vmm -F DUMP -i IDS" "lspci -vmm -F $t/dump -i $t/pci.ids" \
  -n "bash (start-up floor)" "bash -c true"
