#!/usr/bin/env bash
# Bounded libFuzzer runs (with ASan and UBSan) of every parser that reads
# outside input: ZSL text, the UI builtins' arguments, FTP listings and site
# lists, RAID configuration files and superblocks, kernel menu scripts and
# help files, news-reader search patterns, dates and %-escape templates, the
# generic file agent's syntax language, the IRC client's defaults file, people lists and DCC offers, the
# IRC server's bytes, typed attribute escapes and the text window's input,
# kelmo's probe-value files, tarvo's .tarvorc, .tarvocache, .tarvoview and FTP replies, the video
# engine's PNM frames, pmm files and stream headers, the news reader's .newsrc lines and
# server replies, the curses front-end's rich text.  One clang build in
# build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "fuzz: clang++ missing, skipped"; exit 0; }
b=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARN_FUZZ=ON -DZARN_SANITIZE=ON -DZARN_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$b" -j"$(nproc)" --target zsl_parser_fuzz z2brasko_ui_fuzz z2brasko_richtext_fuzz \
  z2brasko_keyboardmap_fuzz pelko_listing_fuzz pelko_sitelist_fuzz pelko_url_fuzz \
  pelko_ls_lines_fuzz tessick_config_fuzz lannet_menu_fuzz vonk_regex_fuzz vonk_date_fuzz \
  anyagent_fuzz vonk_intrp_fuzz zpel_defaults_fuzz zpel_wire_fuzz zpel_escapes_fuzz \
  kelmo_probe_fuzz tarvo_tarvorc_fuzz tarvo_reply_fuzz kavrel_pnm_fuzz kavrel_pmm_fuzz kavrel_stream_header_fuzz \
  kavrel_rtjpeg_fuzz z2brasko_fdisk_listing_fuzz z2brasko_liloconf_fuzz \
  z2brasko_mke2fs_progress_fuzz z2brasko_rpm_percent_fuzz vonk_newsrc_fuzz vonk_server_fuzz \
  vonk_decode_fuzz vonk_head_fuzz vonk_thread_fuzz vonk_mt_fuzz vonk_scanfile_fuzz vonk_url_fuzz hwprobe_fuzz_idlist hwprobe_fuzz_proc hwprobe_fuzz_mouse vonk_extract_fuzz vonk_kfile_fuzz vonk_filter_fuzz vonk_scoresave_fuzz vonk_scorefile_fuzz vonk_body_fuzz \
  hwprobe_fuzz_pnp ravtel_channels_fuzz tarvo_listing_fuzz tarvo_transfer_size_fuzz \
  tarvo_cache_fuzz tarvo_viewer_map_fuzz zpel_window_fuzz zpel_servers_fuzz \
  zpel_people_fuzz zpel_dcc_offer_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Whatever a target writes goes to the step's own directory.
export TMPDIR=$work
export ASAN_OPTIONS=detect_leaks=1

