#!/usr/bin/env bash
# skarvel end to end: byte maps both ways, dropped bytes, line ends, usage,
# unreadable input, self-conversion and write errors.
set -u
export LC_ALL=C
SKARVEL=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$ZARN_TESTS_DIR/check.sh"

# expect NAME WANT-STATUS WANT-STDOUT-FILE-OR-EMPTY -- args...
run() {
    local want=$1; shift
    out=$("$SKARVEL" "$@" 2>/dev/null); rc=$?
    [ "$rc" = "$want" ] || fail "skarvel $* exited $rc, wanted $want"
}
same() { # file expected-bytes-as-printf
    printf "$2" >expected
    cmp -s "$1" expected || fail "$3: got $(od -An -tx1 "$1"), wanted $(od -An -tx1 expected)"
}

# Towards UNIX: the seven letters, everything else unchanged, CR, ^Z, 255 dropped
# anywhere in the file.
printf 'a\x81\x84\x8e\x94\x99\x9a\xe1b\r\n\rc\x1a\xffd\x1a\r\n' >dos.txt
run 0 dos.txt unix.txt
same unix.txt 'a\xfc\xe4\xc4\xf6\xd6\xdc\xdfb\ncd\n' "to UNIX"
run 0 -u dos.txt unix2.txt && cmp -s unix.txt unix2.txt || fail "-u differs from no option"
run 0 -x dos.txt unix3.txt && cmp -s unix.txt unix3.txt || fail "-x is not towards UNIX"
run 0 - dos.txt unix4.txt && cmp -s unix.txt unix4.txt || fail "- is not towards UNIX"

# Towards DOS: the inverse map, CR before each LF, no line end added at the end,
# an existing CR stays; 0x8E is no letter in ISO 8859-1 and passes.
printf '\xfc\xe4\xc4\xf6\xd6\xdc\xdf\x8e\nx\r\ny' >iso.txt
run 0 -d iso.txt dos2.txt
same dos2.txt '\x81\x84\x8e\x94\x99\x9a\xe1\x8e\r\nx\r\r\ny' "to DOS"

# Round trip of a file without CR, ^Z and 255 (and without the code page 437
# letter bytes, which an ISO 8859-1 file may hold but which come back as letters).
python3 - <<'PY'
skip = (13, 26, 255, 0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1)
data = bytes(b for b in range(256) if b not in skip) * 3
open("all.bin", "wb").write(data)
PY
run 0 -d all.bin all.dos
run 0 -u all.dos all.back
cmp -s all.bin all.back || fail "DOS and back changed bytes"

# With two arguments the direction is UNIX whatever the input is called.
printf 'k\r\n' >xd.txt
run 0 xd.txt out.txt
same out.txt 'k\n' "two arguments with a d in the name"

# Usage: wrong counts and a first of three without "-".
for args in "" "one" "-d a b c" "a b c d" "x a b"; do
    # shellcheck disable=SC2086
    out=$("$SKARVEL" $args); rc=$?
    [ "$rc" = 2 ] || fail "usage for '$args' exited $rc"
    case "$out" in *"usage: skarvel [-option] input output"*) ;; *) fail "no usage text for '$args'" ;; esac
done
line=$("$SKARVEL" | sed -n 2p)
[ "$line" = "$(printf '%54s' '' | tr ' ' '~')" ] || fail "second usage line is not 54 '~'"
[ "$("$SKARVEL" | sed -n 7p)" = "        u = to UINX (Linux)" ] || fail "last usage line"

# An unreadable input: message on stdout, status 3, output not created.
out=$("$SKARVEL" missing.txt never.txt); rc=$?
[ "$rc" = 3 ] && [ "$out" = "can't read missing.txt" ] || fail "missing input: $rc '$out'"
[ -e never.txt ] && fail "output created for a missing input"
mkdir indir && echo keep >kept.txt
out=$("$SKARVEL" indir kept.txt); rc=$?
[ "$rc" = 3 ] && [ "$out" = "can't read indir" ] || fail "directory input: $rc '$out'"
[ "$(cat kept.txt)" = keep ] || fail "a directory input truncated the output"

# An output that cannot be opened: status 4.
out=$("$SKARVEL" dos.txt nodir/out.txt); rc=$?
[ "$rc" = 4 ] && [ "$out" = "can't write nodir/out.txt" ] || fail "bad output: $rc '$out'"

# Onto itself (also through a hard link): refused, the file is left whole.
cp dos.txt self.txt && ln self.txt link.txt
out=$("$SKARVEL" self.txt link.txt); rc=$?
[ "$rc" = 4 ] || fail "self conversion exited $rc"
cmp -s self.txt dos.txt || fail "self conversion damaged the file"

# A full device: the write error is reported with its own status.
if [ -w /dev/full ]; then
    out=$("$SKARVEL" dos.txt /dev/full); rc=$?
    [ "$rc" = 5 ] && [ "$out" = "error writing /dev/full" ] || fail "write error: $rc '$out'"
fi

# A write that fails half-way (a file size limit stands in for a full disk;
# its signal ignored or not) or an end at a write leaves the earlier output
# as it was and nothing beside it.
head -c 300000 /dev/zero | tr '\0' 'a' >big.txt
mkdir ended
ended() { # ended HOW: runs skarvel big.txt ended/out.txt as HOW says; sets out, rc
    echo earlier >ended/out.txt
    chmod 640 ended/out.txt
    case $1 in
        ignored) out=$(trap '' XFSZ; ulimit -f 64; "$SKARVEL" big.txt ended/out.txt); rc=$? ;;
        limit) out=$(ulimit -f 64; "$SKARVEL" big.txt ended/out.txt); rc=$? ;;
        term) out=$(strace -o /dev/null -e trace=write -e inject=write:signal=TERM \
                      "$SKARVEL" big.txt ended/out.txt); rc=$? ;;
    esac
}
while read -r how want_rc want_out; do
    ended "$how"
    [ "$rc" = "$want_rc" ] || fail "$how: status $rc, wanted $want_rc"
    [ "$out" = "$want_out" ] || fail "$how: printed '$out'"
    [ "$(cat ended/out.txt)" = earlier ] || fail "$how: the earlier output was changed"
    [ "$(ls -A ended)" = out.txt ] || fail "$how: left $(ls -A ended | tr '\n' ' ')"
done <<CASES
ignored 5 error writing ended/out.txt
limit 153
term 143
CASES
# A whole run replaces the output and keeps its mode.
"$SKARVEL" big.txt ended/out.txt || fail "whole run"
cmp -s big.txt ended/out.txt || fail "whole run output"
[ "$(stat -c %a ended/out.txt)" = 640 ] || fail "whole run mode $(stat -c %a ended/out.txt)"

finish
