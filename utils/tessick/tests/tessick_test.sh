#!/usr/bin/env bash
# End-to-end runs of tessick over RAID sets of image files, inside a private
# root so /etc/mtab and /proc/mdstat can be set up per case.
# usage: tessick_test.sh GROUP
set -euo pipefail
group=${1:?group}
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -p -- bash "$0" "$@"
fi

bin=$ZARN_BINARY_DIR/utils/tessick
tessick=$bin/tessick
mkset=$bin/tests/tessick-mkset
here=$(cd "$(dirname "$0")" && pwd)
export TZ=UTC
work=$(mktemp -d -t tessick.XXXXXX)
cd "$work"
source "$ZARN_TESTS_DIR/check.sh"
# The machine's mount table names all sorts of paths; start from none.
rm -f /etc/mtab
: >/etc/mtab

# The progress line appears once a second has passed, wherever the check is;
# take it out so the messages can be compared line by line.
clean_err() {
  tr '\r' '\n' <err | sed -E 's/block [0-9]+=0x[0-9A-F]+ \([^)]*\) //g; /^$/d' >err.clean
  mv err.clean err
}
run() { # run tessick ARGS...; leaves out, err, rc
  rc=0
  timeout 60 "$tessick" "$@" >out 2>err || rc=$?
  clean_err
}
fail() { echo "FAIL [$group] $*" >&2; echo "--- stdout" >&2; cat out >&2 || true; echo "--- stderr" >&2; cat err >&2 || true; failures=$((failures + 1)); }
want_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, wanted $1 ($2)"; }
has() { grep -qxF -- "$2" "$1" || fail "$1 lacks line: $2 ($3)"; }
lacks() { ! grep -qF -- "$2" "$1" || fail "$1 has: $2 ($3)"; }
# Superblock position of a member made with --kb 2048.
sbpos=$(( (2048 / 64 * 64 - 64) * 1024 ))
poke() { # poke FILE OFFSET BYTES(printf escapes)
  printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
level5_conf() { # level5_conf MD [members...]
  local md=$1; shift
  printf 'raiddev %s\nraid-level 5\nnr-raid-disks %d\nnr-spare-disks 0\nchunk-size 4\nparity-algorithm left-symmetric\n' "$md" $#
  for m; do printf 'device %s\n' "$m"; done
}
level1_conf() {
  local md=$1; shift
  printf 'raiddev %s\nraid-level 1\nnr-raid-disks %d\nnr-spare-disks 0\n' "$md" $#
  for m; do printf 'device %s\n' "$m"; done
}

case $group in
usage)
  usage="usage: tessick [--fix] [--quiet] [--force-continue] [--force-source device] [--force-skip-blocks blockcount] [--suggest-failed-disk-mask mask] conf_file"
  : >a.conf; : >b.conf
  for args in "" "a.conf b.conf" "--help" "-h" "--hx a.conf" "a.conf --force-source" "--suggest-failed-disk-mask"; do
    # shellcheck disable=SC2086
    run $args
    want_rc 1 "usage for '$args'"
    has err "$usage" "usage for '$args'"
    has err "tessick: aborted" "usage for '$args'"
    [ ! -s out ] || fail "stdout not empty for '$args'"
  done
  run nosuch.conf
  want_rc 1 "missing file"
  has err "Couldn't open nosuch.conf -- No such file or directory" "missing file"
  # An empty configuration holds no set: nothing to do.
  run a.conf
  want_rc 0 "empty configuration"
  has out "tessick version 0.36.4" "empty configuration"
  has err "not fixing RAID superblock" "empty configuration"
  has out "tessick: completed" "empty configuration"
  # A configuration that opens but cannot be read, or cannot be opened by
  # an ordinary user, checks nothing and never completes.
  mkdir conf.d
  printf 'raiddev /dev/md0\nraid-level 1\n' >secret.conf
  chmod 600 secret.conf
  chmod 755 "$work"
  while IFS='|' read -r who conf msg; do
    rc=0
    if [ "$who" = nobody ]; then
      timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups "$tessick" "$work/$conf" >out 2>err || rc=$?
    else
      timeout 60 "$tessick" "$conf" >out 2>err || rc=$?
    fi
    want_rc 1 "$who reads $conf"
    has err "$msg" "$who reads $conf"
    has err "tessick: aborted" "$who reads $conf"
    lacks out "completed" "$who reads $conf"
    lacks err "not fixing" "$who reads $conf"
  done <<CASES
