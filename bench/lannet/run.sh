#!/usr/bin/env bash
# Times lannet over menu scripts of 5,000, 10,000 and 20,000 lines with help
# files of half as many entries: the time must grow linearly.
# usage: bench/lannet/run.sh [BUILD-DIR]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
lannet=$build/utils/lannet/lannet
dir=$(mktemp -d "${TMPDIR:-/tmp}/lannet-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
for lines in 5000 10000 20000; do
  entries=$((lines / 2))
  awk -v n=$entries 'BEGIN { for (i = 0; i < n; i++) printf "Titel der Option %d mit $Sonderzeichen\nCONFIG_OPT%d\n\nHilfetext zur Option %d.\n\n", i, i, i }' >help$lines.txt
  awk -v n=$lines 'BEGIN {
    print "mainmenu_name MENU_MAIN '\''Main menu'\''"
    for (i = 0; i < n - 1; i++) {
      k = i % 4
      if (k == 0) printf "bool '\''Option %d'\'' CONFIG_OPT%d\n", i, i
      else if (k == 1) printf "int '\''Value %d'\'' CONFIG_OPT%d 32\n", i, i
      else if (k == 2) printf "comment CONFIG_OPT%d '\''Comment %d'\''\n", i, i
      else printf "define_bool CONFIG_D%d y\n", i
    } }' >script$lines.in
done
hyperfine --warmup 2 --runs 20 \
  --command-name "lannet 5000 lines / 2500 entries" "$lannet help5000.txt <script5000.in >/dev/null" \
  --command-name "lannet 10000 lines / 5000 entries" "$lannet help10000.txt <script10000.in >/dev/null" \
  --command-name "lannet 20000 lines / 10000 entries" "$lannet help20000.txt <script20000.in >/dev/null"
