#!/usr/bin/env bash
# The webcam-directory transport through kavrelconvert: the published image
# and its link, the files around it, the lock byte, and what the close keeps.
CONVERT=$1
set -u
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/wait-scale.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1

python3 - <<'PY'
for n in range(8):
    data = bytes((n * 7 + i) % 256 for i in range(64 * 48 * 3))
    if n < 3:
        open("in_%04d.raw" % n, "wb").write(data)
    open("long_%04d.raw" % n, "wb").write(data)
PY


# A directory named with "/": made, filled while the run goes on, and gone
# after it.
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o jpg -f webcam:cam/ -m 400 </dev/null >a.out 2>a.err &
run=$!
zarn_wait_until 10 test -s cam/image || fail "cam/image published"
expect_eq "link" "$(readlink cam/output.jpg)" "./image"
expect_eq "published image is a JPEG" "$(head -c 3 cam/output.jpg | od -An -tx1 | tr -d ' ')" ffd8ff
expect_eq "format" "$(cat cam/format)" jpg
expect_eq ".htaccess" "$(cat cam/.htaccess)" "ExpiresActive On
ExpiresByType image/jpeg M1
ExpiresByType image/jpg  M1"
expect_eq "FIFOs" "$(stat -c '%F %a' cam/status cam/status-lock | sort -u)" "fifo 644"
wait "$run"
expect_eq "cam run status" "$?" 0
expect_eq "cam removed" "$(find . -mindepth 1 -maxdepth 1 -name '*cam*' | wc -l)" 0

# A directory that exists keeps what was there, its own .htaccess included.
mkdir site
printf 'Options None\n' >site/.htaccess
printf 'mine\n' >site/index.html
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o jpg -f webcam:site/webtv.jpg </dev/null >b.out 2>b.err
expect_eq "site run status" "$?" 0
expect_eq "site keeps its files" "$(ls -A site | tr '\n' ' ')" ".htaccess index.html "
expect_eq "site keeps its .htaccess" "$(cat site/.htaccess)" "Options None"

# A name without "/" works in the current directory.
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o jpg -f webcam:webtv.jpg </dev/null >c.out 2>c.err
expect_eq "plain name status" "$?" 0
expect_eq "current directory clean" "$(find . -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -vc '^in_\|^long_\|\.out$\|\.err$\|^site$')" 0

# A link planted where a file is to be made is not followed.
mkdir trap
ln -s "$T/victim" trap/format
"$CONVERT" -d q -w 64 -i raw24 -s in_%04d.raw -o jpg -f webcam:trap/ </dev/null >d.out 2>d.err
expect_eq "planted link refused" "$?" 1
expect_eq "planted link not followed" "$(test -e victim && echo followed)" ""
grep -qF "(open trap/format)" d.err || fail "planted link message ($(cat d.err))"
expect_eq "planted link kept" "$(readlink trap/format)" "$T/victim"

# While another process holds the lock byte, the run waits at its next
# frame; given back, the run goes on to its end.
# The holder is up and polling before the run starts, so a slow start of
# python cannot let the whole run go by first.
rm -f holder.ready
python3 - <<'PY' &
import os, sys, time
open("holder.ready", "w").close()
deadline = time.time() + 10
while not os.path.exists("held/image"):
    if time.time() > deadline:
        sys.exit("held/image never published")
    time.sleep(0.01)
pid = int(open("run.pid").read())
fd = os.open("held/status-lock", os.O_RDWR)
os.read(fd, 1)
# Held for longer than the rest of the run takes: it must still be there.
deadline = time.time() + 2.5
while time.time() < deadline:
    if not os.path.exists("/proc/%d" % pid) or open("/proc/%d/stat" % pid).read().split()[2] == "Z":
        sys.exit("the run did not wait for the lock")
    time.sleep(0.05)
os.write(fd, b"\n")
PY
holder=$!
zarn_wait_until 10 test -e holder.ready || fail "lock holder started"
"$CONVERT" -d q -w 64 -i raw24 -s long_%04d.raw -o jpg -f webcam:held/ -m 200 </dev/null >e.out 2>e.err &
run=$!
echo "$run" >run.pid
wait "$holder"
expect_eq "lock holder" "$?" 0
rm -f holder.ready run.pid
wait "$run"
expect_eq "held run status" "$?" 0
expect_eq "held removed" "$(find . -mindepth 1 -maxdepth 1 -name '*held*' | wc -l)" 0

finish
