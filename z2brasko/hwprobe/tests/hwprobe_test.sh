#!/usr/bin/env bash
# ag_hwprobe end to end through the program, always on a hardware root
# (Z2_HWROOT) and from an empty working directory: path forms, selections,
# device maps of PCI functions, IDE and SCSI drives and CD-ROMs, disks from
# /sys/block, the name list's place, a machine without devices and a
# captured tree.
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
source "$ZARN_TESTS_DIR/check.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
FIX=$HERE/fixtures
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir "$T/cwd"

# agent ROOT REQUEST...: the answers of one run, one per line; the log is
# in $T/log, standard error in $T/err.
agent() {
  local root=$1
  shift
  rm -f "$T/log"
  (cd "$T/cwd" && printf '%s\n' "$@" '(result(nil))' |
    Z2_HWROOT=$root Z2DEBUG=1 timeout 20 "$Z2" ag_hwprobe stdio -f "$T/log" 2>"$T/err" | tail -n +2)
}
# logged LEVEL NUMBER TEXT: the last run's log has that entry
logged() { grep -F ":probe[$2] $3" "$T/log" | grep -qF "<$1> "; }
# names KEY: the values of "KEY":"..." in standard input, one per line
names() { grep -o "\"$1\":\"[^\"]*\"" | sed 's/.*:"\(.*\)"/\1/'; }

D=$FIX/drives
# Path forms: Dir at each level, unknown and trailing components.
expect_eq "Dir forms" "$(agent "$D" '(Dir(.))' '(Dir(.byclass.storage))' '(Dir(.bybus.pci))' \
  '(Dir(.byclass.mouse))' '(Dir(.again))' '(Dir(.byclass.storage.ide))')" \
  '(["bybus", "byclass", "again"])
(["scsi", "ide", "floppy", "ipi", "raid", "other"])
(nil)
(["ps2", "serial", "bus"])
(nil)
(nil)'
expect_eq "Dir of .bybus" "$(agent "$D" '(Dir(.bybus))')" '(["none", "isa", "eisa", "mc", "pci", "pcmcia", "nubus", "cardbus", "other", "ps2", "serial", "parallel", "floppy", "scsi", "ide"])'
classes=$(agent "$D" '(Dir(.byclass))')
expect_eq "Dir of .byclass" "$classes" '(["none", "storage", "network", "display", "multimedia", "memory", "bridge", "comm", "system", "input", "docking", "processor", "serial", "other", "monitor", "internal", "modem", "isdn", "ps2", "mouse", "storage_device"])'
out=$(agent "$D" '(Read(.bybus.scsi))' '(Read(.bybus.scsi.anything.more))' '(Read(.bybus.nosuch))' \
  '(Read(.byclass.storage_device.cdrom.x))' '(Dir(.bybus.nosuch.x))' '(Read(.nosuch))')
expect_eq "trailing components ignored" "$(sed -n 1p <<<"$out")" "$(sed -n 2p <<<"$out")"
expect_eq "unknown components" "$(sed -n 3p <<<"$out")|$(sed -n 5,6p <<<"$out" | tr '\n' ' ')" "(nil)|(nil) (nil) "
logged 2 10 "Unrecognized path '.bybus.nosuch'" || fail "message 10 for Read"
logged 2 10 "Unrecognized path '.bybus.nosuch.x'" || fail "message 10 for Dir"
logged 2 10 "Unrecognized path '.nosuch'" || fail "message 10 at the top"
logged 0 6 "Read (.bybus.scsi.anything.more)" || fail "message 6"
logged 0 9 "checkPath (.bybus.scsi.anything.more)" || fail "message 9"
logged 0 11 "checkPath (cidx 1, len 4)" || fail "message 11: pci stops the walk"
logged 0 11 "checkPath (cidx 2, len 4)" || fail "message 11: cdrom at the third level"
grep -qF ':probe[13] --> checkPath ([$["bus":"SCSI"' "$T/log" || fail "message 13"

# Selections by class and sub-class; CD-ROMs found before (IDE, SCSI) or not.
out=$(agent "$D" '(Read(.byclass.storage_device.cdrom))' '(Read(.byclass.storage_device.disk))' \
  '(Read(.byclass.storage_device.tape))' '(Read(.byclass.storage_device.floppy))' \
  '(Read(.byclass.storage_device.other))' '(Read(.byclass.network))' '(Read(.byclass.storage_device))')
