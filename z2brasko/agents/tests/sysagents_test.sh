#!/usr/bin/env bash
# ag_dumpto, ag_exec, ag_liloconf, ag_rcconfig (with tamblo) and
# ag_password end to end through the program, in a throw-away private root:
# they write /etc, /tmp, /sbin and target roots as they would on a machine.
Z2=$(readlink -f "${1:?z2brasko binary}")
TAMBLO=$(readlink -f "${2:?tamblo binary}")
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  ZARN_BIND="$(dirname "$Z2"):$(dirname "$TAMBLO")${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /mnt -- bash "$0" "$Z2" "$TAMBLO"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
PATH="$(dirname "$TAMBLO"):$PATH"
export PATH
unset Z2_TARGET_ROOT

# agent NAME REQUEST...: the answers of one run, one per line
agent() {
  local name=$1
  shift
  printf '%s\n' "$@" '(result(nil))' | Z2DEBUG=1 timeout 30 "$Z2" "$name" stdio -f "$T/log" | tail -n +2
}
logged() { grep -F "$2[$3] $4" "$T/log" | grep -qF "<$1> "; }

# --- ag_dumpto
expect_eq "dump answer" "$(agent ag_dumpto '(Write(.tmp.xdump, [1, $["a":"x"]]))')" "(nil)"
printf '[\n  1,\n  $[\n    "a" : "x"\n  ]\n]\n' >"$T/want"
expect_file_eq "dump layout" /tmp/xdump "$T/want"
agent ag_dumpto '(Write(.tmp.xdump, $["k":[1, 2], "e":[], "m":$[]]))' >/dev/null
printf '$[\n  "k" : [\n    1,\n    2\n  ],\n  "e" : [\n  ],\n  "m" : $[\n  ]\n]\n' >"$T/want"
expect_file_eq "second dump replaces the first; lists after keys" /tmp/xdump "$T/want"
expect_eq "root path and missing directory" "$(agent ag_dumpto '(Write(., 1))' '(Write(.tmp.nodir.x, 1))' '(Read(.tmp.xdump))')" "(nil)
(nil)
(nil)"
[ -e /tmp/nodir ] && fail "a dump made a directory"
logged 3 dumpto 4 "Can't write /tmp/nodir/x: No such file or directory" || fail "dump failure logged"
# A deep value: the indentation stops growing at 32 levels, so the file
# grows with the depth, not its square (3,000 levels were 18 MB).
deep="$(printf '[%.0s' $(seq 3000))1$(printf ']%.0s' $(seq 3000))"
expect_eq "deep dump answer" "$(agent ag_dumpto "(Write(.tmp.deep, $deep))")" "(nil)"
expect_eq "deep dump: lines, widest indentation" \
  "$(wc -l </tmp/deep) $(awk '{ match($0, /^ */); if (RLENGTH > w) w = RLENGTH } END { print w }' /tmp/deep)" "6001 64"
[ "$(stat -c %s /tmp/deep)" -lt 500000 ] || fail "deep dump: $(stat -c %s /tmp/deep) bytes"

# --- ag_exec
mkdir /mnt/m
cat >/sbin/modprobe <<'STUB'
#!/bin/sh
echo "$*" >>/tmp/modprobe.args
exit 3
STUB
chmod 755 /sbin/modprobe
expect_eq "exec answers" "$(agent ag_exec \
  '(Write(.mount, ["none", "/mnt/m", "tmpfs"]))' \
  '(Write(.mount.again, ["none", "/mnt/m", "tmpfs", 0]))' \
  '(Write(.umount, "/mnt/m"))' \
  '(Write(.umount, "/mnt/m"))' \
  '(Write(.mkdir, ["/mnt/d", 448]))' \
  '(Write(.mkdir, ["/mnt/d", 448]))' \
  '(Write(.rmdir, "/mnt/d"))' \
  '(Write(.modprobe, 5))' \
  '(Write(.modprobe, "snd-dummy index=1"))' \
  '(Write(.frobnicate, "x"))' \
  '(Read(.mount))')" "(false)
(true)
(true)
(false)
(true)
(false)
(true)
(-1)
(768)
(nil)
(nil)"
logged 3 ag_exec 2 "need four list elements for mount" || fail "message 2"
logged 3 ag_exec 22 "umount '/mnt/m' failed: 22" || fail "message 22"
logged 3 ag_exec 24 "mkdir /mnt/d failed: 17" || fail "message 24"
logged 3 ag_exec 13 "argument for modprobe not string" || fail "message 13"
expect_eq "modprobe got the text" "$(cat /tmp/modprobe.args)" "snd-dummy index=1"

