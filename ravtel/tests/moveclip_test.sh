#!/usr/bin/env bash
# A recorded clip moved onto another file system (a tmpfs in a private
# mount namespace): copied under a temporary name, renamed, the source
# gone; into a directory that does not exist nothing moves.
# usage: moveclip_test.sh MOVECLIP
set -uo pipefail
source "$ZARN_TESTS_DIR/check.sh"
moveclip=$1
dir=$(mktemp -d -t ravtel_move.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/clips" "$dir/other"
head -c 300000 /dev/urandom >"$dir/clips/video.avi"
cp "$dir/clips/video.avi" "$dir/expected"

bash "$ZARN_TESTS_DIR/private-root.sh" -m -w "$dir/other" -- bash -c '
  set -u
  d=$1 moveclip=$2
  [ "$(stat -f -c %T "$d/other")" = tmpfs ] || { echo "FAIL: no tmpfs"; exit 1; }
  "$moveclip" "$d/clips/video.avi" "$d/other/saved.avi" || { echo "FAIL: move failed"; exit 1; }
  cmp -s "$d/other/saved.avi" "$d/expected" || { echo "FAIL: contents differ"; exit 1; }
  [ -e "$d/clips/video.avi" ] && { echo "FAIL: source left"; exit 1; }
  [ -z "$(ls -A "$d/other" | grep -v saved.avi)" ] || { echo "FAIL: temporary left"; exit 1; }
  exit 0' _ "$dir" "$moveclip" || fail "move across file systems"

cp "$dir/expected" "$dir/clips/video.avi"
"$moveclip" "$dir/clips/video.avi" "$dir/none/saved.avi" && fail "moved into a missing directory"
[ -s "$dir/clips/video.avi" ] || fail "the clip went on a failed move"
finish