root|conf.d|Couldn't read conf.d -- Is a directory
nobody|secret.conf|Couldn't open $work/secret.conf -- Permission denied
CASES
  ;;

config)
  "$mkset" --level 5 m0 m1 m2
  truncate -s $((254 * 512)) small
  mkfifo fifo
  thirteen="raiddev /dev/md0\nraid-level 1\nnr-raid-disks 13\n$(for i in $(seq 13); do printf 'device d%s\\n' "$i"; done)"
  # configuration | line | stderr message ("" when it has none)
  while IFS='|' read -r conf line msg; do
    printf '%b' "$conf" >c.conf
    run c.conf
    want_rc 1 "$conf"
    has out "parsing configuration file" "$conf"
    has out "detected error on line $line:" "$conf"
    has out "$(printf '\t')$(sed -n "${line}p" c.conf)" "$conf"
    has err "tessick: aborted" "$conf"
    if [ -n "$msg" ]; then has err "$msg" "$conf"; else [ "$(cat err)" = "tessick: aborted" ] || fail "extra message for $conf"; fi
  done <<CASES
raid-level 5\n|1|
raiddev /dev/md0\nraid-level 3\n|2|raid level 3 not supported
raiddev /dev/md0\nraid-level five\n|2|raid level -1 not supported
raiddev /dev/md0\n# comment\n\nnr-raid-disks x\n|4|
raiddev /dev/md0\nnr-spare-disks -1\n|2|
raiddev /dev/md0\nraid-level 4\nparity-algorithm 1\n|3|parity-algorithm undefined for raid level 4
raiddev /dev/md0\nraid-level 5\nparity-algorithm sideways\n|3|
raiddev /dev/md0\nraid-level 5\nchunk-size 6\n|3|invalid chunk-size (6kB)
raiddev /dev/md0\nraid-level 5\nchunk-size 0\n|3|invalid chunk-size (0kB)
raiddev /dev/md0\nraid-level 1\nchunk-size 4\n|3|chunk-size undefined for raid level 1
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nraid-disk 0\n|4|"device" line expected
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\ndevice a\nraid-disk 2\n|5|raid-disk should be smaller than raid_disks
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\ndevice a\nraid-disk none\n|5|raid-disk should be smaller than raid_disks
raiddev /dev/md0\nraid-level 5\nnr-raid-disks 2\ndevice a\nparity-disk\n|5|parity_disk only supported for raid level 4
raiddev /dev/md0\nraid-level 4\nspare-disk\n|3|"device" line expected
raiddev /dev/md0\nraid-level 1\nmirror-disk 1\n|3|unrecognized option mirror-disk
$thirteen|16|a maximum of 12 devices in a set is supported
CASES
  # A line longer than the line buffer is read as two lines.
  zeros=$(printf '%0120d' 0)
  printf 'raiddev /dev/md0\ndevice /dev/%s\n' "$zeros" >c.conf
  run c.conf
  want_rc 1 "long line"
  has out "detected error on line 3:" "long line"
  has out "$(printf '\t')${zeros:87}" "long line"
  has err "unrecognized option ${zeros:87}" "long line"

  # Errors of the device analysis.
  while IFS='|' read -r conf msg; do
    printf '%b' "$conf" >c.conf
    run c.conf
    want_rc 1 "$conf"
    has err "$msg" "$conf"
    has err "tessick: aborted" "$conf"
  done <<CASES