expect_eq "cdrom" "$(sed -n 1p <<<"$out" | names dev_name | tr '\n' ' ')" "/dev/hdb /dev/hde /dev/sr0 /dev/hdx "
expect_eq "disk" "$(sed -n 2p <<<"$out" | names dev_name | tr '\n' ' ')" "/dev/hda /dev/sda /dev/sdb /dev/sdc "
expect_eq "tape" "$(sed -n 3p <<<"$out" | names dev_name | tr '\n' ' ')" "/dev/hdd /dev/st0 "
expect_eq "floppy" "$(sed -n 4p <<<"$out" | names dev_name | tr '\n' ' ')" "/dev/hdc "
expect_eq "other" "$(sed -n 5p <<<"$out" | names dev_name | tr '\n' ' ')" "/dev/sg3 "
expect_eq "empty class" "$(sed -n 6p <<<"$out")" "(nil)"
expect_eq "class map keys" "$(sed -n 7p <<<"$out" | grep -o '"[a-z]*":\[' | tr '\n' ' ')" '"disk":[ "tape":[ "cdrom":[ "floppy":[ "other":[ '
expect_eq "kernel-only CD-ROM" "$(sed -n 1p <<<"$out" | sed 's/.*\$\["bus":"None"/$["bus":"None"/')" \
  '$["bus":"None", "baseclass":"Mass Storage Device", "subclass":"Mass Storage Device", "rev":"0", "dev_name":"/dev/hdx"]])'
expect_eq "drive the CD-ROM list lacks" "$(cat "$T/err")" 'cd drive "/dev/hde" not in cd list???'

# Whole maps of IDE and SCSI drives: media, model, geometry, capacity
# (0x7fffffff is none), cache, identify texts, SCSI names and geometry.
out=$(agent "$D" '(Read(.bybus.ide))' '(Read(.bybus.scsi))')
expect_eq "IDE maps" "$(sed -n 1p <<<"$out")" "$(cat "$HERE/expected/drives-ide")"
expect_eq "SCSI maps" "$(sed -n 2p <<<"$out")" "$(cat "$HERE/expected/drives-scsi")"

# .bybus leaves out buses without devices; the root reads everything and
# probes again; .again answers true; Write changes nothing.
out=$(agent "$D" '(Read(.bybus))' '(Read(.))' '(Read(.again))' '(Write(.bybus, 1))' '(Read(.bybus.ide))')
expect_eq ".bybus keys" "$(sed -n 1p <<<"$out" | grep -o '"[a-z]*":\[\$' | tr '\n' ' ')" '"none":[$ "scsi":[$ "ide":[$ '
expect_eq "root keys" "$(sed -n 2p <<<"$out" | grep -o '^(\$\["bybus"\|, "byclass":\$\["storage"\|, "again":true\]' | tr '\n' '|')" '($["bybus"|, "byclass":$["storage"|, "again":true]|'
expect_eq "again and Write" "$(sed -n 3,4p <<<"$out" | tr '\n' ' ')" "(true) (nil) "
expect_eq "list after Write" "$(sed -n 5p <<<"$out")" "$(cat "$HERE/expected/drives-ide")"
logged 0 7 "Write (.bybus:1)" || fail "message 7"
logged 2 8 "read-only" || fail "message 8"
logged 0 12 'Read(.bybus.isa) -> nil' || fail "message 12 (nil)"

# A machine where every file is missing: only the memory and BIOS devices,
# which are made in any case; Dir answers as always.
mkdir "$T/empty"
expect_eq "no devices" "$(agent "$T/empty" '(Read(.bybus))' '(Read(.again))' '(Dir(.))')" \
  '($["none":[$["bus":"None", "baseclass":"Internally Used Class", "subclass":"Internally Used Class", "rev":"0"], $["bus":"None", "baseclass":"Internally Used Class", "subclass":"Internally Used Class", "apm_supported":false, "apm_enabled":false, "rev":"0"]]])
(true)
(["bybus", "byclass", "again"])'

