#!/usr/bin/env bash
# Every program's copy of write_all (the headers that mark it) holds the
# reference text of tests/write_all/write_all.h from BEGIN to END, and no
# other file of the tree defines a loop of that name.
set -u
source "$ZARN_TESTS_DIR/check.sh"
cd "${ZARN_SOURCE_DIR:?}" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
region() { sed -n '/^\/\/ BEGIN write_all$/,/^\/\/ END write_all$/p' "$1"; }
region tests/write_all/write_all.h >"$work/reference"
[ -s "$work/reference" ] || fail "the reference has no BEGIN/END region"
copies=0
echo tests/write_all/write_all.h >"$work/copies"
while IFS= read -r f; do
  [ "$f" = tests/write_all/write_all.h ] && continue
  copies=$((copies + 1))
  region "$f" >"$work/copy"
  expect_file_eq "$f holds the reference text" "$work/copy" "$work/reference"
  echo "$f" >>"$work/copies"
done < <(git grep -l '^// BEGIN write_all$' -- '*.h')
[ "$copies" -ge 9 ] || fail "only $copies copies of write_all found"
# A loop of the same job under another name (or a second definition) is a
# copy that would drift: the programs call the one their copy holds.
others=$(git ls-files '*.cpp' '*.h' | grep -vxFf "$work/copies" |
  xargs grep -nE '^\s*((inline|static)\s+)*bool\s+(write_all|writeAll|WriteAll|z2WriteAll|write_fully|writeFully)\s*\(' || true)
[ -z "$others" ] || fail "write-all loops outside the copies: $others"
finish
