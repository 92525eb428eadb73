#!/usr/bin/env bash
# test and "[" end to end: the grammar by argument count, every operator,
# syntax errors with their texts, the bracket form, options and file tests
# (run as root, as CI does).
set -u
export LC_ALL=C
TESTBIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$ZARN_TESTS_DIR/check.sh"
checks=0

# t STATUS STDERR ARGS... : runs as "test"; STDERR is the text after "test: "
# (empty for none).
t() {
    local want=$1 want_err=$2; shift 2
    local err rc
    err=$( (exec -a test "$TESTBIN" "$@") 2>&1 >/dev/null); rc=$?
    checks=$((checks + 1))
    [ -n "$want_err" ] && want_err="test: $want_err"
    if [ "$rc" != "$want" ] || [ "$err" != "$want_err" ]; then
        echo "FAIL: test $(printf '<%s> ' "$@")-> $rc '$err', wanted $want '$want_err'"
        failures=$((failures + 1))
    fi
}
# b: the same as "[" (the caller gives the closing "]" or not).
b() {
    local want=$1 want_err=$2; shift 2
    local err rc
    err=$( (exec -a '[' "$TESTBIN" "$@") 2>&1 >/dev/null); rc=$?
    checks=$((checks + 1))
    [ -n "$want_err" ] && want_err="[: $want_err"
    if [ "$rc" != "$want" ] || [ "$err" != "$want_err" ]; then
        echo "FAIL: [ $(printf '<%s> ' "$@")-> $rc '$err', wanted $want '$want_err'"
        failures=$((failures + 1))
    fi
}

# --- by argument count
t 1 ""
t 0 "" x
t 1 "" ""
t 0 "" -z
t 0 "" -f
t 0 "" !
t 0 "" --
t 0 "" --bogus
t 1 "" ! x
t 1 "" ! !
t 0 "" ! ""
t 0 "" ! ! x
t 1 "" ! ! ! x
t 0 "" -n x
t 1 "" -n ""
t 0 "" -z ""
t 1 "" "x" "=" "y"
t 0 "" ! x = y
t 1 "argument expected" 1 -lt
t 1 "argument expected" x -a
t 1 "argument expected" a b
t 1 "-q: unary operator expected" -q x
t 1 "-l: unary operator expected" -l x
t 1 "b: binary operator expected" a b c
t 0 "" a -a b
t 1 "" a -a ""
t 0 "" "" -o b
t 1 "too many arguments" a b c d e
t 1 "too many arguments" a = a b

# --- full grammar
t 0 "" "(" a = a ")" -a "(" b != c ")"
t 1 "')' expected" "(" a = a
t 1 "')' expected, found b" "(" a b
t 0 "" "(" x ")"
t 0 "" a = b -o c = c
t 1 "" a = b -o c = d
t 1 "" a = a -a c = d
t 0 "" ! a = b -a c = c
t 0 "" a -o b -a ""
t 1 "argument expected" a -o
t 1 "')' expected" "(" "(" ")"
# both sides are evaluated: the right side's error shows even when the left decides
t 1 "integer expression expected after -eq" x -o 1 -eq y
t 1 "argument expected" ! "(" !

# --- strings and integers
t 0 "" abc = abc
t 1 "" abc = abd
t 0 "" abc != abd
t 0 "" "" = ""
for row in "0 1 -eq 1" "1 1 -eq 2" "0 1 -ne 2" "0 -3 -lt 2" "1 2 -lt 2" "0 2 -le 2" \
    "0 3 -gt -4" "1 3 -gt 3" "0 3 -ge 3" "1 2 -ge 3" "0 +5 -eq 5" "0 -0 -eq 0"; do
    set -- $row
    t "$1" "" "$2" "$3" "$4"
done
t 0 "" " 12 " -eq 12
t 0 "" "	12" -eq 12
t 0 "" -l abc -eq 3
t 0 "" 3 -eq -l abc
t 0 "" -l abc -eq -l xyz
t 1 "" -l abc -gt -l xyz -o a = b
t 1 "integer expression expected before -eq" abc -eq 3
t 1 "integer expression expected after -ge" 3 -ge x
t 1 "integer expression expected before -lt" +-1 -lt 2
t 1 "integer expression expected before -eq" 1e3 -eq 1000
t 1 "integer expression expected before -eq" "" -eq 0
t 1 "integer expression expected before -eq" "- 1" -eq -1
t 0 "" 9223372036854775807 -gt 9223372036854775806
t 0 "" -9223372036854775808 -lt 0
t 1 "integer expression expected before -gt" 9223372036854775808 -gt 0
t 1 "integer expression expected after -lt" 0 -lt 99999999999999999999999
t 1 "integer expression expected before -eq" -9223372036854775809 -eq 0

# --- nesting is bounded
deep=()
for _ in $(seq 1 5000); do deep+=("("); done
t 1 "expression too deeply nested" "${deep[@]}" x
ok=()
for _ in $(seq 1 100); do ok+=("("); done
ok+=(x)
for _ in $(seq 1 100); do ok+=(")"); done
t 0 "" "${ok[@]}"
long=(x)
for _ in $(seq 1 20000); do long+=(-a x); done
t 0 "" "${long[@]}"

