#!/usr/bin/env bash
# ag_fdisk end to end with today's fdisk on sparse image files standing at
# /dev/NAME in a private root: listings, changes written or refused whole,
# today's prompts, a missing partitioner and an unsafe capture directory.
Z2=$(readlink -f "${1:?z2brasko binary}")
WRAPPER=$(readlink -f "${2:?fdisk wrapper}")
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  ZARN_BIND="$(dirname "$Z2"):$(dirname "$WRAPPER")${ZARN_BIND:+:$ZARN_BIND}"
  export ZARN_BIND
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -w /lib/Zarn2 -- bash "$0" "$Z2" "$WRAPPER"
fi
set -u
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'umount "$T/keep/null" 2>/dev/null; rm -rf "$T"' EXIT
command -v sfdisk >/dev/null || { echo "sfdisk missing"; exit 77; }

# A /dev of our own (this mount namespace only) where the disks are files.
mkdir "$T/keep"
touch "$T/keep/null"
mount --bind /dev/null "$T/keep/null"
mount -t tmpfs -o mode=755 zarn-test-dev /dev
touch /dev/null
mount --bind "$T/keep/null" /dev/null
mkdir -p /lib/Zarn2/bin
install -m 755 "$WRAPPER" /lib/Zarn2/bin/fdisk

# agent REQUEST...: the answers of one ag_fdisk run, one per line
agent() {
  printf '%s\n' "$@" '(result(nil))' | timeout 120 "$Z2" ag_fdisk stdio -f "$T/log" | tail -n +2
}
logged() { grep -F "ag_fdisk[$2] $3" "$T/log" | grep -qF "<$1> "; }
# disk NAME SIZE COMMANDS: a fresh image, partitioned by fdisk itself
disk() {
  rm -f "/dev/$1"
  truncate -s "$2" "/dev/$1"
  [ -z "$3" ] || printf "$3" | /lib/Zarn2/bin/fdisk "/dev/$1" >/dev/null 2>&1
}
table() { sfdisk -d "/dev/$1" 2>/dev/null | grep '^/dev/'; }
mbr() { head -c 512 "/dev/$1" | od -An -tx1 | tr -d ' \n'; }

# 2 GiB: 261 cylinders of 255 heads and 63 sectors.  1: 1-100 Linux,
# 2: extended 101-261, 5: 101-150 swap, 6: 151-200.
seed='n\np\n1\n1\n100\nn\ne\n2\n101\n261\nn\nl\n101\n150\nn\nl\n151\n200\nt\n5\n82\nw\n'
disk hda 2G "$seed"
expect_eq "listing" "$(agent '(Read(.hda.partitions))')" \
'([$["type":`primary, "nr":1, "fsid":131, "fstype":"Linux native", "region":[0, 100]], $["type":`extended, "nr":2, "fsid":5, "fstype":"Extended", "region":[100, 161]], $["type":`logical, "nr":5, "fsid":130, "fstype":"Linux swap / Solaris", "region":[100, 50]], $["type":`logical, "nr":6, "fsid":131, "fstype":"Linux native", "region":[150, 50]]])'
expect_eq "geometry and constants" "$(agent '(Read(.hda.bytes_per_unit))' '(Read(.hda.disk_size))' \
  '(Read(.hda.max_primary))' '(Read(.hda.has_extended))' '(Read(.hda.nothing))')" \
"(8224768)
(261)
(4)
(true)
(nil)"
logged 3 3 "unknown path .hda.nothing" || fail "message 3"

# Paths of the wrong length or naming no device start nothing.
rm -rf /tmp/Zarn2.tdir "$T/log"
expect_eq "short and long paths" "$(agent '(Read(.hda))' '(Read(.hda.partitions.x))' '(Read(.HDA.partitions))')" \
"(nil)
(nil)
(nil)"
logged 3 1 "Path .hda has incorrect length" || fail "message 1"
[ -e /tmp/Zarn2.tdir ] && fail "a wrong path started the partitioner"
expect_eq "read-only item" "$(agent '(Write(.hda.disk_size, 5))')" "(nil)"
logged 3 23 "unknown or readonly path .hda.disk_size" || fail "message 23"