# --- ag_liloconf
cat >/etc/lilo.conf <<'LILO'
# boot loader
boot = /dev/hda
prompt
lba32
Timeout = 50
image = /boot/vmlinuz   # the kernel
    label = linux
    append = "mem=64M hdc=ide-scsi"
    label = second
other = /dev/hda2
  label = dos
LILO
chmod 640 /etc/lilo.conf
want='([$["boot":"/dev/hda", "prompt":nil, "lba32":nil], [`image("/boot/vmlinuz", $["label":"second", "append":"\"mem=64M hdc=ide-scsi\""]), `other("/dev/hda2", $["label":"dos"])]])'
expect_eq "lilo read" "$(agent ag_liloconf '(Read(.))')" "$want"
logged 2 liloconf 3 "Syntaxerror in /etc/lilo.conf" || fail "syntax error logged"
expect_eq "lilo write back" "$(agent ag_liloconf "(Write(.x, $want))")" "(nil)"
printf 'boot = /dev/hda\nprompt\nlba32\nimage = /boot/vmlinuz\n    label = second\n    append = "mem=64M hdc=ide-scsi"\nother = /dev/hda2\n    label = dos\n' >"$T/want"
expect_file_eq "lilo canonical layout" /etc/lilo.conf "$T/want"
expect_eq "lilo mode kept" "$(stat -c %a /etc/lilo.conf)" 640
cp /etc/lilo.conf "$T/lilo.before"
expect_eq "lilo bad shapes" "$(agent ag_liloconf '(Write(., [$[], [`kernel("x", $[])]]))' '(Write(., [$["a":1], []]))' '(Write(., 5))' '(Read(.boot))')" "(1)
(1)
(1)
(nil)"
logged 3 liloconf 4 'Bad value for /etc/lilo.conf: 5' || fail "message 4"
logged 3 liloconf 1 "Can't handle relative path .boot" || fail "message 1"
expect_file_eq "lilo untouched by bad shapes" /etc/lilo.conf "$T/lilo.before"
# A line feed in a key or value, or a key the reader would not take, would
# add lines of its own: refused, nothing written.
while IFS='|' read -r name value number message; do
  rm -f "$T/log"
  expect_eq "lilo refused: $name" "$(agent ag_liloconf "(Write(., $value))")" "(1)"
  logged 3 liloconf "$number" "$message" || fail "lilo refused: $name, message"
  grep -q evil "$T/log" && fail "lilo refused: $name logged the value"
done <<'ROWS'
global value|[$["boot":"/dev/hda\nimage = /evil"], []]|6|Refused value for boot: a line feed
section value|[$[], [`image("/boot/vmlinuz\nimage = /evil", $[])]]|6|Refused value for image: a line feed
section option|[$[], [`other("/dev/hda2", $["label":"dos\nimage = /evil"])]]|6|Refused value for label: a line feed
key with a line feed|[$["boot\nimage":"/evil"], []]|5|Refused key in /etc/lilo.conf: not a key name
key with a blank|[$["boot = /dev/hdb #":nil], []]|5|Refused key in /etc/lilo.conf: not a key name
upper-case key|[$["Boot":"/dev/hda"], []]|5|Refused key in /etc/lilo.conf: not a key name
comment sign in a value|[$["boot":"/dev/hda # c"], [`image("/boot/vmlinuz", $["label":"li#nux"])]]|7|Refused value for boot: a comment sign
comment sign in a section option|[$[], [`image("/boot/vmlinuz", $["label":"li#nux"])]]|7|Refused value for label: a comment sign
comment sign in a section name|[$[], [`other("/dev/hda2#x", $[])]]|7|Refused value for other: a comment sign
ROWS
expect_file_eq "lilo untouched by refused values" /etc/lilo.conf "$T/lilo.before"
# Writers at once: each answers success and the file is one of the two,
# whole, with no temporary file left.
for round in 1 2 3; do
  agent ag_liloconf '(Write(., [$["boot":"/dev/hda"], [`image("/boot/a", $["label":"a"])]]))' >"$T/lilo.a" &
  agent ag_liloconf '(Write(., [$["boot":"/dev/hdb"], [`image("/boot/b", $["label":"b"])]]))' >"$T/lilo.b" &
  wait
  expect_eq "lilo writers at once, round $round: answers" "$(cat "$T/lilo.a" "$T/lilo.b")" "(nil)
(nil)"
  case "$(cat /etc/lilo.conf)" in
    "boot = /dev/hda
