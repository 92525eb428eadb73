#!/usr/bin/env bash
# Times tessick over a level-5 set of three 1 GiB image members, side by side
# with cat of the same files to /dev/null (the read floor).
# usage: bench/tessick/run.sh [BUILD-DIR] [MEMBER-MB]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
mb=${2:-1024}
tessick=$build/utils/tessick/tessick
mkset=$build/utils/tessick/tests/tessick-mkset
dir=$(mktemp -d "${TMPDIR:-/tmp}/tessick-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$mkset" --level 5 --chunk 64 --kb $((mb * 1024)) m0 m1 m2
printf 'raiddev /dev/md0\nraid-level 5\nnr-raid-disks 3\nnr-spare-disks 0\nchunk-size 64\nparity-algorithm left-symmetric\ndevice m0\ndevice m1\ndevice m2\n' >raidtab
: >empty-mtab
# tessick reads /etc/mtab; the bench runs on the machine as it is.
hyperfine --warmup 1 --runs 5 \
  --command-name "tessick --quiet (3 x ${mb} MiB)" "$tessick --quiet raidtab >/dev/null 2>&1" \
  --command-name "cat (3 x ${mb} MiB)" "cat m0 m1 m2 >/dev/null"
