#!/usr/bin/env bash
# How the probe's cost grows with its input: ag_hwprobe on hardware roots
# with 1,000, 4,000 and 16,000 network interfaces (/proc/net/dev), PCI
# functions (/proc/bus/pci) and disks (/sys/block), each read through the
# agent; beside them, for scale, awk over the same /proc/net/dev and
# lspci -vmm over a dump of the same PCI functions.  Linear growth means
# 16,000 take at most about 4 times the 4,000 time.  Reads nothing of the
# machine.
# usage: bench/hwprobe/scaling.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir "$t/cwd"

python3 - "$t" <<'PY'
import os, struct, sys
t = sys.argv[1]
for n in (1000, 4000, 16000):
    net = "%s/net%d/proc/net" % (t, n)
    os.makedirs(net)
    with open(net + "/dev", "w") as f:
        f.write("Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n")
        for i in range(n):
            f.write("%6s: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" % ("eth%d" % i))
    pci = "%s/pci%d/proc/bus/pci" % (t, n)
    lines, dump = [], []
    for i in range(n):
        bus, slot, func = i // 256, (i // 8) % 32, i % 8
        c = bytearray(64)
        struct.pack_into("<HHH", c, 0, 0x8086, 0x1000 + i % 64, 3)
        c[0x0b] = 2
        struct.pack_into("<I", c, 0x10, 0xe0000000 + i * 0x1000)
        d = "%s/%02x" % (pci, bus)
        os.makedirs(d, exist_ok=True)
        open("%s/%02x.%x" % (d, slot, func), "wb").write(bytes(c))
        lines.append("%04x\t8086%04x\t0\t%x" % (bus << 8 | slot << 3 | func, 0x1000 + i % 64,
                                               0xe0000000 + i * 0x1000) + "\t0" * 13 + "\n")
        dump.append("%02x:%02x.%x Device" % (bus, slot, func))
        for row in range(4):
            dump.append("%02x: " % (row * 16) + " ".join("%02x" % b for b in c[row * 16:row * 16 + 16]))
        dump.append("")
    open(pci + "/devices", "w").write("".join(lines))
    open("%s/pci%d.dump" % (t, n), "w").write("\n".join(dump) + "\n")
    blocks = "%s/disks%d/sys/block" % (t, n)
    for i in range(n):
        name = "vd" + "".join(chr(97 + (i // 26 ** k) % 26) for k in (2, 1, 0))
        d = "%s/%s" % (blocks, name)
        os.makedirs(d + "/device")
        open(d + "/size", "w").write("%d\n" % (2048 * (i + 1)))
        open(d + "/removable", "w").write("0\n")
        open(d + "/device/vendor", "w").write("0x1af4\n")
PY

printf '(Read(.bybus.none))\n(result(nil))\n' >"$t/net.req"
printf '(Read(.bybus.pci))\n(result(nil))\n' >"$t/pci.req"
printf '(Read(.byclass.storage_device))\n(result(nil))\n' >"$t/disks.req"
args=()
for kind in net pci disks; do
  for n in 1000 4000 16000; do
    cat >"$t/$kind$n.sh" <<RUN
cd "$t/cwd" && Z2_HWROOT="$t/$kind$n" "$z2" ag_hwprobe stdio <"$t/$kind.req" >/dev/null
RUN
    args+=(-n "ag_hwprobe $kind $n" "bash $t/$kind$n.sh")
  done
done
for n in 1000 4000 16000; do
  args+=(-n "awk /proc/net/dev $n" "awk -F: 'NR>2{print \$1}' $t/net$n/proc/net/dev")
  args+=(-n "lspci -vmm -F DUMP $n" "lspci -vmm -F $t/pci$n.dump")
done
hyperfine -N --warmup 1 --runs 5 "${args[@]}"