raiddev /dev/md0\nraid-level 5\nnr-raid-disks 2\nchunk-size 4\ndevice m0\ndevice m1\ndevice m2\n|raid_disks + spare_disks != nr_disks
raiddev /dev/md0\nnr-raid-disks 1\ndevice m0\n|/dev/md0: raid level 0 not supported
raiddev /dev/md0\nraid-level 5\nnr-raid-disks 3\nnr-spare-disks 0\ndevice m0\ndevice m1\ndevice m2\n|invalid chunk-size (0kB)
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nnr-spare-disks 0\ndevice m0\ndevice nosuch\n|couldn't call stat() on device nosuch -- No such file or directory
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nnr-spare-disks 0\ndevice m0\nraid-disk 1\ndevice m1\nraid-disk 1\n|raid_disk conflict on m0 and m1 (1)
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nnr-spare-disks 0\ndevice m0\ndevice .\n|couldn't get device size for . -- Block device required
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nnr-spare-disks 0\ndevice m0\ndevice small\n|small: device too small (127kB)
raiddev /dev/md0\nraid-level 1\nnr-raid-disks 2\nnr-spare-disks 0\ndevice m0\ndevice fifo\n|couldn't get device size for fifo -- Block device required
CASES
  # A mount table that cannot be read names no member free.
  rm /etc/mtab && mkdir /etc/mtab
  "$mkset" --level 1 q0 q1
  level1_conf /dev/md0 q0 q1 >c.conf
  run c.conf
  want_rc 1 "unreadable mount table"
  has err "couldn't read /etc/mtab" "unreadable mount table"
  rmdir /etc/mtab && : >/etc/mtab

  # Level 4 with its parity disk named.
  "$mkset" --level 4 --chunk 16 p0 p1 p2
  printf 'raiddev /dev/md4\nraid-level 4\nnr-raid-disks 3\nnr-spare-disks 0\nchunk-size 16\ndevice p0\nraid-disk 1\ndevice p1\nparity-disk\ndevice p2\nraid-disk 0\n' >c.conf
  run c.conf
  want_rc 0 "level 4"
  has out "Chunk size:              16kB" "level 4"
  has err "tessick: No errors" "level 4"
  ;;

level5)
  "$mkset" --level 5 --chunk 8 m0 m1 m2
  "$mkset" --level 1 --seed 7 n0 n1
  { level5_conf /dev/md0 m0 m1 m2 | sed 's/chunk-size 4/chunk-size 8/'; level1_conf /dev/md1 n0 n1; } >two.conf
  run two.conf
  want_rc 0 "two consistent sets"
  [ "$(grep -c 'tessick: No errors' err)" = 2 ] || fail "two sets, two No errors lines"
  [ "$(grep 'handling MD device' out | head -1)" = "handling MD device /dev/md1" ] || fail "sets not handled last-first"
  level5_conf /dev/md0 m0 m1 m2 | sed 's/chunk-size 4/chunk-size 8/' >c.conf
  run c.conf
  want_rc 0 "consistent level 5"
  diff -u "$here/level5.out" out || fail "stdout of a consistent level 5 set"
  printf 'tessick: No errors\nnot fixing RAID superblock\n' | diff -u - err || fail "stderr of a consistent level 5 set"
  # The newest copy of the superblock is used; with equal times the first.
  poke m1 $((sbpos + 20)) '\x11\x11\x11\x11'
  run c.conf
  has out "Raid set ID:             12345678" "first copy with equal times"
  poke m0 $((sbpos + 128)) '\x01\xca\x9a\x3b'
  poke m2 $((sbpos + 128)) '\x02\xca\x9a\x3b'
  run c.conf
  has out "Update time:             Sun Sep  9 01:46:42 2001" "newest copy"
  # A member listed as mounted is refused.
  echo "$work/m1 /mnt ext2 rw 0 0" >/etc/mtab
  sed -i "s|device m1|device $work/m1|" c.conf
  run c.conf
  want_rc 1 "mounted member"
  has err "$work/m1 is mounted" "mounted member"
  rm -f /etc/mtab
  run c.conf
  want_rc 0 "missing mtab"
  : >/etc/mtab
  # A wrong row is reported and, without --fix, left alone.
  poke m2 $((5 * 1024 + 3)) '\xff'
  cp m2 m2.before
  run c.conf
  want_rc 0 "wrong row without --fix"
  has err "row #5=0x5 incorrect" "wrong row"
  has err " ... not synced." "wrong row"
  has err "tessick: No errors" "wrong rows are no errors"
  cmp -s m2 m2.before || fail "member changed without --fix"
  ;;