# fuzz NAME BINARY SECONDS [SEED-DIR] [libFuzzer options...]
# The corpus grows in a scratch copy; the seeds in the tree stay as they are.
# Runs go on in the background, a few at a time (each is one process), and
# the end of the step collects their results.
parallel=$(( $(nproc) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
fuzz() {
  local name=$1 bin=$2 secs=$3 seeds=$4
  shift 4
  mkdir -p "$work/$name"
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work/$name/"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "--- $name (${secs}s)"
  (
    if "$b/$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$work/$name-" "$@" "$work/$name" >"$work/$name.log" 2>&1; then
      echo ok >"$work/$name.status"
    else
      echo failed >"$work/$name.status"
    fi
  ) &
  names+=("$name")
}
names=()

mkdir -p "$work/seed-tessick" "$work/seed-lannet" "$work/seed-kelmo" "$work/seed-reply" "$work/seed-pnm"
cp kelmo/tests/full.mervo "$work/seed-kelmo/"
printf '220-Welcome\r\n220 Microsoft FTP Service\r\n215 UNIX Type: L8\r\n\377\375\001230 ok\r\n' \
  >"$work/seed-reply/replies"
{ printf '\001P6\n64 48\n255\n'; head -c 9216 /dev/zero; } >"$work/seed-pnm/ppm"
{ printf '\000P5 64\n48 255\n'; head -c 3072 /dev/zero; } >"$work/seed-pnm/pgm"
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
# Large texts take seconds through the sanitizers, more on a busy machine:
# the ZSL runs get a longer limit per input.  Inputs stay below 256 KB: the
# scanner backs up over a long unfinished token (an open comment), so some
# generated megabyte inputs take more than a minute there.
fuzz zsl z2brasko/lang/fuzz/zsl_parser_fuzz "${ZSL_FUZZ_SECONDS:-60}" "$work/seed-zsl" \
  -max_len=262144 -dict=z2brasko/lang/fuzz/zsl.dict -timeout=60
fuzz z2brasko-richtext z2brasko/ncurses/fuzz/z2brasko_richtext_fuzz 30 "" -max_len=65536
fuzz z2brasko-ui z2brasko/ui/fuzz/z2brasko_ui_fuzz 30 z2brasko/ui/fuzz/corpus \
  -max_len=4096 -dict=z2brasko/lang/fuzz/zsl.dict
fuzz z2brasko-keyboardmap z2brasko/ui/fuzz/z2brasko_keyboardmap_fuzz 30 \
  z2brasko/ui/fuzz/corpus-keyboard -max_len=8192 -dict=z2brasko/lang/fuzz/zsl.dict
# Lines past the listing reader's 8 KiB limit need room.
fuzz pelko-listing pelko/fuzz/pelko_listing_fuzz 30 pelko/fuzz/seeds/listing -max_len=20000
fuzz pelko-sitelist pelko/fuzz/pelko_sitelist_fuzz 30 "" -max_len=4096
fuzz pelko-url pelko/fuzz/pelko_url_fuzz 30 "" -max_len=1024
fuzz pelko-ls-lines pelko/fuzz/pelko_ls_lines_fuzz 30 "" -max_len=4096
fuzz tessick utils/tessick/tessick_config_fuzz 30 "$work/seed-tessick" -close_fd_mask=3
fuzz lannet utils/lannet/lannet_menu_fuzz 30 "$work/seed-lannet" -close_fd_mask=3
fuzz vonk-regex vonk/fuzz/vonk_regex_fuzz 30 vonk/fuzz/seeds/regex -max_len=1024
fuzz vonk-date vonk/fuzz/vonk_date_fuzz 30 vonk/fuzz/seeds/date -max_len=300
fuzz anyagent z2brasko/agents/anyagent/fuzz/anyagent_fuzz 30 z2brasko/agents/anyagent/fuzz/seeds \
  -max_len=4096 -dict=z2brasko/lang/fuzz/zsl.dict
fuzz vonk-intrp vonk/fuzz/vonk_intrp_fuzz 30 vonk/fuzz/seeds/intrp -max_len=2048
mkdir -p "$work/seed-zpel"
printf 'nick = zarn\nchan = #$nick \\x41\\101\nself = $self$self\n' >"$work/seed-zpel/defaults"
fuzz zpel-defaults zpel/toolkit/fuzz/zpel_defaults_fuzz 30 "$work/seed-zpel" -max_len=2048
mkdir -p "$work/seed-wire"
printf '\001:a!b@c PRIVMSG #c :\001ACTION \002hi\003 4,12x\001\r\nPING :s\r\n:s 353 me = #c :a @b\n' >"$work/seed-wire/line"
fuzz zpel-wire zpel/irc/fuzz/zpel_wire_fuzz 30 "$work/seed-wire" -max_len=4096
fuzz zpel-escapes zpel/irc/fuzz/zpel_escapes_fuzz 20 "" -max_len=512
# Fontconfig keeps its font cache until the process ends.
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  fuzz zpel-window zpel/irc/fuzz/zpel_window_fuzz 30 "" -max_len=1024
mkdir -p "$work/seed-servers"
printf 'Net:Land:Reg:Town:irc.a:6667\n::\nk7=Net: Land, Region, TownSERVER:h7:6665GROUP:Net\n' \
  >"$work/seed-servers/list"
fuzz zpel-servers zpel/irc/fuzz/zpel_servers_fuzz 20 "$work/seed-servers" -max_len=2048
mkdir -p "$work/seed-people" "$work/seed-dcc"
printf 'bob:b@*.x:+:hello\nann::-:\nx:y:.:a:b\n' >"$work/seed-people/list"
printf ' f.txt 3232235778 4001 5000' >"$work/seed-dcc/send"
printf ' chat 2130706433 1024' >"$work/seed-dcc/chat"
fuzz zpel-people zpel/irc/fuzz/zpel_people_fuzz 20 "$work/seed-people" -max_len=2048
fuzz zpel-dcc-offer zpel/irc/fuzz/zpel_dcc_offer_fuzz 20 "$work/seed-dcc" -max_len=512
fuzz kelmo-probe kelmo/fuzz/kelmo_probe_fuzz 30 "$work/seed-kelmo" -max_len=4096
fuzz tarvo-tarvorc tarvo/fuzz/tarvo_tarvorc_fuzz 30 "" -max_len=4096
fuzz tarvo-reply tarvo/fuzz/tarvo_reply_fuzz 30 "$work/seed-reply" -max_len=4096
fuzz kavrel-pnm kavrel/engine/fuzz/kavrel_pnm_fuzz 30 "$work/seed-pnm" -max_len=12000 -close_fd_mask=2
fuzz kavrel-pmm kavrel/engine/fuzz/kavrel_pmm_fuzz 30 "" -max_len=16384 -close_fd_mask=2
fuzz kavrel-stream-header kavrel/engine/fuzz/kavrel_stream_header_fuzz 10 "" -max_len=92
fuzz kavrel-rtjpeg kavrel/engine/fuzz/kavrel_rtjpeg_fuzz 20 "" -max_len=4096
mkdir -p "$work/seed-fdisk"
printf '/dev/hda1  *  1  100  100  784M 83 Linux\n/dev/hda5 101 150 50 392M 82 Linux swap / Solaris\n' \
  >"$work/seed-fdisk/listing"
fuzz fdisk-listing z2brasko/agents/fdiskaccess/fuzz/z2brasko_fdisk_listing_fuzz 20 "$work/seed-fdisk" -max_len=4096
mkdir -p "$work/seed-lilo" "$work/seed-mke2fs" "$work/seed-rpm"
printf 'boot = /dev/hda\nprompt\nimage = /boot/vmlinuz # k\n  label = linux\n  append = "a=b"\nother = /dev/hda2\n' \
  >"$work/seed-lilo/lilo.conf"
printf 'Writing inode tables:  0/32\b\b\b\b\b 1/32\b\b\b\b\bdone\n' >"$work/seed-mke2fs/out"
printf '%%%% 12.500000' >"$work/seed-rpm/line"
fuzz liloconf z2brasko/agents/z2brasko_liloconf_fuzz 20 "$work/seed-lilo" -max_len=4096
fuzz mke2fs-progress z2brasko/agents/z2brasko_mke2fs_progress_fuzz 20 "$work/seed-mke2fs" -max_len=4096
fuzz rpm-percent z2brasko/agents/z2brasko_rpm_percent_fuzz 10 "$work/seed-rpm" -max_len=256
fuzz vonk-newsrc vonk/fuzz/vonk_newsrc_fuzz 30 vonk/fuzz/seeds/newsrc -max_len=2048
fuzz vonk-server vonk/fuzz/vonk_server_fuzz 30 vonk/fuzz/seeds/server -max_len=2048
fuzz vonk-decode vonk/fuzz/vonk_decode_fuzz 30 vonk/fuzz/seeds/decode -max_len=1024
fuzz vonk-head vonk/fuzz/vonk_head_fuzz 30 vonk/fuzz/seeds/head -max_len=2048
fuzz vonk-filter vonk/fuzz/vonk_filter_fuzz 20 vonk/fuzz/seeds/filter -max_len=4096
fuzz vonk-scoresave vonk/fuzz/vonk_scoresave_fuzz 20 vonk/fuzz/seeds/scoresave -max_len=512
fuzz vonk-scorefile vonk/fuzz/vonk_scorefile_fuzz 20 vonk/fuzz/seeds/scorefile -max_len=1024 -close_fd_mask=1
fuzz vonk-kfile vonk/fuzz/vonk_kfile_fuzz 20 vonk/fuzz/seeds/kfile -max_len=2048
fuzz vonk-extract vonk/fuzz/vonk_extract_fuzz 30 vonk/fuzz/seeds/extract -max_len=4096 -close_fd_mask=1
fuzz vonk-thread vonk/fuzz/vonk_thread_fuzz 30 vonk/fuzz/seeds/thread -max_len=2048
fuzz vonk-mt vonk/fuzz/vonk_mt_fuzz 30 vonk/fuzz/seeds/mt -max_len=4096
fuzz vonk-scanfile vonk/fuzz/vonk_scanfile_fuzz 30 vonk/fuzz/seeds/scanfile -max_len=4096
fuzz vonk-url vonk/fuzz/vonk_url_fuzz 20 vonk/fuzz/seeds/url -max_len=2048
fuzz vonk-body vonk/fuzz/vonk_body_fuzz 30 vonk/fuzz/seeds/body -max_len=1100
fuzz hwprobe-idlist z2brasko/hwprobe/fuzz/hwprobe_fuzz_idlist 30 z2brasko/hwprobe/fuzz/seeds/idlist \
  -max_len=4096 -close_fd_mask=3
fuzz hwprobe-proc z2brasko/hwprobe/fuzz/hwprobe_fuzz_proc 30 z2brasko/hwprobe/fuzz/seeds/proc \
  -max_len=8192 -close_fd_mask=3
fuzz hwprobe-mouse z2brasko/hwprobe/fuzz/hwprobe_fuzz_mouse 30 z2brasko/hwprobe/fuzz/seeds/mouse \
  -max_len=300 -close_fd_mask=3
fuzz hwprobe-pnp z2brasko/hwprobe/fuzz/hwprobe_fuzz_pnp 30 z2brasko/hwprobe/fuzz/seeds/pnp \
  -max_len=600 -close_fd_mask=3
fuzz ravtel-channels ravtel/fuzz/ravtel_channels_fuzz 30 ravtel/fuzz/seeds -max_len=4096
fuzz tarvo-listing tarvo/fuzz/tarvo_listing_fuzz 30 "" -max_len=20000
fuzz tarvo-transfer-size tarvo/fuzz/tarvo_transfer_size_fuzz 30 "" -max_len=300
fuzz tarvo-cache tarvo/fuzz/tarvo_cache_fuzz 30 "" -max_len=4096
fuzz tarvo-viewer-map tarvo/fuzz/tarvo_viewer_map_fuzz 30 "" -max_len=4096
wait || true
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$work/$name.status" 2>/dev/null)" = ok ]; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$work/$name.log" || tail -1 "$work/$name.log")"
  else
    tail -60 "$work/$name.log"
    echo "fuzz: $name failed" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "fuzz: no faults"
