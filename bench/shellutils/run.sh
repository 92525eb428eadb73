#!/usr/bin/env bash
# Whole-command timings of install, test and skarvel beside the floors they
# are measured against: dd bs=1M for a large copy, /bin/true for starting a
# program from a shell loop.
# usage: bench/shellutils/run.sh [BUILD_DIR]   (needs hyperfine: ./install.sh bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
INSTALL=$build/utils/install/install
TEST=$build/utils/test/test
SKARVEL=$build/utils/skarvel/skarvel
# tmpfs by default, so that the figures show the programs and not the disk.
default_tmp=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && default_tmp=/dev/shm
work=$(mktemp -d "${TMPDIR:-$default_tmp}/shellutils-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== preparing data in $work"
head -c 1G /dev/urandom >big
mkdir small smalldest
for n in $(seq 1 10000); do printf 'file %d\n' "$n" >"small/f$n"; done
python3 - <<'PY'
import random
random.seed(1)
text = "Grüße aus Köln, schöne Äpfel und Übermaß\r\n".encode("cp437")
line = text * 64
with open("german.txt", "wb") as out:
    size = 0
    while size < 256 << 20:
        out.write(line)
        size += len(line)
PY
: >probe

echo "== install of a 1 GiB file beside dd bs=1M"
hyperfine --warmup 1 --runs 5 \
    --prepare 'rm -f big.dd big.inst' \
    -n 'dd bs=1M' 'dd if=big of=big.dd bs=1M status=none' \
    -n 'install' "$INSTALL big big.inst"

echo "== install of 10,000 small files in one call"
hyperfine --warmup 1 --runs 5 \
    --prepare 'rm -rf smalldest && mkdir smalldest' \
    -n 'install 10000 files' "$INSTALL small/* smalldest"

echo "== skarvel on 256 MiB"
hyperfine --warmup 1 --runs 5 \
    -n 'skarvel to UNIX' "$SKARVEL german.txt german.unix" \
    -n 'skarvel to DOS' "$SKARVEL -d german.unix german.dos"

echo "== test -f in a 10,000-iteration shell loop beside /bin/true"
hyperfine --warmup 1 --runs 5 -N \
    -n '/bin/true loop' "bash -c 'for ((i = 0; i < 10000; i++)); do /bin/true -f probe; done'" \
    -n 'test -f loop' "bash -c 'for ((i = 0; i < 10000; i++)); do $TEST -f probe; done'"
