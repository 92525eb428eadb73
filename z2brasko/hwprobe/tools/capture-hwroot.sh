#!/usr/bin/env bash
# Copies this machine's readable kernel files that the hardware probe reads
# into a tree, for use as Z2_HWROOT=DIR; PCI configuration files are copied
# as binary.  Only reads the machine; writes nothing but DIR.
#   capture-hwroot.sh DIR
set -euo pipefail
dir=${1:?usage: capture-hwroot.sh DIR}
mkdir -p "$dir"

# copy PATH: the file's bytes (kernel files report size 0, so read them)
copy() {
  [ -r "$1" ] && [ -f "$1" ] || return 0
  mkdir -p "$dir$(dirname "$1")"
  cat "$1" >"$dir$1" 2>/dev/null || rm -f "$dir$1"
}

for f in /proc/bus/pci/devices /proc/scsi/scsi /proc/sys/dev/cdrom/info /proc/modules \
  /proc/cpuinfo /proc/meminfo /proc/ioports /proc/interrupts /proc/dma /proc/net/dev \
  /proc/nvram /proc/driver/nvram /proc/cmdline /proc/kcore /sys/class/tty/console/active \
  /etc/isapnp.conf /etc/isapnp.gone /lib/Zarn2/id_list; do
  # /proc/kcore is the machine's memory: only its size is of use.
  if [ "$f" = /proc/kcore ]; then continue; fi
  copy "$f"
done
for f in /proc/bus/pci/[0-9a-f]*/*; do copy "$f"; done
for d in /proc/ide/hd?; do
  [ -d "$d" ] || continue
  for f in media model geometry capacity cache identify; do copy "$d/$f"; done
done
# Disks of today's kernels, as plain directories (the probe needs no links).
for b in /sys/block/*; do
  for f in size removable ro serial device/vendor device/model device/rev device/type \
    device/firmware_rev device/serial; do copy "$b/$f"; done
done
echo "captured into $dir"