level1)
  "$mkset" --level 1 --kb 102400 big0 big1
  level1_conf /dev/md1 big0 big1 >big.conf
  run --quiet big.conf
  want_rc 0 "100 MB mirror"
  has out "disk 0: big0, 102400kB, raid superblock at 102336kB" "100 MB member"
  has out "Individual disk size:    99MB (102336kB)" "100 MB member"
  has out "array size: 102336kB=0x63F0000" "100 MB member"
  rm -f big0 big1
  "$mkset" --level 1 m0 m1 m2
  level1_conf /dev/md2 m0 m1 m2 >c.conf
  run c.conf
  want_rc 0 "consistent mirror"
  has out "source disk 0 (m0)" "consistent mirror"
  has err "tessick: No errors" "consistent mirror"
  poke m1 $((17 * 1024)) 'x'
  run --force-source m1 c.conf
  want_rc 0 "forced source"
  has out "source disk 1 (m1)" "forced source"
  has err "block #17=0x11 on m0 differs ... not synced." "forced source compares the first member"
  has err "block #17=0x11 on m2 differs ... not synced." "forced source"
  run --fix c.conf
  want_rc 0 "mirror fix"
  has err "block #17=0x11 on m1 differs ... synced." "mirror fix"
  has out "writing raid superblock" "mirror fix"
  has out "tessick: completed" "mirror fix"
  cmp -s -n $sbpos m0 m1 || fail "m1 not repaired from m0"
  run c.conf
  lacks err "differs" "after the fix"
  # A second member suggested failed, the first without a valid superblock.
  poke m0 $sbpos '\0\0\0\0'
  run --suggest-failed-disk-mask 6 c.conf
  want_rc 1 "no source"
  has err "no usable source disk for raid level 1 set /dev/md2" "no source"
  has err "tessick: aborted" "no source"
  ;;

fix)
  "$mkset" --level 5 --seed 3 m0 m1 m2 m3
  level5_conf /dev/md0 m0 m1 m2 m3 >c.conf
  cp m2 m2.good
  # Member 2 lost its superblock and two of its rows.
  poke m2 $sbpos '\0\0\0\0'
  poke m2 $((100 * 1024)) 'garbage'
  poke m2 $((1500 * 1024 + 1023)) '\x01'
  run --fix c.conf
  want_rc 0 "level 5 fix"
  has err "m2: invalid raid superblock magic (0)" "level 5 fix"
  has err "failed device m2" "level 5 fix"
  has err "Disk 2 (m2) not in sync with the raid set" "level 5 fix"
  has err "row #100=0x64 incorrect" "level 5 fix"
  has err "row #1500=0x5DC incorrect" "level 5 fix"
  [ "$(grep -c '^ ... synced.$' err)" = 2 ] || fail "two rows synced"
  has out "writing raid superblock" "level 5 fix"
  cmp -s -n $sbpos m2 m2.good || fail "data of m2 not rebuilt"
  run c.conf
  want_rc 0 "after the fix"
  lacks err "incorrect" "after the fix"
  lacks err "failed device" "after the fix"
  has out "State:                   1 (clean)" "after the fix"
  # --quiet: the totals only.
  poke m2 $sbpos '\0\0\0\0'
  poke m2 $((7 * 1024)) 'z'
  run --fix --quiet c.conf
  want_rc 0 "quiet fix"
  lacks err "row #" "quiet fix"
  lacks err "synced" "quiet fix"
  has err "tessick: No errors" "quiet fix"
  cmp -s -n $sbpos m2 m2.good || fail "quiet fix did not rebuild"
  # Wrong rows but no failed member: nothing can be fixed, so the set must not
  # be marked clean.
  poke m1 $((9 * 1024)) 'q'
  cp m1 m1.before
  run --fix c.conf
  want_rc 1 "unfixable"
  has err "no failed disk known or specified so cannot fix" "unfixable"
  has err "/dev/md0: rows left unfixed -- not writing RAID superblock" "unfixable"
  has err "tessick: aborted" "unfixable"
  lacks out "writing raid superblock" "unfixable"
  cmp -s m1 m1.before || fail "unfixable set changed"
  # Naming the failed member makes it fixable.
  run --fix --suggest-failed-disk-mask 0x2 c.conf
  want_rc 0 "suggested member fixed"
  has err "suggested failed device m1, disk 1" "suggested"
  run c.conf
  lacks err "incorrect" "after the suggested fix"
  # Write errors on the rebuilt member, past a file-size limit of 1000 kB.
  poke m2 $sbpos '\0\0\0\0'
  poke m2 $((1200 * 1024)) 'w'
  poke m2 $((1300 * 1024)) 'w'
  rc=0; ( trap '' XFSZ; ulimit -f 1000; exec "$tessick" --fix c.conf ) >out 2>err || rc=$?
  clean_err
  want_rc 1 "write error"
  has err "write error on device file m2, block #1200=0x4B0" "write error"
  lacks err "row #1300" "write error stops the check"
  rc=0; ( trap '' XFSZ; ulimit -f 1000; exec "$tessick" --fix --force-continue c.conf ) >out 2>err || rc=$?
  clean_err
  want_rc 1 "write error, --force-continue"
  has err "continuing with next row" "--force-continue"
  has err "write error on device file m2, block #1300=0x514" "--force-continue"
  has err "tessick: Error count: 2" "--force-continue"
  has err "/dev/md0: rows left unfixed -- not writing RAID superblock" "--force-continue"
  ;;

