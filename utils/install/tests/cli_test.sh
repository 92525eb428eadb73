#!/usr/bin/env bash
# install end to end, as root inside a private root (its /etc is a throw-away
# overlay, so test users and groups can be added): usage, modes, owners and
# groups, directories, backups, same-file refusal, sparse copies, strip and
# links planted at the destination.
set -u
export LC_ALL=C
INSTALL=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
    # The build tree may lie outside the work tree; bind it in as well.
    export ZARN_BUILD_DIR=${ZARN_BINARY_DIR:-}
    exec bash "$ZARN_TESTS_DIR/private-root.sh" -- bash "$0" "$@"
fi
work=$(mktemp -d -t install-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$ZARN_TESTS_DIR/check.sh"

# i STATUS STDERR ARGS...: runs install as "install"; STDERR is the whole
# expected standard error ("" for none).
i() {
    local want=$1 want_err=$2; shift 2
    err=$( (exec -a install "$INSTALL" "$@") 2>&1 >/dev/null); rc=$?
    if [ "$rc" != "$want" ] || [ "$err" != "$want_err" ]; then
        fail "install $(printf '<%s> ' "$@")-> $rc '$err', wanted $want '$want_err'"
    fi
}
mode() { stat -c %a "$1"; }
owner() { stat -c %u:%g "$1"; }
expect() { [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"; }

echo "zuser:x:2345:2345::/nonexistent:/bin/false" >>/etc/passwd
echo "zgrp:x:3456:" >>/etc/group
echo "12abc:x:5555:" >>/etc/group
echo hello >src
echo other >src2

try="Try \`install --help' for more information."
# --- usage
i 1 "install: too few arguments
$try"
i 1 "install: too few arguments
$try" src
i 1 "install: too few arguments
$try" -d
i 1 "install: the strip option may not be used when installing a directory" -d -s newdir
[ -e newdir ] && fail "-d -s made a directory"
i 1 "install: unrecognized option '--bogus'
$try" --bogus src dst
i 1 "install: option requires an argument -- 'm'
$try" src dst -m
out=$( (exec -a install "$INSTALL" --help --version) ); expect "--version wins" "$out" "install (Orsk brandel) 4.0"
out=$( (exec -a install "$INSTALL" --help) ); rc=$?
expect "--help status" "$rc" 0
[[ "$out" == "Usage: install [OPTION]... SOURCE DEST           (1st format)"* ]] || fail "--help first line"
[[ "$out" == *"  never, simple   always make simple backups"* ]] || fail "--help backup lines"
err=$( (exec -a install "$INSTALL" --version) 2>&1 >/dev/full); rc=$?
expect "--version to a full disk" "$rc:${err%%:*}" "1:install"

# --- modes (symbolic modes start from 0)
for row in "- 755" "644 644" "u+x 100" "u=rwx,go=rx 755" "a+s 6000" "u,g+x 10" "1777 1777"; do
    set -- $row
    rm -f out
    if [ "$1" = - ]; then i 0 "" src out; else i 0 "" -m "$1" src out; fi
    expect "mode $1" "$(mode out)" "$2"
    expect "content with mode $1" "$(cat out)" hello
done
for bad in 8 10000 "" u rw ","; do
    i 1 "install: invalid mode \`$bad'" -m "$bad" src out
done

# --- owner and group, by name and by whole number only
for row in "-o zuser 2345:0" "-o 12 12:0" "-o 0x10 16:0" "-o 010 8:0" "-g zgrp 0:3456" \
    "-g 77 0:77" "-g 12abc 0:5555"; do
    set -- $row
    rm -f out
    i 0 "" "$1" "$2" src out
    expect "$1 $2" "$(owner out)" "$3"
done
i 1 "install: invalid user \`12abc'" -o 12abc src out
i 1 "install: invalid user \`0wner'" -o 0wner src out
i 1 "install: invalid user \`-1'" -o -1 src out
i 1 "install: invalid user \`'" -o "" src out
i 1 "install: invalid user \`4294967295'" -o 4294967295 src out
i 1 "install: invalid group \`nogroup-here'" -g nogroup-here src out
rm -f out
chown 2345:3456 src
i 0 "" -m 4755 -o 0 src out
expect "set-user-id survives the owner change" "$(mode out):$(owner out)" "4755:0:0"
chown 0:0 src

# --- directories
i 0 "" -d -m 0700 d1/a/b d2
expect "-d parents" "$(mode d1):$(mode d1/a):$(mode d1/a/b):$(mode d2)" "700:700:700:700"
chmod 0711 d2
i 0 "" -d -m 0750 -g zgrp d2
expect "-d on an existing directory" "$(mode d2):$(owner d2)" "750:0:3456"
err=$( (exec -a install "$INSTALL" -d -v v1/v2) 2>&1); expect "-d -v" "$err" "install: creating directory \`v1'
install: creating directory \`v1/v2'"
: >plain
i 1 "install: \`plain' exists but is not a directory" -d plain d3
[ -d d3 ] || fail "-d went on after a failure"
i 0 "" -D -m 0600 src x/y/z
expect "-D" "$(mode x):$(mode x/y):$(mode x/y/z):$(cat x/y/z)" "755:755:600:hello"
i 0 "" -D src x/y/z2
expect "-D with existing parents" "$(cat x/y/z2)" hello
i 0 "" -D src topfile
expect "-D without a directory part" "$(cat topfile)" hello

# --- many files, directories as sources
mkdir into
i 0 "" src src2 into
expect "into a directory" "$(cat into/src):$(cat into/src2)" "hello:other"
i 0 "" src into/
expect "into a directory with a slash" "$(cat into/src)" hello
i 1 "install: installing multiple files, but last argument (plain) is not a directory
$try" src src2 plain
expect "nothing copied onto a file" "$(cat plain)" ""
mkdir srcdir
rm -rf into2 && mkdir into2
i 1 "install: \`srcdir' is a directory" srcdir src into2
[ -f into2/src ] || fail "a directory source stopped the others"
i 1 "install: missing: No such file or directory" missing out
mkdir -p into3/src
i 1 "install: into3/src: cannot overwrite directory with non-directory" src into3

# --- backups
rm -f b b~ b.~*
echo old >b
i 0 "" -b src b
expect "numbered_existing without numbered ones" "$(cat b~):$(cat b)" "old:hello"
echo v1 >f; : >f.~1~; : >f.~9~; : >f.~2x~; : >f.~3~.bak
i 0 "" -b -V t src f
expect "numbered backup" "$(cat f.~10~)" v1
echo v2 >f
VERSION_CONTROL=existing i 0 "" -b src f
expect "existing with numbered ones" "$(cat f.~11~)" v2
echo v3 >g
i 0 "" -b -V simple -S .bak src g
expect "simple with -S" "$(cat g.bak)" v3
echo v4 >g
SIMPLE_BACKUP_SUFFIX=.orig i 0 "" -b -V never src g
expect "SIMPLE_BACKUP_SUFFIX" "$(cat g.orig)" v4
echo v5 >h
i 0 "" -V bogus src h
[ -e h~ ] && fail "-V without -b made a backup"
echo v6 >h
i 2 "install: invalid version control type \`bogus'" -b -V bogus src h
i 2 "install: ambiguous version control type \`n'" -b -V n src h
expect "bad -V touches nothing" "$(cat h)" v6
VERSION_CONTROL=bogus i 0 "" src h
# A backup name that cannot be used is the backup's failure, and the
# destination keeps its content.
echo v7 >k
i 1 "install: cannot backup \`k': No such file or directory" -b -S ../x src k
i 1 "install: cannot backup \`k': the backup name is the file's own" -b -V simple -S '' src k
expect "unusable backup name keeps the destination" "$(cat k)" v7

# --- a copy that fails half-way: the backup comes back, no partial file stays
echo old >u
i 1 "install: /proc/self/mem: Input/output error" -b /proc/self/mem u
expect "backup moved back" "$(cat u):$(ls u~ 2>/dev/null)" "old:"
i 1 "install: /proc/self/mem: Input/output error" /proc/self/mem partial
[ -e partial ] && fail "a failed copy left a partial file"

# --- a destination that cannot be removed is overwritten where it stands
if command -v setpriv >/dev/null; then
    chmod 755 "$work"
    mkdir locked && echo stale >locked/f && chown 65534 locked/f && chmod 0644 locked/f
    chmod 0755 locked
    err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$INSTALL" -m 0640 src locked/f 2>&1); rc=$?
    expect "unremovable destination" "$rc:$err" "0:${INSTALL}: cannot remove old link to \`locked/f': Permission denied"
    expect "overwritten in place" "$(cat locked/f):$(mode locked/f)" "hello:640"
    # a working directory that cannot be opened: full prefixes instead
    mkdir noread pub && chmod 0111 noread && chmod 0777 pub
    err=$(cd noread && setpriv --reuid=65534 --regid=65534 --clear-groups "$INSTALL" -d "$work/pub/a/b" 2>&1); rc=$?
    expect "unreadable working directory" "$rc:$err" "0:${INSTALL}: cannot open current directory: Permission denied"
    [ -d pub/a/b ] || fail "pub/a/b not made from an unreadable working directory"
fi

# --- same file: never destroyed, with or without backups
echo keep >s
ln s s-link
ln -s s s-sym
for args in "s s" "s ./s" "s s-link" "s-sym s" "-b s s" "-b s ./s"; do
    set -- $args
    src_name=${*: -2:1}
    i 1 "install: \`$src_name' and \`${*: -1}' are the same file" "$@"
done
expect "same file untouched" "$(cat s)" keep
echo dest >t; echo source >t~
i 1 "install: backing up \`t' would destroy source;  \`t~' not copied" -b -V simple t~ t
i 1 "install: backing up \`t' would destroy source;  \`./t~' not copied" -b -V simple ./t~ t
expect "backup refusal keeps both" "$(cat t):$(cat t~)" "dest:source"

# --- sparse copies
truncate -s 1M holey && printf tail >>holey
i 0 "" holey holey.out
expect "sparse length" "$(stat -c %s holey.out)" "$(stat -c %s holey)"
cmp -s holey holey.out || fail "sparse content"
[ "$(stat -c %b holey.out)" -lt 64 ] || fail "sparse copy is not sparse ($(stat -c %b holey.out) blocks)"
truncate -s 2M endhole && printf 'x' | dd of=endhole conv=notrunc status=none
i 0 "" endhole endhole.out
expect "hole at the end keeps the length" "$(stat -c %s endhole.out)" 2097152
cmp -s endhole endhole.out || fail "end-hole content"
head -c 1048576 /dev/zero >zeros
i 0 "" zeros zeros.out
[ "$(stat -c %b zeros.out)" -ge 2048 ] || fail "a non-sparse file of zeros became sparse"

# --- timestamps
touch -d '2001-02-03 04:05:06' old
i 0 "" -p old old.out
expect "-p" "$(stat -c %X:%Y old.out)" "$(stat -c %X:%Y old)"

# --- verbose
out=$( (exec -a install "$INSTALL" -v src vout) ); expect "-v" "$out" "src -> vout"
err=$( (exec -a install "$INSTALL" -v src vout2) 2>&1 >/dev/full); rc=$?
expect "-v to a full disk" "$rc:$err" "1:install: write error: No space left on device"

# --- links planted at the destination are replaced, never written through
echo precious >victim
ln -s victim planted
i 0 "" src planted
expect "live link replaced" "$([ -L planted ] && echo link || cat planted):$(cat victim)" "hello:precious"
ln -s "$work/nothing-here" dangling
i 0 "" src dangling
[ -e nothing-here ] && fail "a dangling link was written through"
expect "dangling link replaced" "$(cat dangling)" hello

# --- strip
cp "$INSTALL" prog
mkdir emptybin
# shellcheck disable=SC2123 # a search path without strip, on purpose
(PATH=$work/emptybin; i 0 "install: cannot run strip: No such file or directory" -s -m 0711 src stripless)
expect "missing strip still sets the mode" "$(mode stripless)" 711
if command -v strip >/dev/null; then
    i 0 "" -s -o zuser -m 0750 -- prog -stripped
    expect "stripped attributes" "$(mode ./-stripped):$(owner ./-stripped)" "750:2345:0"
    [ "$(stat -c %s -- -stripped)" -lt "$(stat -c %s prog)" ] || fail "strip did not run"
    # a file strip cannot handle: its status is ignored
    "$INSTALL" -s -m 0640 src nonelf 2>/dev/null; rc=$?
    expect "strip failing is ignored" "$rc:$(mode nonelf)" "0:640"
fi

# --- messages come from the "brandel" catalogue under /usr/share/locale
if command -v msgfmt >/dev/null; then
    mkdir -p /usr/share/locale/de/LC_MESSAGES
    msgfmt -o /usr/share/locale/de/LC_MESSAGES/brandel.mo - <<'EOF_PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "too few arguments"
msgstr "zu wenige Argumente"
EOF_PO
    err=$( (export LC_ALL=C.UTF-8 LANGUAGE=de; exec -a install "$INSTALL" src) 2>&1 | head -1)
    expect "catalogue lookup" "$err" "install: zu wenige Argumente"
fi

finish
