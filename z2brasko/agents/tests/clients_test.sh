#!/usr/bin/env bash
# The clients makefs and packager end to end through the program against the
# text server "cat" (each progress term a line, each answer a line of ours):
# mke2fs on image files, rpm with tiny packages into temporary roots, and
# stubs for the counters and percentages no real run gives on demand.
Z2=$(readlink -f "${1:?z2brasko binary}")
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  ZARN_BIND="$(dirname "$Z2")${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /mnt -- bash "$0" "$Z2"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
command -v rpmbuild >/dev/null || { echo "rpmbuild missing"; exit 77; }

# client ANSWERS WORD...: run a client against "cat"; ANSWERS are its lines
client() {
  local answers=$1
  shift
  printf '%b' "$answers" | timeout 60 "$Z2" cat "$@" -f "$T/log" 2>/dev/null
}
logged() { grep -F "$2[$3] $4" "$T/log" | grep -qF "<$1> "; }
nils='nil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\nnil\n'

# --- makefs with the real mke2fs
truncate -s 32M "$T/img"
out=$(Z2DEBUG=1 client "$nils" makefs '(`prog)' "(\"$T/img\")" '(4096)' '(nil)')
expect_eq "makefs real run" "$(printf '%s\n' "$out" | sed -n '1p;$p')" "(prog(0))
(result(.ok))"
logged 0 makefs 82 "command: </sbin/mke2fs -v -O none -F -i 4096 $T/img>" || fail "makefs vector"
dumpe2fs -h "$T/img" 2>/dev/null | grep -q '^Inode count: *8192$' || fail "-i 4096 reached mke2fs"
e2fsck -fn "$T/img" >/dev/null 2>&1 || fail "e2fsck of the new file system"
# Fragment sizes: today's mke2fs has none (no -f), so they are noted and
# left out, and every run makes a clean file system.
for frag in 0 1024 4096; do
  rm -f "$T/img64" "$T/log"
  truncate -s 64M "$T/img64"
  out=$(client "$nils" makefs '(`prog)' "(\"$T/img64\")" '(nil)' "($frag)" | tail -1)
  expect_eq "fragment size $frag" "$out" "(result(.ok))"
  e2fsck -fn "$T/img64" >/dev/null 2>&1 || fail "fragment size $frag: e2fsck"
  if [ $frag = 0 ]; then ! grep -q 'makefs\[13\]' "$T/log" || fail "fragment size 0 noted"
  else logged 1 makefs 13 "fragment size $frag left out: mke2fs has no fragments" || fail "fragment size $frag noted"; fi
done
logged 2 makefs 12 "mke2fs: Writing superblocks and filesystem accounting information: done" ||
  fail "mke2fs's lines in the log, without its counters"
# A full disk: mke2fs's own reason reaches the log.
mkdir "$T/small"
mount -t tmpfs -o size=256k zarn-makefs "$T/small"
truncate -s 64M "$T/small/img"
dd if=/dev/zero of="$T/small/fill" bs=4k 2>/dev/null
rm -f "$T/log"
expect_eq "full disk" "$(client "$nils" makefs '(`prog)' "(\"$T/small/img\")" '(nil)' '(nil)' | tail -1)" "(result(.error))"
grep -E '<2> .*makefs\[12\] mke2fs: .*No space left on device' "$T/log" | grep -q . || fail "full disk: mke2fs's reason logged"
umount "$T/small"

# --- makefs with a stub printing counters
real=$(readlink -f /sbin/mke2fs)
rm /sbin/mke2fs
cat >/sbin/mke2fs <<'STUB'
#!/bin/bash
echo run >>/tmp/mke2fs.runs
printf 'mke2fs 1.47\nWriting inode tables: '
for c in "0/32" "1/32" "2/32" "5/0"; do printf '%5s\b\b\b\b\b' "$c"; sleep 0.05; done
printf 'done\n'
# A big file system's tail: more than a pipe holds.
head -c 300000 /dev/zero | tr '\0' x
exit "${MKE2FS_STATUS:-0}"
STUB
chmod 755 /sbin/mke2fs
expect_eq "makefs counters" "$(client "$nils" makefs '(`prog)' '("/dev/x")' '(nil)' '(nil)')" "(prog(0))
(prog(3))
(prog(6))
(prog(100))
(result(.ok))"
rm -f /tmp/mke2fs.runs
expect_eq "makefs cancel before the start" "$(client '.cancel\n' makefs '(`prog)' '("/dev/x")' '(nil)' '(nil)')" "(prog(0))
(result(.cancel))"
[ -e /tmp/mke2fs.runs ] && fail "mke2fs started after a cancel"
expect_eq "makefs odd answer" "$(client 'nil\n1\n' makefs '(`prog)' '("/dev/x")' '(nil)' '(nil)')" "(prog(0))
(prog(3))
(result(.error))"
logged 3 makefs 30 "displayserver returned 1" || fail "message 30"
printf '#!/bin/sh\necho no counters\nexit 2\n' >/sbin/mke2fs
expect_eq "makefs failing mke2fs" "$(client "$nils" makefs '(`prog)' '("/dev/x")' '(nil)' '(nil)')" "(prog(0))
(prog(100))
(result(.error))"
logged 2 makefs 11 "mke2fs returned 2" || fail "message 11"
expect_eq "makefs without callback" "$(client "" makefs '(nil)' '("/dev/x")' '(nil)' '(nil)')" "(result(.error))"
rm /sbin/mke2fs
ln -s "$real" /sbin/mke2fs

# --- packager: tiny packages, one with scripts
mkdir -p "$T/rpm/SPECS" "$T/pkgs"
for p in tiny1 tiny2 scripted; do
  cat >"$T/rpm/SPECS/$p.spec" <<SPEC