failed)
  "$mkset" --level 5 m0 m1 m2
  level5_conf /dev/md0 m0 m1 m2 >c.conf
  poke m0 $sbpos 'XXXX'
  run --fix --suggest-failed-disk-mask 4 c.conf
  want_rc 1 "two failed"
  has err "Unrecoverable raid level 5 set (2 failed disks)" "two failed"
  has err "tessick: No errors" "two failed"
  has err "tessick: aborted" "two failed"
  lacks err "row #" "two failed"
  # A spare counts as failed.
  "$mkset" --level 5 --raid-disks 3 s0 s1 s2 s3
  printf 'raiddev /dev/md3\nraid-level 5\nnr-raid-disks 3\nnr-spare-disks 1\nchunk-size 4\ndevice s0\ndevice s1\ndevice s2\ndevice s3\n' >s.conf
  run s.conf
  want_rc 0 "set with a spare"
  has err "failed device s3" "spare"
  has out "Disk 3: raid_disk 3, state: 0 (operational, not active, not in sync)" "spare"
  run --suggest-failed-disk-mask 1 s.conf
  want_rc 1 "spare and one failed"
  has err "Unrecoverable raid level 5 set (2 failed disks)" "spare and one failed"
  # No valid superblock at all.
  poke m1 $sbpos 'XXXX'
  poke m2 $sbpos 'XXXX'
  run c.conf
  want_rc 1 "no superblock"
  has err "couldn't find a valid raid superblock" "no superblock"
  # A version newer than 0.36.
  "$mkset" --level 5 m0 m1 m2
  poke m0 $((sbpos + 8)) '\x25'
  poke m1 $((sbpos + 8)) '\x25'
  poke m2 $((sbpos + 8)) '\x25'
  run c.conf
  want_rc 1 "newer version"
  has out "unsupported raid array version 0.37.4" "newer version"
  ;;

running)
  "$mkset" --level 1 m0 m1
  level1_conf /dev/md1 m0 m1 >a.conf
  level1_conf /dev/md10 m0 m1 >b.conf
  level1_conf /dev/md2 m0 m1 >c.conf
  mount -t tmpfs mdstat-fixture /proc
  printf 'Personalities : [raid1]\nmd1 : active raid1 sdb1[1] sda1[0]\n      1024 blocks [2/2] [UU]\nmd2 : inactive sdc1[0]\nunused devices: <none>\n' >/proc/mdstat
  for f in a b; do
    run $f.conf
    want_rc 1 "running set $f"
    has err "$(grep raiddev $f.conf | cut -d' ' -f2): active -- run trellon" "running set $f"
    lacks err "No errors" "running set $f"
  done
  run c.conf
  want_rc 0 "inactive set"
  has err "tessick: No errors" "inactive set"
  # An mdstat that cannot be read does not say the set is idle.
  rm /proc/mdstat && mkdir /proc/mdstat
  run c.conf
  want_rc 1 "unreadable mdstat"
  has err "couldn't read /proc/mdstat" "unreadable mdstat"
  umount /proc
  ;;

skip)
  "$mkset" --level 5 m0 m1 m2
  level5_conf /dev/md0 m0 m1 m2 >c.conf
  poke m1 $((5 * 1024)) 'a'
  poke m1 $((20 * 1024)) 'b'
  run --force-skip-blocks 0x10 c.conf
  want_rc 0 "skip"
  has err "skipping 16=0x10 blocks first ..." "skip"
  lacks err "row #5=" "skip"
  has err "row #20=0x14 incorrect" "skip"
  run --force-skip-blocks 020 c.conf
  has err "skipping 16=0x10 blocks first ..." "octal skip"
  run --force-skip-blocks 99999 c.conf
  want_rc 0 "skip past the end"
  has err "tessick: No errors" "skip past the end"
  ;;

*) echo "unknown group $group" >&2; exit 2 ;;
esac

cd /
rm -rf "$work"
finish