# Refused requests leave the disk byte for byte as it was.
cp /dev/hda "$T/hda.before"
expect_eq "element without nr" "$(agent '(Write(.hda.partitions, [$["nr":5, "delete":true], $["delete":true]]))')" "(false)"
logged 3 21 'invalid partition table: [$["nr":5, "delete":true], $["delete":true]]' || fail "message 21"
expect_eq "bad type after a deletion" "$(agent '(Write(.hda.partitions, [$["nr":6, "delete":true], $["nr":3, "create":true, "type":`foo, "fsid":131, "region":[200, 10]]]))')" "(false)"
expect_eq "nothing to do" "$(agent '(Write(.hda.partitions, [$["nr":1], $["nr":5, "delete":false]]))')" "(true)"
# Cylinder 50 lies inside partition 1: fdisk asks again and nothing changes.
expect_eq "rejected cylinder" "$(agent '(Write(.hda.partitions, [$["nr":3, "create":true, "type":`primary, "fsid":131, "region":[49, 10]]]))')" "(false)"
logged 3 22 "fdisk failed for" || fail "message 22"
cmp -s /dev/hda "$T/hda.before" || fail "a refused request changed the disk"

# Deletions go highest first: 5 and 6 are both deleted, whatever the order named.
expect_eq "delete 5 and 6" "$(agent '(Write(.hda.partitions, [$["nr":5, "delete":true], $["nr":6, "delete":true], $["nr":5, "delete":true]]))')" "(true)"
expect_eq "after deletions" "$(table hda | sed 's/,.*type=/ /')" "/dev/hda1 : start=          63 83
/dev/hda2 : start=     1606500 5"
grep -q "deleting partition 6" "$T/log" || fail "message 41"
[ "$(grep -n 'deleting partition' "$T/log" | head -1 | grep -c 'partition 6')" = 1 ] || fail "6 deleted before 5"

# Creations: a logical partition numbered by fdisk, its type set on that
# number; a primary one with its type; an extended one keeps fdisk's id.
disk hdb 2G 'n\np\n1\n1\n100\nw\n'
expect_eq "create" "$(agent '(Write(.hdb.partitions, [$["nr":2, "create":true, "type":`extended, "fsid":131, "region":[100, 100]], $["nr":9, "create":true, "type":`logical, "fsid":130, "region":[100, 40]], $["nr":3, "create":true, "type":`primary, "fsid":12, "region":[200, 61]]]))')" "(true)"
expect_eq "created table" "$(agent '(Read(.hdb.partitions))')" \
'([$["type":`primary, "nr":1, "fsid":131, "fstype":"Linux native", "region":[0, 100]], $["type":`extended, "nr":2, "fsid":5, "fstype":"Extended", "region":[100, 100]], $["type":`primary, "nr":3, "fsid":12, "fstype":"Win95 FAT", "region":[200, 61]], $["type":`logical, "nr":5, "fsid":130, "fstype":"Linux swap / Solaris", "region":[100, 40]]])'
logged 1 43 "creating partition: type 6, nr 9, start 101, end 140" || fail "message 43"
logged 1 44 "setting type of partition 5 to 82" || fail "message 44 on fdisk's number"
logged 2 45 "logical partition: asked for 9, made 5" || fail "message 45: another number than asked"
grep -q "setting type of partition 2" "$T/log" && fail "an extended partition got a type"

# One partition: today's fdisk picks it for d and t without asking.
disk hdc 1G 'n\np\n1\n1\n50\nw\n'
expect_eq "retype the only one" "$(agent '(Write(.hdc.partitions, [$["nr":1, "create":false], $["nr":2, "create":true, "type":`primary, "fsid":131, "region":[60, 10]]]))')" "(true)"
disk hdd 1G 'n\np\n1\n1\n50\nw\n'
expect_eq "delete the only one" "$(agent '(Write(.hdd.partitions, [$["nr":1, "delete":true]]))')" "(true)"
expect_eq "only one deleted" "$(table hdd)" ""