image = /boot/a
    label = a" | "boot = /dev/hdb
image = /boot/b
    label = b") ;;
    *) fail "lilo writers at once, round $round: $(cat /etc/lilo.conf)" ;;
  esac
done
expect_eq "lilo: no temporary file left" "$(find /etc -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -c '^\.lilo\.conf\.new$')" 0
rm /etc/lilo.conf
expect_eq "lilo missing" "$(agent ag_liloconf '(Read(.))')" "(nil)"
logged 3 liloconf 2 "Can't open /etc/lilo.conf for reading" || fail "message 2"

# --- tamblo
printf '# set up\nHOSTNAME="old"\nOTHER=1\nHOSTNAME="second"\n' >"$T/rc"
printf '#\n# the host\n#\nHOSTNAME="linux"\n\n#\n# new one\n#\nNEW="v"\n\n' >"$T/keys"
tamblo -x "$T/rc" "$T/keys" "$T/out"
expect_eq "tamblo status" "$?" 0
printf '# set up\nHOSTNAME="linux"\nOTHER=1\nHOSTNAME="second"\n#\n# new one\n#\nNEW="v"\n\n' >"$T/want"
expect_file_eq "tamblo merge" "$T/out" "$T/want"
tamblo -x "$T/none" "$T/keys" "$T/out2"
expect_eq "tamblo into a missing target" "$(grep -c '=' "$T/out2")" 2
rc=0; tamblo -x a b 2>/dev/null || rc=$?
expect_eq "tamblo usage" "$rc" 2
rc=0; tamblo -x "$T/rc" "$T/keys" /mnt/nodir/out 2>"$T/err" || rc=$?
expect_eq "tamblo write failure" "$rc" 1
grep -q "cannot lock /mnt/nodir/.out.lock" "$T/err" || fail "tamblo says why"

# --- ag_rcconfig
mkdir -p /mnt/tr/etc/rc.config.d
printf 'HOSTNAME="old"\nKEEP="yes"\n' >/mnt/tr/etc/rc.config
rm -f /tmp/tamblo*
export Z2_TARGET_ROOT=/mnt/tr
expect_eq "rcconfig answers" "$(agent ag_rcconfig \
  '(Write(., $["HOSTNAME":["linux", "the host"], "A B":["x", "c"], "EVIL":["$(reboot)", "c"], "P":"x", 5:["a", "b"], "N":[1, 2], "C":["v", "two\nlines"]]))' \
  '(Write(.sendmailconfig.x, $["SMTP":["yes", "mail"]]))' \
  '(Write(.other, $["X":["1", "c"]]))' \
  '(Read(.))')" "(false)
(true)
(nil)
(nil)"
unset Z2_TARGET_ROOT
printf 'HOSTNAME="linux"\nKEEP="yes"\n#\n# 2\n#\nN="1"\n\n#\n# two\n# lines\n#\nC="v"\n\n' >"$T/want"
expect_file_eq "rc.config merged" /mnt/tr/etc/rc.config "$T/want"
grep -q '^SMTP="yes"$' /mnt/tr/etc/rc.config.d/sendmail.rc.config || fail "sendmail file merged"
logged 3 ag_rcconfig 6 "Refused key A B: not a shell variable name" || fail "message 6"
logged 3 ag_rcconfig 7 "Refused value for EVIL" || fail "message 7"
logged 3 ag_rcconfig 5 'Invalid value "x". Must be a pair [ string value, string comment ]' || fail "message 5"
logged 3 ag_rcconfig 4 "Cannot write invalid key 5, must be a string" || fail "message 4"
expect_eq "two key files, kept and private" "$(stat -c %a /tmp/tamblo?????? | sort -u)" 600
expect_eq "key file count" "$(ls /tmp/tamblo?????? | wc -l)" 2
printf '#\n# the host\n#\nHOSTNAME="linux"\n\n' >"$T/want"
first=$(grep -l HOSTNAME /tmp/tamblo??????)
expect_eq "key record bytes" "$(head -c 33 "$first" | od -c | head -3)" "$(od -c <"$T/want" | head -3)"