Name: $p
Version: 1.0
Release: 1
Summary: test package
License: none
BuildArch: noarch
%description
test package
%install
mkdir -p %{buildroot}/usr/share/$p
echo $p >%{buildroot}/usr/share/$p/data
%files
/usr/share/$p/data
SPEC
done
printf '%%pre\n: >/ran-pre\n%%post\n: >/ran-post\necho post says hello\n' >>"$T/rpm/SPECS/scripted.spec"
for p in tiny1 tiny2 scripted; do
  rpmbuild --define "_topdir $T/rpm" -bb "$T/rpm/SPECS/$p.spec" >/dev/null 2>&1 || fail "rpmbuild $p"
done
cp "$T"/rpm/RPMS/noarch/*.rpm "$T/pkgs/"
R=/mnt/root
expect_eq "packager init" "$(client "" packager '(nil)' '(init)' "(root(\"$R\"))")" "(result(.ok))"
expect_eq "database directories" "$(stat -c %a $R/var $R/var/lib $R/var/lib/rpm)" "755
755
755"
out=$(client "$nils" packager '(`prog)' "(add(\"$T/pkgs/\", [[\"missing.rpm\", 1], [\"tiny2-1.0-1.noarch.rpm\", \"tag\"], [\"evil\\n<3> forged.rpm\", 1]]))" \
  "(root(\"$R\"))" '(number(10))')
expect_eq "packager first term" "$(printf '%s\n' "$out" | head -1 | sed 's/, [0-9]*, [0-9]*))$//')" '(prog("tiny2", "tag", 0, 11'
expect_eq "packager answer" "$(printf '%s\n' "$out" | tail -1)" "(result(.ok))"
logged 2 packager 2 "Package $T/pkgs/missing.rpm not found" || fail "message 2"
logged 2 packager 2 "Package $T/pkgs/evil\\n<3> forged.rpm not found" || fail "a line feed in a name stays in its line"
grep -q '^<3> forged' "$T/log" && fail "a name made a log line of its own"
rpm --root $R -q tiny2 >/dev/null 2>&1 || fail "tiny2 installed"
# Hand-run scripts run inside the new root, never on this system.
mkdir -p $R/bin
cp /bin/sh $R/bin/sh
for l in $(ldd /bin/sh | grep -o '/[^ ]*'); do mkdir -p "$R$(dirname "$l")"; cp -L "$l" "$R$l"; done
rm -f /ran-pre /ran-post
expect_eq "manual scripts" "$(client "" packager '(nil)' "(add(\"$T/pkgs/\", [[\"scripted-1.0-1.noarch.rpm\", 0]]))" \
  "(root(\"$R\"))" '(manual_scripts)')" "(result(.ok))"
[ -e $R/ran-pre ] && [ -e $R/ran-post ] || fail "scripts ran inside the root"
[ -e /ran-pre ] || [ -e /ran-post ] && fail "a package script ran on the host"
logged 2 packager 20 "post says hello" || fail "script output logged"

# --- packager with an rpm stub: percentages, cancel, failure, remove
mkdir "$T/bin"
cat >"$T/bin/rpm" <<'STUB'
#!/bin/bash
echo "$*" >>"$STUBLOG"
case " $* " in
  *" -q "*) printf '%s' "$(basename "${@: -1}" .rpm)" ;;
  *" -U "*|*" -e "*)
    for p in 0.000000 3.000000 5.000000 7.500000 12.000000 100.000000; do echo "%% $p"; done
    echo "warning: something"
    case "${@: -1}" in *bad*) exit 1 ;; esac ;;
esac
exit 0
STUB
chmod 755 "$T/bin/rpm"
export STUBLOG=$T/stub.log
export PATH="$T/bin:$PATH"
touch "$T/pkgs/a.rpm" "$T/pkgs/bad.rpm" "$T/pkgs/c.rpm"
out=$(client "$nils" packager '(`prog)' "(add(\"$T/pkgs/\", [[\"a.rpm\", 0]]))" "(root(\"$R\"))")
expect_eq "percent steps" "$(printf '%s\n' "$out" | sed -n 's/^(prog("a", 0, \([0-9]*\), 0, .*/\1/p' | tr '\n' ' ')" "0 5 12 100 "
logged 2 packager 10 "rpm: warning: something" || fail "message 10"
: >"$STUBLOG"
expect_eq "cancel at the first term" "$(client '.cancel\n' packager '(`prog)' "(add(\"$T/pkgs/\", [[\"a.rpm\", 0]]))" "(root(\"$R\"))" | tail -1)" "(result(.cancel))"
grep -q -- ' -U ' "$STUBLOG" && fail "rpm installed after a cancel"
expect_eq "a failing package" "$(client "$nils" packager '(nil)' "(add(\"$T/pkgs/\", [[\"bad.rpm\", 0], [\"c.rpm\", 0]]))" "(root(\"$R\"))")" "(result(.error))"
logged 2 packager 11 "rpm returned 1" || fail "message 11"
grep -q "c.rpm$" "$STUBLOG" || fail "the package after a failure was installed"
: >"$STUBLOG"
expect_eq "remove" "$(client "" packager '(nil)' "(remove(\"\", [[\"tiny2\", 0]]))" "(root(\"$R\"))")" "(result(.ok))"
expect_eq "remove vector" "$(cat "$STUBLOG")" "--root $R -e --nodeps --percent tiny2"
expect_eq "invalid operation" "$(client "" packager '(nil)' '(upgrade)')" "(result(nil))"
logged 3 packager 100 "Invalid operation: upgrade" || fail "message 100"
finish
