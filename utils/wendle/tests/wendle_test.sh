#!/usr/bin/env bash
# wendle with recorder scripts as the banner program and the first command.
WENDLE=$1
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir "$T/bin"
# rec NAME ARGS...: one line per run, the arguments separated by "|"
cat >"$T/bin/rec" <<'REC'
#!/bin/sh
name=$1; shift
{ printf '%s' "$name"; printf '|%s' "$@"; echo; } >>"$LOG"
REC
cp "$T/bin/rec" "$T/bin/None"
sed -i 's/^name=\$1; shift$/name=None/' "$T/bin/None"
chmod 755 "$T/bin/rec" "$T/bin/None"
export PATH="$T/bin:$PATH" LOG="$T/log"

run_wendle() { rc=0; : >"$LOG"; "$WENDLE" "$@" 2>"$T/err" || rc=$?; err=$(cat "$T/err"); }

# Usage and an unreadable list.
for args in "" "a b"; do
  # shellcheck disable=SC2086
  run_wendle $args
  expect_eq "usage status ($args)" "$rc" 1
  expect_eq "usage text ($args)" "$err" "Usage: wendle <config_database>"
done
run_wendle "$T/missing"
expect_eq "missing list status" "$rc" 1
expect_eq "missing list message" "$err" "Could not open the pellam configuration-files list"

# One entry: the first command with the effect, the banner with its file.
printf 'rec banner\nrec pre\neffect1:/tmp/fire.bnr\n' >"$T/list"
run_wendle "$T/list"
expect_eq "status" "$rc" 0
expect_eq "commands run" "$(cat "$LOG")" "pre|effect1
banner|-file|/tmp/fire.bnr"
expect_eq "messages" "$err" "Pellam Random Effect executing: rec pre effect1
Pellam Random Effect executing: rec banner -file /tmp/fire.bnr"
# The entry keeps its line end, so the message ends in an empty line.
expect_eq "line end kept" "$(tail -c 2 "$T/err" | od -An -c | tr -d ' ')" '\n\n'

# An entry without ":": the line end of its first part ends the first
# command (it is no part of the effect's name); the banner gets no file.
printf 'rec banner\nrec pre\neffect2\n' >"$T/list"
run_wendle "$T/list"
expect_eq "entry without colon" "$(cat "$LOG")" "pre|effect2
banner|-file"

# "none" and "NONE" skip the first command; "None" or "nonesuch" is one.
for first in none NONE; do
  printf 'rec banner\n%s\ne:/x.bnr\n' "$first" >"$T/list"
  run_wendle "$T/list"
  expect_eq "first command $first" "$(cat "$LOG")" "banner|-file|/x.bnr"
done
printf 'rec banner\nNone\ne:/x.bnr\n' >"$T/list"
run_wendle "$T/list"
expect_eq "None is a command" "$(cat "$LOG")" "None|e
banner|-file|/x.bnr"

# The list's texts are shell text: an entry gives the banner program further
# arguments, variables expand; a last line without a line end; further
# colons dropped.
printf 'rec banner\nrec pre\n%s' 'eff $HOME:/tmp/fire.bnr -delay 5 -dir $HOME:/x' >"$T/list"
HOME=/home/wendle run_wendle "$T/list"
expect_eq "entries as shell text" "$(cat "$LOG")" "pre|eff|/home/wendle
banner|-file|/tmp/fire.bnr|-delay|5|-dir|/home/wendle/x"

# Every entry can be chosen and only entries are chosen (bounded tries).
{ echo "rec banner"; echo none; for i in 1 2 3; do echo "e$i:/f$i"; done; } >"$T/list"
seen=""
for _ in $(seq 1 20); do
  run_wendle "$T/list"
  seen+=$(cut -d'|' -f3 "$LOG")$'\n'
done
bad=$(sort -u <<<"$seen" | grep -vxE '/f[123]|' || true)
expect_eq "only listed files are chosen" "$bad" ""

# Long parts are cut: the first part to 79 characters, the second to 191
# (its line end cut off with the rest).
long=$(printf 'x%.0s' $(seq 1 100))
printf 'rec banner\nrec pre\n%s:/f\n' "$long" >"$T/list"
run_wendle "$T/list"
expect_eq "effect cut to 79" "$(sed -n 1p "$LOG" | cut -d'|' -f2)" "${long:0:79}"
printf 'rec banner\nnone\ne:%s\n' "/$long$long" >"$T/list"
run_wendle "$T/list"
expect_eq "file cut to 191" "$(cut -d'|' -f3 "$LOG")" "/$long${long:0:90}"

# Only the first 32 entries are used.  Runs in the same second draw the
# same number, so each run has another count of entries after the 32nd.
for extra in $(seq 1 24); do
  { echo "rec banner"; echo none
    for i in $(seq 1 32); do echo "e$i:/in"; done
    for i in $(seq 1 "$extra"); do echo "x$i:/out"; done; } >"$T/list"
  run_wendle "$T/list"
  expect_eq "entry beyond the 32nd chosen ($extra more)" "$(cut -d'|' -f3 "$LOG")" "/in"
done

# No entry at all.
for content in "" "rec banner\n" "rec banner\nnone\n"; do
  printf "$content" >"$T/list"
  run_wendle "$T/list"
  expect_eq "no entries status ($content)" "$rc" 1
  expect_eq "no entries message ($content)" "$err" "The pellam configuration-files list names no effect"
  expect_eq "no entries runs nothing ($content)" "$(cat "$LOG")" ""
done

# As root, a list others can write is refused.
if [ "$(id -u)" = 0 ]; then
  printf 'rec banner\nrec pre\ne:/x\n' >"$T/list"
  chmod 666 "$T/list"
  run_wendle "$T/list"
  expect_eq "writable list status" "$rc" 1
  expect_eq "writable list message" "$err" "wendle: $T/list can be written by others than root; not used"
  expect_eq "writable list runs nothing" "$(cat "$LOG")" ""
  chmod 644 "$T/list"
  run_wendle "$T/list"
  expect_eq "root-only list accepted" "$rc" 0
  # ... and so is one in a directory others can write, where anyone could
  # swap it for a link to another file of root's, also when reached through
  # a link; a sticky directory of root's keeps root's entries.
  mkdir "$T/open"
  printf 'rec banner\nrec pre\ne:/x\n' >"$T/open/list"
  ln -s "$T/open/list" "$T/via-link"
  for path in open/list via-link; do
    chmod 777 "$T/open"
    run_wendle "$T/$path"
    expect_eq "list in an open directory ($path): status" "$rc" 1
    expect_eq "list in an open directory ($path): message" "$err" \
      "wendle: $T/$path: its directory $T/open can be written by others than root; not used"
    expect_eq "list in an open directory ($path): runs nothing" "$(cat "$LOG")" ""
    chmod 1777 "$T/open"
    run_wendle "$T/$path"
    expect_eq "list in a sticky directory ($path)" "$rc" 0
  done
fi

finish