# The machine's fixed parts: system devices from the resource tables'
# owners, processors, memory from /proc/kcore, floppies from nvram attached
# to their controller, network interfaces.
cp -r "$FIX/system" "$T/system"
truncate -s $((64 * 1024 * 1024 + $(getconf PAGESIZE))) "$T/system/proc/kcore"
expect_eq "system maps" "$(agent "$T/system" '(Read(.bybus))')" "$(cat "$HERE/expected/system-bybus")"
expect_eq "system classes" "$(agent "$T/system" '(Read(.byclass.internal))' | grep -o '"[a-z]*":\[' | tr '\n' ' ')" \
  '"memory":[ "cpu":[ "fpu":[ "bios":[ '
# Monitor and BIOS from the boot option: names and display driver from the
# built-in list, size in cm, established and standard timings, APM.
expect_eq "monitor and BIOS" "$(agent "$T/system" '(Read(.byclass.monitor))' '(Read(.byclass.internal.bios))')" \
  '([$["bus":"None", "baseclass":"Monitor", "subclass":"Monitor", "device":"A", "vendor":"C", "rev":"0", "display":$["width":1280, "height":1024, "min_vsync":30, "max_vsync":64, "min_hsync":50, "max_hsync":100, "bandwidth":85], "resource":$["size":$["unit":"cm", "x":36, "y":29], "monitor_resol":[$["width":720, "height":400, "vfreq":70], $["width":720, "height":400, "vfreq":88], $["width":640, "height":480, "vfreq":60], $["width":640, "height":480, "vfreq":67], $["width":640, "height":480, "vfreq":85]]]]])
([$["bus":"None", "baseclass":"Internally Used Class", "subclass":"Internally Used Class", "apm_supported":true, "apm_enabled":true, "rev":"0"]])'
# Serial lines of the serial driver keep their own ranges (with the length
# from the resource table); the kernel's other serial range makes a device
# of its own; the PS/2 controller's counted interrupt makes a PS/2 mouse.
expect_eq "serial lines and PS/2 mouse" "$(agent "$T/system" '(Read(.byclass.comm.ser))' '(Read(.bybus.ps2))')" \
  '([$["bus":"None", "baseclass":"Communication controller", "subclass":"Communication controller", "device":"16550A", "rev":"0", "dev_name":"/dev/ttyS0", "resource":$["io":$["start":1016, "length":8, "mode":"rw", "active":true], "irq":$["irq":4]]], $["bus":"None", "baseclass":"Communication controller", "subclass":"Communication controller", "rev":"0", "resource":$["io":$["start":760, "length":8, "mode":"rw", "active":true]]]])
([$["bus":"PS/2", "baseclass":"Mouse", "subclass":"Mouse", "device":"G", "vendor":"P", "rev":"0", "attached_to":$["bus":"None", "baseclass":"PS/2 Controller", "subclass":"PS/2 Controller", "rev":"0", "resource":$["irq":$["irq":12]]], "dev_name":"/dev/psaux", "mouse":$["xf86":"ps/2", "gpm":"ps2"]]])'
# Legacy controllers merge into the PCI functions: the kernel's ide0 and
# vga+ ranges land in the one IDE and the one VGA controller.
python3 "$HERE/make-pci-tree.py" "$T/legacy"
cp -r "$FIX/system/proc/ioports" "$FIX/system/proc/interrupts" "$T/legacy/proc/"
out=$(agent "$T/legacy" '(Read(.byclass.storage.ide))' '(Read(.byclass.display.vga))')
expect_eq "ide0 merged" "$(sed -n 1p <<<"$out" | grep -o '"start":[0-9]*, "length":[0-9]*' | tr '\n' ' ')" \
  '"start":65440, "length":0 "start":496, "length":8 "start":1014, "length":1 "start":59392, "length":0 "start":368, "length":8 "start":886, "length":1 '
expect_eq "interrupt merged once" "$(sed -n 1p <<<"$out" | grep -o '"irq":\$\["irq":[0-9]*\]')" '"irq":$["irq":14]'
expect_eq "vga+ merged" "$(sed -n 2p <<<"$out" | grep -o '"start":960, "length":32')" '"start":960, "length":32'