# Today's fdisk asks no number for the last free slot ("Selected partition
# 4"), and none when no slot is left.  Seeds: three primaries; 1 and 2;
# four primaries; 1, extended 2, 3; the same and 4; nothing.
# shellcheck disable=SC2034 # the seeds are read by name (${!seed})
{
three='n\np\n1\n1\n20\nn\np\n2\n21\n40\nn\np\n3\n41\n59\nw\n'
two='n\np\n1\n1\n20\nn\np\n2\n21\n40\nw\n'
four='n\np\n1\n1\n20\nn\np\n2\n21\n40\nn\np\n3\n41\n59\nn\np\n60\n80\nw\n'
ext='n\np\n1\n1\n20\nn\ne\n2\n21\n100\nn\np\n3\n101\n120\nw\n'
full='n\np\n1\n1\n20\nn\ne\n2\n21\n100\nn\np\n3\n101\n120\nn\np\n121\n140\nw\n'
empty=
}
# regions NAME: "nr:offset+length" of every listed partition
regions() {
  agent "(Read(.$1.partitions))" | grep -o '"nr":[0-9]*\|"region":\[[0-9]*, [0-9]*\]' |
    sed 's/"nr"://; s/"region":\[\([0-9]*\), \([0-9]*\)\]/\1+\2/' | paste -sd' ' | sed 's/ \([0-9]*+\)/:\1/g'
}
while IFS='|' read -r name seed wish answer after; do
  disk hdf 2G "${!seed}"
  cp /dev/hdf "$T/hdf.before"
  expect_eq "slots: $name" "$(agent "(Write(.hdf.partitions, [$wish]))")" "($answer)"
  if [ "$answer" = false ]; then
    cmp -s /dev/hdf "$T/hdf.before" || fail "slots: $name changed the disk"
  else
    expect_eq "slots: $name, table" "$(regions hdf)" "$after"
  fi
done <<EOF2
one free, primary|three|\$["nr":4, "create":true, "type":\`primary, "fsid":131, "region":[60, 10]]|true|1:0+20 2:20+20 3:40+19 4:60+10
one free, extended|three|\$["nr":4, "create":true, "type":\`extended, "fsid":5, "region":[60, 200]]|true|1:0+20 2:20+20 3:40+19 4:60+200
one free, another number|three|\$["nr":3, "create":true, "type":\`primary, "fsid":131, "region":[60, 10]]|false|
one free, logical|ext|\$["nr":5, "create":true, "type":\`logical, "fsid":131, "region":[20, 30]]|true|1:0+20 2:20+80 3:100+20 5:20+30
two free, primary|two|\$["nr":3, "create":true, "type":\`primary, "fsid":131, "region":[60, 10]]|true|1:0+20 2:20+20 3:60+10
none free, primary|four|\$["nr":4, "create":true, "type":\`primary, "fsid":131, "region":[100, 10]]|false|
none free, logical|full|\$["nr":5, "create":true, "type":\`logical, "fsid":131, "region":[20, 30]]|true|1:0+20 2:20+80 3:100+20 4:120+20 5:20+30
all four at once|empty|\$["nr":1, "create":true, "type":\`primary, "fsid":131, "region":[0, 10]], \$["nr":2, "create":true, "type":\`primary, "fsid":131, "region":[10, 10]], \$["nr":3, "create":true, "type":\`primary, "fsid":131, "region":[20, 10]], \$["nr":4, "create":true, "type":\`primary, "fsid":131, "region":[30, 10]]|true|1:0+10 2:10+10 3:20+10 4:30+10
EOF2

# A GPT disk has no DOS table to speak of: nothing listed, nothing changed.
rm -f /dev/hde
truncate -s 1G /dev/hde
printf 'label: gpt\n,100M\n,100M\n' | sfdisk -q /dev/hde >/dev/null 2>&1
cp /dev/hde "$T/hde.before"
rm -f "$T/log"
expect_eq "gpt" "$(agent '(Read(.hde.partitions))' '(Write(.hde.partitions, [$["nr":2, "delete":true]]))')" "([])
(false)"
logged 3 25 "/dev/hde has a gpt disk label, not a DOS partition table" || fail "message 25"
grep -q "deleting partition" "$T/log" && fail "a GPT disk got a dialogue"
cmp -s /dev/hde "$T/hde.before" || fail "the GPT disk changed"

# No partitioner: answers at once, nothing changes.
rm /lib/Zarn2/bin/fdisk
cp /dev/hda "$T/hda.before"
start=$(date +%s)
expect_eq "no partitioner" "$(agent '(Read(.hda.partitions))' '(Write(.hda.partitions, [$["nr":1, "delete":true]]))')" "([])
(false)"
[ $(($(date +%s) - start)) -lt 20 ] || fail "a missing partitioner cost its full waits"
install -m 755 "$WRAPPER" /lib/Zarn2/bin/fdisk

# A capture directory others may enter is not used.
rm -rf /tmp/Zarn2.tdir
mkdir -m 755 /tmp/Zarn2.tdir
expect_eq "unsafe capture directory" "$(agent '(Read(.hda.partitions))' '(Write(.hda.partitions, [$["nr":1, "delete":true]]))')" "([])
(false)"
logged 4 90 "Capture directory /tmp/Zarn2.tdir is not safe" || fail "level 4 message"
cmp -s /dev/hda "$T/hda.before" || fail "the disk changed without a safe capture directory"
rm -rf /tmp/Zarn2.tdir
finish