# Writers at once on a 2,001-variable rc.config: each merge reads, merges
# and renames under the lock, so no value is lost and no answer lies.
awk 'BEGIN { for (i = 0; i < 2001; i++) printf "V%d=\"%d\"\n", i, i }' >"$T/rc.base"
export Z2_TARGET_ROOT=/mnt/tr
while IFS='|' read -r name writes; do
  for round in 1 2 3 4 5 6; do
    cp "$T/rc.base" /mnt/tr/etc/rc.config
    n=0
    for w in $writes; do
      agent ag_rcconfig "(Write(., \$[\"${w%=*}\":[\"${w#*=}\", \"c\"]]))" >"$T/answer$n" &
      n=$((n + 1))
    done
    wait
    expect_eq "$name, round $round: answers" "$(cat "$T"/answer* | sort -u)" "(true)"
    rm -f "$T"/answer*
    for w in $writes; do
      case $name in
        "the same name") grep -qE "^${w%=*}=\"[ab]\"$" /mnt/tr/etc/rc.config ;;
        *) grep -qx "${w%=*}=\"${w#*=}\"" /mnt/tr/etc/rc.config ;;
      esac || fail "$name, round $round: $w lost"
    done
    expect_eq "$name, round $round: old variables" "$(grep -c '^V[0-9]*=' /mnt/tr/etc/rc.config)" 2001
  done
done <<'ROWS'
different names|A1=a B1=b
the same name|A1=a A1=b
three writers|A1=a B1=b C1=c
ROWS
expect_eq "no temporary rc.config left" "$(find /mnt/tr/etc -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -c '\.new$')" 0
unset Z2_TARGET_ROOT

# --- ag_password: pwconv in a small root of its own
R=/mnt/t
mkdir -p $R/etc $R/usr/sbin
cp /usr/sbin/pwconv $R/usr/sbin/
for l in $(ldd /usr/sbin/pwconv | grep -o '/[^ ]*'); do
  mkdir -p "$R$(dirname "$l")"
  cp -L "$l" "$R$l"
done
printf 'root:x:0:0:root:/root:/bin/bash\nrootkit:x:1000:1000::/home/r:/bin/sh\n' >$R/etc/passwd
printf 'root:x:10957:0:99999:7:::\nrootkit:!:10957:0:99999:7:::\n' >$R/etc/shadow
printf 'root:x:0:\n' >$R/etc/group
chmod 640 $R/etc/shadow
chgrp 42 $R/etc/shadow
secret='$6$salt$SeCrEtHaSh'
export Z2_TARGET_ROOT=$R
expect_eq "password answers" "$(agent ag_password "(Write(.root, \"$secret\"))" '(Write(.root, 5))' \
  '(Write(.user, "x"))' '(Write(.root, "a:b"))' '(Write(.root, ""))' '(Read(.root))')" "(true)
(nil)
(nil)
(false)
(false)
(nil)"
expect_eq "shadow root line" "$(sed -n 1p $R/etc/shadow)" "root:$secret:10957:0:99999:7:::"
expect_eq "other lines unchanged" "$(sed -n 2p $R/etc/shadow)" 'rootkit:!:10957:0:99999:7:::'
expect_eq "shadow owner and mode kept" "$(stat -c '%a %g' $R/etc/shadow)" "640 42"
logged 3 ag_password 2 "Refused password field" || fail "message 2"
# A malformed request is logged, its strings not: on the agent itself and
# through a mount of it.
expect_eq "malformed password requests" "$(agent ag_password "(Frobnicate(.root, \"$secret\"))" \
  "(Write(.root, \"$secret\", 1))")$(agent scr '(MountAgent(`ag_password(), .pw))' \
  "(Frobnicate(.pw.root, [\"$secret\"], \$[\"k\":\"$secret\"]))" "(Frobnicate(.other, \"shown\"))" \
  "(Frobnicate([.pw.root], \"SeCrEt4\"))")" "(nil)
(nil)(nil)
(nil)
(nil)
(nil)"
logged 3 libzsl 10 'Cannot evaluate unknown term Frobnicate(.root, "***")' || fail "masked term"
logged 3 libzsl 10 'Cannot evaluate unknown term Write(.root, "***", 1)' || fail "masked Write"
logged 3 libzsl 10 'Cannot evaluate unknown term Frobnicate(.pw.root, ["***"], $["k":"***"])' ||
  fail "masked term through a mount"
logged 3 libzsl 10 'Cannot evaluate unknown term Frobnicate(.other, "shown")' || fail "other paths shown"
logged 3 libzsl 10 'Cannot evaluate unknown term Frobnicate([.pw.root], "***")' || fail "masked path inside a list"
grep -qF 'SeCrEt' "$T/log" && fail "the password reached the log"
[ -z "$(find $R/etc -name '.shadow.*')" ] || fail "a temporary copy stayed"
printf 'rootkit:!:1:0:99999:7:::\n' >$R/etc/shadow
printf 'rootkit:x:1000:1000::/home/r:/bin/sh\n' >$R/etc/passwd
expect_eq "no root line" "$(agent ag_password '(Write(.root, "$6$x"))')" "(false)"
logged 3 ag_password 3 "No root entry in $R/etc/shadow" || fail "message 3"
# Runs ended at any moment on a large shadow file: the file is never torn,
# and the next Write leaves no copy behind.
awk 'BEGIN { print "root:x:0:0:root:/root:/bin/bash";
  for (i = 1; i < 30000; i++) printf "u%d:x:%d:100::/home/u%d:/bin/sh\n", i, 1000 + i, i }' >$R/etc/passwd
awk 'BEGIN { print "root:x:10957:0:99999:7:::";
  for (i = 1; i < 30000; i++) printf "u%d:$6$salt%d$%0100d:10957:0:99999:7:::\n", i, i, i }' >$R/etc/shadow