# PCI: header ids matching or not, I/O and memory kinds by command bits,
# capabilities, header type 2, a 64-bit base address, names and drivers from
# the name list below the root; a list in the working directory is ignored.
python3 "$HERE/make-pci-tree.py" "$T/pci"
printf 'B 04 From the working directory\n' >"$T/cwd/id_list"
expect_eq "PCI maps" "$(agent "$T/pci" '(Read(.bybus.pci))')" "$(cat "$HERE/expected/pci")"
rm "$T/cwd/id_list"
expect_eq "PCI by class" "$(agent "$T/pci" '(Read(.byclass.bridge))' '(Read(.byclass.storage.ide))' \
  '(Read(.byclass.network))' '(Read(.byclass.none))' | names device | tr '\n' '|')" \
  "440BX/ZX - 82443BX/ZX Host bridge|PCI1130|82371AB PIIX4 IDE|RTL-8139|VIA IDE|"

# SCSI disks after /dev/sdz.
mkdir -p "$T/many/proc/scsi"
for i in $(seq 0 27); do
  printf 'Host: scsi0 Channel: 00 Id: %02d Lun: 00\n  Type:   Direct-Access\n' "$i"
done >"$T/many/proc/scsi/scsi"
expect_eq "disk names" "$(agent "$T/many" '(Read(.bybus.scsi))' | names dev_name | sed -n '1p;26,28p' | tr '\n' ' ')" \
  "/dev/sda /dev/sdz /dev/sdaa /dev/sdab "

# ISA Plug-and-Play cards from the port simulator: the interface with its
# three ports and a logical device with the names and resources it reports.
mkdir -p "$T/pnp/sim/isapnp"
cat >"$T/pnp/sim/isapnp/card1" <<'CARD'
serial 0e 8c 00 24 78 56 34 12
resource 82 0a 00 53 6f 75 6e 64 20 43 61 72 64 15 0e 8c 00 25 00 1c 41 d0 b0 20
resource 47 01 20 02 80 02 20 10 82 04 00 50 61 72 74 79 00
card 20=01
ldev 0 30=01 60=02 61=20 70=05 74=01 75=04
CARD
expect_eq "ISA PnP" "$(agent "$T/pnp" '(Read(.bybus.isa))')" \
  '([$["bus":"ISA", "baseclass":"Internally Used Class", "subclass":"Internally Used Class", "rev":"0", "resource":$["io":[$["start":633, "length":1, "mode":"w", "active":true], $["start":2681, "length":1, "mode":"w", "active":true], $["start":515, "length":1, "mode":"r", "active":true]]]], $["cardtype":"PnP", "bus":"ISA", "baseclass":"Multimedia controller", "subclass":"Multimedia controller", "device":"Sound Card", "sub_device":"Part", "rev":"0", "compat_vendor":"P", "resource":$["io":$["start":544, "length":16, "mode":"rw", "active":true], "irq":$["irq":5], "dma":$["dma":1]]]])'

# Today's kernels have no /proc/ide or /proc/scsi: the disks come from
# /sys/block (virtio, SATA, NVMe, a CD-ROM drive by its SCSI type; no loop
# device, no partition), or from /sys/class/block when that is missing.
# Where /proc/scsi exists it alone names the disks.
K=$FIX/disks
expect_eq "disks from /sys/block" "$(agent "$K" '(Read(.byclass.storage_device))')" "$(cat "$HERE/expected/disks")"
expect_eq "disks: nothing on standard error" "$(cat "$T/err")" ""
cp -r "$K" "$T/disks"
rm -r "$T/disks/sys/block"
expect_eq "disks from /sys/class/block" "$(agent "$T/disks" '(Read(.byclass.storage_device))')" "$(cat "$HERE/expected/disks")"
mkdir "$T/disks/proc/scsi"
printf 'Host: scsi0 Channel: 00 Id: 00 Lun: 00\n  Type:   Direct-Access\n' >"$T/disks/proc/scsi/scsi"
expect_eq "old sources first" "$(agent "$T/disks" '(Read(.byclass.storage_device))' | names dev_name | tr '\n' ' ')" "/dev/sda /dev/sr0 "

# A tree captured from a machine of today: 64-bit base addresses read as one.
expect_eq "captured PCI" "$(agent "$FIX/captured" '(Read(.bybus.pci))')" "$(cat "$HERE/expected/captured-pci")"
finish
