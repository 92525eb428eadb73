#!/usr/bin/env bash
# A whole probe, Read(.bybus) through ag_hwprobe, on a hardware root with
# the resource tables, processors, memory, floppies, interfaces and boot
# option of the test fixture, four fake serial lines (two mice, one 7-bit
# packet, one silent), a fake PS/2 mouse answering the status request and
# the ISA Plug-and-Play port simulator with one card and with none; beside
# lshw -short on this machine, for scale.  The waits the probe must make:
# four speeds of 100 ms, 200 ms power-down, the 200-ms read window, 10 ms
# for the PS/2 answer: 810 ms; then the isolation: with one card 41 ms at
# the first read port, 1 ms pause and 39 ms finding no further card (891 ms
# in all); without cards 41 ms at each of twenty read ports (1630 ms).
# usage: bench/hwprobe/full.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

cp -r "$root/z2brasko/hwprobe/tests/fixtures/system" "$t/root"
truncate -s $((64 * 1024 * 1024)) "$t/root/proc/kcore"
# No counted PS/2 interrupt: the probe asks the mouse.
sed -i 's/^ 12:        300/ 12:          0/' "$t/root/proc/interrupts"
printf '\xfa\x00\x02\x64' >"$t/root/dev/psaux"
{
  echo 'serinfo:1.0 driver revision:'
  for n in 0 1 2 3; do echo "$n: uart:16550A port:$(printf %X $((0x3f8 - n * 0x100))) irq:4 tx:0 rx:0"; done
} >"$t/root/proc/tty/driver/serial"
printf 'M' >"$t/root/dev/ttyS0"
printf 'M3\x08\x01\x24\x2c\x27\x29\x18\x10\x10\x11\x09' >"$t/root/dev/ttyS1"
printf '(\x01\x24LGI8001)' >"$t/root/dev/ttyS2"
: >"$t/root/dev/ttyS3"
mkdir -p "$t/root/sim/isapnp" "$t/cwd"
cp -r "$t/root" "$t/nocard"
cat >"$t/root/sim/isapnp/card1" <<'CARD'
serial 0e 8c 00 24 78 56 34 12
resource 0a 10 00 82 0a 00 53 6f 75 6e 64 20 43 61 72 64 15 0e 8c 00 24 00
resource 47 01 20 02 80 02 20 10 22 20 00 2a 02 00 79 00
ldev 0 30=01 60=02 61=20 70=05 74=01 75=04
CARD
printf '(Read(.bybus))\n(result(nil))\n' >"$t/req"
for r in root nocard; do
  cat >"$t/$r.sh" <<RUN
cd "$t/cwd" && Z2_HWROOT="$t/$r" "$z2" ag_hwprobe stdio -f "$t/log" <"$t/req" >/dev/null
RUN
done
answer=$(cd "$t/cwd" && Z2_HWROOT="$t/root" "$z2" ag_hwprobe stdio -f "$t/log" <"$t/req" | tail -1)
echo "mice found: $(grep -o '"bus":"PS/2", "baseclass":"Mouse"\|"bus":"Serial", "baseclass":"Mouse"' <<<"$answer" | cut -d'"' -f4 | tr '\n' ' ')"
echo "PnP cards' devices: $(grep -o '"cardtype":"PnP"' <<<"$answer" | wc -l)"
/usr/bin/time -f "ag_hwprobe, one card: %e s wall, %U s user, %S s system" bash "$t/root.sh"
/usr/bin/time -f "ag_hwprobe, no card: %e s wall, %U s user, %S s system" bash "$t/nocard.sh"
hyperfine -N --warmup 1 --runs 10 \
  -n "ag_hwprobe Read(.bybus), one PnP card" "bash $t/root.sh" \
  -n "ag_hwprobe Read(.bybus), no PnP card" "bash $t/nocard.sh" \
  -n "lshw -short (this machine)" "lshw -short -quiet"
