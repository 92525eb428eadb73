#!/usr/bin/env bash
# ag_fdisk on the path scripts take: Read(.hda.partitions) and a four-change
# Write on a 2 GiB image, beside sfdisk doing the same (dump; write a layout).
# The agent's floor is the partitioner's dialogue: its poll interval of
# 50 ms after each prompt.  Runs in a private root, where /dev/hda is an
# image file and /lib/Zarn2/bin/fdisk the wrapper.
# usage: fdisk.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export ZARN_BIND="$build"
source "$root/tests/private-self.sh" -w /lib/Zarn2 -- "$build"
command -v hyperfine >/dev/null || { echo "hyperfine missing (./install.sh bench)" >&2; exit 1; }
z2=$build/z2brasko/runtime/z2brasko
work=$(mktemp -d)
trap 'umount "$work/keep/null" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/keep"
touch "$work/keep/null"
mount --bind /dev/null "$work/keep/null"
mount -t tmpfs -o mode=755 zarn-bench-dev /dev
touch /dev/null
mount --bind "$work/keep/null" /dev/null
mkdir -p /lib/Zarn2/bin
install -m 755 "$root/z2brasko/agents/fdisk/fdisk-wrapper.sh" /lib/Zarn2/bin/fdisk

cat >"$work/fresh.sh" <<'RUN'
rm -f /dev/hda
truncate -s 2G /dev/hda
printf 'n\np\n1\n1\n100\nn\ne\n2\n101\n261\nn\nl\n101\n150\nw\n' | /lib/Zarn2/bin/fdisk /dev/hda >/dev/null 2>&1
RUN
bash "$work/fresh.sh"
sfdisk -d /dev/hda >"$work/layout"
cat >"$work/read.sh" <<RUN
printf '%s\n' '(Read(.hda.partitions))' '(result(nil))' | $z2 ag_fdisk stdio -f $work/log
RUN
# Delete 5, make two logical partitions, leave 3 alone.
cat >"$work/write.sh" <<RUN
printf '%s\n' '(Write(.hda.partitions, [\$["nr":5, "delete":true], \$["nr":5, "create":true, "type":\`logical, "fsid":130, "region":[100, 20]], \$["nr":6, "create":true, "type":\`logical, "fsid":131, "region":[120, 20]], \$["nr":3, "create":false]]))' '(result(nil))' | $z2 ag_fdisk stdio -f $work/log
RUN
hyperfine --warmup 1 --runs 10 --export-markdown "$work/read.md" \
  -n "ag_fdisk Read(.hda.partitions)" "bash $work/read.sh >/dev/null" \
  -n "sfdisk -d" "sfdisk -d /dev/hda >/dev/null"
hyperfine --runs 10 --prepare "bash $work/fresh.sh" --export-markdown "$work/write.md" \
  -n "ag_fdisk four-change Write" "bash $work/write.sh >/dev/null" \
  -n "sfdisk < layout" "sfdisk -q /dev/hda < $work/layout >/dev/null"
cat "$work/read.md" "$work/write.md"
bash "$work/fresh.sh"
/usr/bin/time -f 'one Write: %e s wall, %U s user, %S s system' bash "$work/write.sh" | tail -n 1
sfdisk -d /dev/hda | grep '^/dev/'
