#!/usr/bin/env bash
# A .newsrc rewrite killed at any moment leaves a whole file behind: the
# old one or the new one, never a part.
set -u
D=$1
source "$ZARN_TESTS_DIR/check.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-rckill.XXXXXX")
trap 'rm -rf "$work"' EXIT

whole() {
  local f=$work/.newsrc
  [ "$(wc -l <"$f")" = 5000 ] || return 1
  [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || return 1
  [ "$(cut -d' ' -f2 "$f" | sort -u | wc -l)" = 1 ] || return 1
  grep -qvx 'group\.number[0-9]*: 1-[0-9]*' "$f" && return 1
  return 0
}

for round in $(seq 25); do
  "$D" "$work" >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 2000); do grep -q written "$work/out" && break; sleep 0.01; done
  sleep "0.0$((RANDOM % 10))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  whole || { fail "round $round: .newsrc not whole"; head -3 "$work/.newsrc" >&2; break; }
done
finish
