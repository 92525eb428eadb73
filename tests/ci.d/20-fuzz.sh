#!/usr/bin/env bash
# Bounded libFuzzer runs (with ASan and UBSan) of every parser that reads
# outside input: ZSL text, the UI builtins' arguments, FTP listings and site
# lists, RAID configuration files and superblocks, kernel menu scripts and
# help files, news-reader search patterns, dates and %-escape templates, and
# the generic file agent's syntax language.  One clang build in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "fuzz: clang++ missing, skipped"; exit 0; }
b=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$b" -j"$(nproc)" --target zsl_parser_fuzz pelko_listing_fuzz pelko_sitelist_fuzz pelko_url_fuzz pelko_ls_lines_fuzz \
  tessick_config_fuzz lannet_menu_fuzz vonk_regex_fuzz vonk_date_fuzz anyagent_fuzz vonk_intrp_fuzz \
  z2brasko_ui_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1

# fuzz NAME BINARY SECONDS [SEED-DIR] [libFuzzer options...]
# The corpus grows in a scratch copy; the seeds in the tree stay as they are.
fuzz() {
  local name=$1 bin=$2 secs=$3 seeds=$4
  shift 4
  mkdir -p "$work/$name"
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work/$name/"
  echo "--- $name (${secs}s)"
  if ! "$b/$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/$name-" "$@" "$work/$name" >"$work/$name.log" 2>&1; then
    tail -60 "$work/$name.log"
    echo "fuzz: $name failed" >&2
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$work/$name.log" || tail -1 "$work/$name.log"
}

mkdir -p "$work/seed-tessick" "$work/seed-lannet"
printf 'raiddev /dev/md0\nraid-level 5\nnr-raid-disks 3\nnr-spare-disks 0\nchunk-size 4\nparity-algorithm left-symmetric\ndevice a\nraid-disk 0\ndevice b\nparity-disk\nspare-disk\n' \
  >"$work/seed-tessick/raidtab"
{ cat utils/lannet/tests/help.txt; printf '\0'; grep -v '^source' utils/lannet/tests/script.in; } \
  >"$work/seed-lannet/menu"

# ZSL seeds: the corpus plus long and deep forms (an operator chain far
# longer than the parser's stack, nesting up to that stack), made here so
# that the tree keeps no megabyte files.
mkdir -p "$work/seed-zsl"
cp -r z2brasko/lang/fuzz/corpus/. "$work/seed-zsl/"
python3 - "$work/seed-zsl" <<'PY'
import os, sys
d = sys.argv[1]
seeds = {
    "chain": "(" + " + ".join(["1"] * 160000) + ")",
    "mixed-chain": "(" + " - ".join(["x * 2", "\"s\"", "[1]"] * 40000) + ")",
    "logical-chain": "(" + " && ".join(["true"] * 50000) + ")",
    "deep-list": "[" * 4900 + "]" * 4900,
    "deep-parens": "(" * 4000 + "1" + ")" * 4000,
    "deep-blocks": "{ " * 2400 + "}" * 2400,
    "long-map": "$[" + ", ".join('"k%d": %d' % (i, i) for i in range(50000)) + "]",
}
for name, text in seeds.items():
    with open(os.path.join(d, "long-" + name), "w") as f:
        f.write(text)
PY
fuzz zsl z2brasko/lang/fuzz/zsl_parser_fuzz "${ZSL_FUZZ_SECONDS:-60}" "$work/seed-zsl" \
  -max_len=1048576 -dict=z2brasko/lang/fuzz/zsl.dict
fuzz z2brasko-ui z2brasko/ui/fuzz/z2brasko_ui_fuzz 30 z2brasko/ui/fuzz/corpus \
  -max_len=4096 -dict=z2brasko/lang/fuzz/zsl.dict
# Lines past the listing reader's 8 KiB limit need room.
fuzz pelko-listing pelko/fuzz/pelko_listing_fuzz 30 pelko/fuzz/seeds/listing -max_len=20000
fuzz pelko-sitelist pelko/fuzz/pelko_sitelist_fuzz 30 "" -max_len=4096
fuzz pelko-url pelko/fuzz/pelko_url_fuzz 30 "" -max_len=1024
fuzz pelko-ls-lines pelko/fuzz/pelko_ls_lines_fuzz 30 "" -max_len=4096
fuzz tessick utils/tessick/tessick_config_fuzz 30 "$work/seed-tessick" -close_fd_mask=3
fuzz lannet utils/lannet/lannet_menu_fuzz 30 "$work/seed-lannet" -close_fd_mask=3
fuzz vonk-regex vonk/fuzz/vonk_regex_fuzz 30 vonk/fuzz/seeds/regex -max_len=300
fuzz vonk-date vonk/fuzz/vonk_date_fuzz 30 vonk/fuzz/seeds/date -max_len=300
fuzz anyagent z2brasko/agents/anyagent/fuzz/anyagent_fuzz 30 z2brasko/agents/anyagent/fuzz/seeds \
  -max_len=4096 -dict=z2brasko/lang/fuzz/zsl.dict
fuzz vonk-intrp vonk/fuzz/vonk_intrp_fuzz 30 vonk/fuzz/seeds/intrp -max_len=2048
echo "fuzz: no faults"
