#!/usr/bin/env bash
# End-to-end runs of lannet: a full translation against its expected output,
# shell-safe labels, the "../" fallback, long lines and every syntax error.
set -euo pipefail
lannet=$ZARN_BINARY_DIR/utils/lannet/lannet
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
source "$ZARN_TESTS_DIR/check.sh"

cp "$here/help.txt" "$here/script.in" "$here/sub.in" .
"$lannet" ignored args help.txt <script.in >out 2>err || fail "translation exit status $?"
cmp -s out "$here/expected.out" || { diff -u "$here/expected.out" out >&2 || true; fail "translation output"; }
[ ! -s err ] || fail "translation wrote to stderr"

# A translated label reaches the configurator's shell as plain text; a
# script's own prompt is shell text already and is written as it is.
printf 'Evil $(touch pwned) `touch pwned2` \\ "x" $HOME\nCONFIG_EVIL\nAlso $(touch pwned3)\nCONFIG_E2\n' >evil.txt
printf '%s\n' "bool 'x' CONFIG_EVIL" "bool 'x' CONFIG_E2" 'bool "Costs \$5" CONFIG_X' \
  "bool 'Say \"hi\"' CONFIG_Y" 'bool "Say \"hi\" or don'"'"'t" CONFIG_Z' 'bool '"'"'Is $HOME'"'"' CONFIG_H' |
  "$lannet" evil.txt >evil.sh
got=$(HOME=/home/x sh -c 'bool() { printf "[%s]\n" "$1"; }; . ./evil.sh')
want=$(printf '[%s]\n' 'Evil $(touch pwned) `touch pwned2` \ "x" $HOME' 'Also $(touch pwned3)' 'Costs $5' \
  'Say "hi"' "Say \"hi\" or don't" 'Is /home/x')
[ "$got" = "$want" ] || fail "labels evaluated by the shell: $got"
! ls pwned* >/dev/null 2>&1 || fail "a label ran a command"

# Script names fall back to ../name; help files too.
mkdir sub && cd sub
echo "source sub.in" | "$lannet" help.txt >out || fail "../ fallback exit"
[ "$(cat out)" = 'source bool "Prompt for foo" CONFIG_FOO 
endmenu ' ] || fail "../ fallback output: $(cat out)"
cd ..

# Lines of any length.
long=$(head -c 20000 /dev/zero | tr '\0' L)
printf '%s\nCONFIG_LONG\n' "$long" >long.txt
printf "bool '%s' CONFIG_OTHER\nbool 'p' CONFIG_LONG\n" "$long" | "$lannet" long.txt >out || fail "long lines exit"
[ "$(sed -n 1p out)" = "bool \"$long\" CONFIG_OTHER " ] || fail "long prompt"
[ "$(sed -n 2p out)" = "bool \"$long\" CONFIG_LONG " ] || fail "long label"

# A help file named "-" is read from the file of that name, not standard input.
printf 'Dash title\nCONFIG_FOO\n' >./-
[ "$(echo "bool 'Keep' CONFIG_FOO" | "$lannet" -)" = 'bool "Dash title" CONFIG_FOO ' ] || fail "help file named -"
rm -f ./-

# An empty help file keeps every prompt.
: >empty.txt
[ "$(echo "bool 'Keep' CONFIG_FOO" | "$lannet" empty.txt)" = 'bool "Keep" CONFIG_FOO ' ] || fail "empty help file"

# Errors: script | stdout so far | stderr
printf "bool 'x' CONFIG_X\nnope\n" >sub2.in
# A script that comes back to itself, directly or through another one.
printf "bool 'x' CONFIG_X\nsource loop.in\n" >loop.in
printf "source ring2.in\n" >ring1.in
printf "source ./ring1.in\n" >ring2.in
rc=0; "$lannet" >out 2>err || rc=$?
[ $rc = 1 ] && [ "$(cat err)" = "Error: lannet: Helpfile must be given!" ] || fail "no argument"
rc=0; "$lannet" nosuch.txt </dev/null >out 2>err || rc=$?
[ $rc = 1 ] && [ "$(cat err)" = "file: <unknown file>, line: 0, unable to open nosuch.txt" ] || fail "missing help file: $(cat err)"
while IFS='|' read -r script output message; do
  rc=0
  printf '%b' "$script" | "$lannet" help.txt >out 2>err || rc=$?
  [ $rc = 1 ] || fail "exit $rc for $script"
  [ "$(cat err)" = "$message" ] || fail "message for $script: $(cat err)"
  [ "$(cat out)" = "$(printf '%b' "$output")" ] || fail "output for $script: $(cat out)"
done <<'CASES'
bool 'a' CONFIG_A\ntristate 'b' CONFIG_B\n|bool "a" CONFIG_A \ntristate |file: -, line: 2, unknown token
dep_tristate 'b' CONFIG_B\n|dep_tristate |file: -, line: 1, unknown token
separator\n|separator |file: -, line: 1, unknown token
# c\n\nfoo bar\n||file: -, line: 3, unknown command
bool 'a' CONFIG_A\nthen\n|bool "a" CONFIG_A \nthen |file: -, line: 2, bogus 'then'
if [ 1 ]\nfi\nthen\n|if [ 1 ]\n\nfi \nthen |file: -, line: 3, bogus 'then'
define_bool CONFIG_X q\n|define_bool |file: -, line: 1, unknown define_bool value
bool 'a \\\n b\n|bool |file: -, line: 2, unterminated quoted string
bool "a\\" CONFIG_A\n|bool |file: -, line: 1, unterminated quoted string
source nosuch.in\n|source |file: -, line: 1, unable to open nosuch.in
source\n|source |file: -, line: 1, unable to open 
source sub2.in\n|source bool "x" CONFIG_X \n|file: sub2.in, line: 2, unknown command
source loop.in\n|source bool "x" CONFIG_X \nsource |file: loop.in, line: 2, recursive source of loop.in
source ring1.in\n|source source source |file: ring2.in, line: 1, recursive source of ./ring1.in
bool 'x' CONFIG_X\nsource sub.in\nbogus\n|bool "x" CONFIG_X \nsource bool "Prompt for foo" CONFIG_FOO \nendmenu \n|file: -, line: 3, unknown command
CASES


# The same script twice in a row is no loop.
[ "$(printf 'source sub.in\nsource sub.in\n' | "$lannet" help.txt)" = 'source bool "Prompt for foo" CONFIG_FOO 
endmenu 
source bool "Prompt for foo" CONFIG_FOO 
endmenu ' ] || fail "script sourced twice"

# A last line without a line end is not converted.
[ "$(printf "bool 'a' CONFIG_A\nbool 'b' CONFIG_B" | "$lannet" help.txt)" = 'bool "a" CONFIG_A ' ] || fail "last line without line end"

finish