# --- bracket form
b 1 ""
b 1 "" "]"
b 1 "" x
b 0 "" x "]"
b 1 "" "" "]"
b 1 "missing \`]'" x y
b 1 "missing \`]'" a = a
b 0 "" a = a "]"
b 1 "" a = b "]"
b 0 "" "(" a ")" "]"
b 1 "too many arguments" a b c d e "]"
# only the exact name "[" is the bracket form
err=$( (exec -a /bin/[ "$TESTBIN" "]") 2>&1); rc=$?
[ "$rc" = 0 ] && [ -z "$err" ] || { echo "FAIL: a path ending in [ is not the bracket form"; failures=$((failures + 1)); }

# --- options
out=$( (exec -a test "$TESTBIN" --help) ); rc=$?
[ "$rc" = 0 ] && [[ "$out" == "Usage: test EXPRESSION"* ]] || { echo "FAIL: --help"; failures=$((failures + 1)); }
[[ "$out" == *"Beware that parentheses need to be escaped"* ]] || { echo "FAIL: --help text"; failures=$((failures + 1)); }
out=$( (exec -a test "$TESTBIN" --h) ); [[ "$out" == Usage:* ]] || { echo "FAIL: --h"; failures=$((failures + 1)); }
out=$( (exec -a '[' "$TESTBIN" --help "]") ); rc=$?
[ "$rc" = 0 ] && [[ "$out" == "Usage: [ EXPRESSION"* ]] || { echo "FAIL: [ --help ]"; failures=$((failures + 1)); }
out=$( (exec -a test "$TESTBIN" --vers) ); rc=$?
[ "$rc" = 0 ] && [ "$(head -1 <<<"$out")" = "test (Orsk cottar) 2.0" ] || { echo "FAIL: --version"; failures=$((failures + 1)); }
t 1 "argument expected" --help x
t 1 "argument expected" --version x
if [ -w /dev/full ]; then
    err=$( (exec -a test "$TESTBIN" --version) 2>&1 >/dev/full); rc=$?
    [ "$rc" = 1 ] && [[ "$err" == "test: write error"* ]] || { echo "FAIL: --version to a full disk: $rc $err"; failures=$((failures + 1)); }
fi

# --- file tests
umask 022
mkdir dir
echo data >file
: >empty
ln -s file link
ln -s nowhere dangling
mkfifo fifo
mknod blk b 7 200
python3 -c 'import socket; s = socket.socket(socket.AF_UNIX); s.bind("sock")'
cp file suid && chmod 4755 suid
cp file sgid && chmod 2755 sgid
mkdir sticky && chmod 1777 sticky
cp file exec744 && chmod 0744 exec744
cp file noexec && chmod 0644 noexec
cp file nobody && chown 54321:54321 nobody && chmod 0070 nobody
touch -d '2001-01-01 00:00:00' old
touch -d '2002-01-01 00:00:00' new
ln file hardlink

for row in "0 -e file" "0 -a file" "1 -e missing" "0 -f file" "1 -f dir" "0 -f link" \
    "0 -d dir" "1 -d file" "0 -s file" "1 -s empty" "1 -s missing" "0 -L link" "0 -h link" \
    "1 -L file" "0 -L dangling" "1 -e dangling" "0 -p fifo" "1 -p file" "0 -b blk" "1 -b file" \
    "0 -c /dev/null" "1 -c file" "0 -S sock" "1 -S file" "0 -u suid" "1 -u file" "0 -g sgid" \
    "1 -g file" "0 -k sticky" "1 -k dir" "0 -O file" "1 -O nobody" "0 -G file" "1 -G nobody" \
    "0 -r nobody" "0 -w nobody" "1 -x noexec" "0 -x exec744" "0 -x nobody" "1 -r missing" \
    "0 -x dir"; do
    set -- $row
    t "$1" "" "$2" "$3"
done
t 1 "" -e ""
t 1 "" -L ""
t 1 "" -f ""
t 0 "" file -ef hardlink
t 0 "" file -ef link
t 1 "" file -ef empty
t 1 "" file -ef missing
t 0 "" new -nt old
t 1 "" old -nt new
t 0 "" old -ot new
t 1 "" missing -ot new
t 1 "" new -nt missing
t 1 "-nt does not accept -l" -l file -nt old
t 1 "-ot does not accept -l" old -ot -l file
t 1 "-ef does not accept -l" -l file -ef old
t 1 "argument expected" -f file -a -f
t 0 "" -f file -a -d dir
t 1 "" ! -f file

# --- -t reads an optional descriptor
t 1 "" -t </dev/null >/dev/null
t 1 "" -t 0 </dev/null
t 1 "integer expression expected after -t" -t x
t 1 "" -t 99999999999
if command -v script >/dev/null; then
    out=$(script -qec "$(printf %q "$TESTBIN") -t 1 && echo tty-yes" /dev/null </dev/null 2>/dev/null | tr -d '\r')
    [[ "$out" == *tty-yes* ]] || { echo "FAIL: -t 1 on a terminal"; failures=$((failures + 1)); }
fi

# --- random token soup: always a clean true, false or syntax error, never a crash
tokens=("(" ")" "!" "-a" "-o" "=" "!=" "-eq" "-lt" "-l" "-t" "-f" "-nt" "-ef" "-z" "-n" x "" 1 -1 file)
RANDOM=17
for _ in $(seq 1 300); do
    args=()
    for _ in $(seq 1 $((RANDOM % 9))); do args+=("${tokens[RANDOM % ${#tokens[@]}]}"); done
    (exec -a test "$TESTBIN" "${args[@]}") >/dev/null 2>&1 </dev/null; rc=$?
    if [ "$rc" -gt 1 ]; then
        echo "FAIL: test $(printf '<%s> ' "${args[@]}")-> $rc"
        failures=$((failures + 1))
    fi
done

echo "$checks checks"
finish
