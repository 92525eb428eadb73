#!/usr/bin/env bash
# Bounded fuzzing of the parsers of tessick (configuration file, superblock)
# and lannet (help file, menu script), 30 seconds each.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ missing: fuzzing skipped"; exit 0; }
b=build-utils18-fuzz
CC=clang CXX=clang++ cmake -S . -B "$b" -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF >/dev/null
cmake --build "$b" -j"$(nproc)" --target tessick_fuzz lannet_fuzz
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir "$seeds/tessick" "$seeds/lannet"
printf 'raiddev /dev/md0\nraid-level 5\nnr-raid-disks 3\nnr-spare-disks 0\nchunk-size 4\nparity-algorithm left-symmetric\ndevice a\nraid-disk 0\ndevice b\nparity-disk\nspare-disk\n' >"$seeds/tessick/raidtab"
{ cat utils/lannet/tests/help.txt; printf '\0'; grep -v '^source' utils/lannet/tests/script.in; } >"$seeds/lannet/menu"
"$b/utils/tessick/tessick_fuzz" -max_total_time=30 -close_fd_mask=3 "$seeds/tessick"
"$b/utils/lannet/lannet_fuzz" -max_total_time=30 -close_fd_mask=3 "$seeds/lannet"