source "$ZARN_TESTS_DIR/wait-scale.sh"
limit=$(zarn_wait 30)
left=0
for round in $(seq 10); do
  printf '%s\n' '(Write(.root, "$6$killed"))' '(result(nil))' | "$Z2" ag_password stdio -f "$T/log" >/dev/null &
  pid=$!
  # Ended while its copy is there (pwconv, its child, has finished then),
  # or it ended first.
  end=$((SECONDS + limit))
  copy() { compgen -G "$R/etc/.shadow.*" >/dev/null; }
  while ! copy && kill -0 $pid 2>/dev/null && [ $SECONDS -lt $end ]; do :; done
  copy && left=$((left + 1))
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  expect_eq "kill $round: shadow whole" "$(wc -l <$R/etc/shadow) $(tail -c 1 $R/etc/shadow | od -An -c | tr -d ' ')" "30000 \n"
done
echo "copies caught before a kill: $left of 10"
expect_eq "after the kills, a normal write" "$(agent ag_password '(Write(.root, "$6$after"))')" "(true)"
expect_eq "no copy left after the kills" "$(find $R/etc -name '.shadow.*')" ""
expect_eq "root field after the kills" "$(head -1 $R/etc/shadow)" 'root:$6$after:10957:0:99999:7:::'
# Every false says why, without the field.
printf 'root:x:0:0:root:/root:/bin/bash\n' >$R/etc/passwd
printf 'root:x:10957:0:99999:7:::\n' >$R/etc/real-shadow
rm $R/etc/shadow
ln -s real-shadow $R/etc/shadow
rm -f "$T/log"
expect_eq "symlinked shadow" "$(agent ag_password '(Write(.root, "$6$SeCrEt"))')" "(false)"
grep -E '<3> .*ag_password\[[0-9]+\] ' "$T/log" | grep -q . || fail "symlinked shadow: no reason logged"
grep -qF 'SeCrEt' "$T/log" && fail "symlinked shadow: the field reached the log"
rm $R/etc/shadow
mv $R/etc/real-shadow $R/etc/shadow
rm $R/usr/sbin/pwconv
expect_eq "no pwconv" "$(agent ag_password '(Write(.root, "$6$x"))')" "(false)"
logged 3 ag_password 4 "pwconv in $R failed with status 127" || fail "no pwconv: reason logged"
# A full file system: the old file stays whole.
S=/mnt/small
mkdir $S
mount -t tmpfs -o size=8m zarn-small $S
cp -a $R/. $S/
cp /usr/sbin/pwconv $S/usr/sbin/
printf 'root:x:0:0:root:/root:/bin/bash\n' >$S/etc/passwd
printf 'root:old:1:0:99999:7:::\n' >$S/etc/shadow
cp $S/etc/shadow "$T/shadow.before"
# Full, but for three pages: room for pwconv, none for a long field.
dd if=/dev/zero of=$S/fill bs=4k 2>/dev/null || true
truncate -s -12288 $S/fill
export Z2_TARGET_ROOT=$S
long=$(printf 'x%.0s' $(seq 16000))
expect_eq "room for a short field" "$(agent ag_password '(Write(.root, "$6$short"))')" "(true)"
cp $S/etc/shadow "$T/shadow.before"
expect_eq "full file system" "$(agent ag_password "(Write(.root, \"$long\"))")" "(false)"
expect_file_eq "old shadow kept" $S/etc/shadow "$T/shadow.before"
logged 3 ag_password 7 "Can't write $S/etc/shadow: No space left on device" || fail "full: reason logged"
expect_eq "full: no copy left" "$(find $S/etc -name '.shadow.*')" ""
umount $S
unset Z2_TARGET_ROOT
finish
