#!/usr/bin/env bash
# A real news server (INN) on 127.0.0.1:119 for the news reader's tests.
# Runs only inside tests/private-root.sh -n: the database, spool, log and run
# directories start as fresh tmpfs mounts of the private root, and the
# configuration edits land in its overlay, so nothing of the machine changes.
#
#   source "$ZARN_TESTS_DIR/news-server.sh"
#   news_server_start            # innd -f -c 0 in the background, port open
#   news_group NAME [FLAG]       # ctlinnd newgroup (FLAG y, n, m, x, =other)
#   news_post GROUP ID SUBJECT [BODY [HEADERS]]   # one article through IHAVE (HEADERS: extra lines, \n between; a From line replaces the default)
#   news_describe NAME TEXT      # a line of the newsgroups file
#   news_xhdr GROUP FIELD RANGE  # the field's values of the group's articles, one a line
#   news_server_stop             # shuts innd down, killed by its PID if it stays (also added to the EXIT trap)
# $NEWS_LOG is INN's log directory.  When $NEWS_ACTIVE names a file, its
# active lines are added before the server starts (many groups at once).

source "$(dirname "${BASH_SOURCE[0]}")/on-exit.sh"

news_server_start() {
  [ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "news-server.sh: run inside private-root.sh -n" >&2; return 77; }
  [ -x /usr/lib/news/bin/innd ] || { echo "news-server.sh: inn2 is not installed" >&2; return 77; }
  # a private network has the loopback device alone: port 119 is ours there
  if [ "$(ip -o link show 2>/dev/null | grep -vc ': lo:')" != 0 ]; then
    echo "news-server.sh: needs a private network (private-root.sh -n)" >&2
    return 77
  fi
  local d
  for d in /var/lib/news /var/spool/news /var/log/news /run/news; do
    mkdir -p "$d"
    mount -t tmpfs -o mode=775 news-private "$d" || return 1
  done
  mkdir -p /var/spool/news/{articles,overview,incoming/tmp,outgoing,archive,innfeed} \
    /var/log/news/OLD /var/log/news/path
  NEWS_LOG=/var/log/news
  # the settings a private server needs: loopback only, no DNS, no delays
  local conf=/etc/news/inn.conf
  sed -i -e '/^#*bindaddress:/d' -e '/^#*bindaddress6:/d' -e '/^#*domain:/d' \
    -e '/^#*pathhost:/d' -e '/^#*port:/d' -e '/^#*initialtimeout:/d' \
    -e '/^#*docancels:/d' -e '/^#*pgpverify:/d' -e '/^#*doinnwatch:/d' \
    -e '/^#*nnrpdloadlimit:/d' "$conf"
  cat >>"$conf" <<'CONF'
bindaddress: 127.0.0.1
bindaddress6: none
domain: localdomain
pathhost: news.localdomain
port: 119
initialtimeout: 30
docancels: none
pgpverify: false
doinnwatch: false
nnrpdloadlimit: 0
CONF
  cat >/var/lib/news/active <<'ACT'
control 0000000000 0000000001 n
control.cancel 0000000000 0000000001 n
junk 0000000000 0000000001 n
ACT
  if [ -n "${NEWS_ACTIVE:-}" ]; then cat "$NEWS_ACTIVE" >>/var/lib/news/active; fi
  : >/var/lib/news/active.times
  : >/var/lib/news/newsgroups
  : >/var/lib/news/history
  chown -R news:news /var/lib/news /var/spool/news /var/log/news /run/news
  (cd /var/lib/news && su -s /bin/sh news -c '/usr/lib/news/bin/makedbz -i -o') || return 1
  /usr/lib/news/bin/innd -f -c 0 >"$NEWS_LOG/innd.out" 2>&1 &
  NEWS_PID=$!
  zarn_on_exit news_server_stop
  local _
  for _ in $(seq 200); do
    if /usr/lib/news/bin/ctlinnd -t 2 mode >/dev/null 2>&1 &&
      python3 -c 'import socket; socket.create_connection(("127.0.0.1", 119), 1).close()' 2>/dev/null; then
      return 0
    fi
    kill -0 "$NEWS_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "news-server.sh: innd did not start" >&2
  cat "$NEWS_LOG/innd.out" "$NEWS_LOG"/news.err >&2 2>/dev/null
  return 1
}

news_group() {
  /usr/lib/news/bin/ctlinnd -s newgroup "$1" "${2:-y}" tester || {
    echo "news-server.sh: newgroup $1 failed" >&2
    return 1
  }
}

news_describe() {
  printf '%s\t%s\n' "$1" "$2" >>/var/lib/news/newsgroups
}

# Offers one article by IHAVE; it must be accepted (235).
news_post() {
  python3 - "$@" <<'PY'
import os, socket, sys, time
group, mid, subject = sys.argv[1:4]
body = sys.argv[4] if len(sys.argv) > 4 else "Body of %s." % mid
extra = sys.argv[5].split("\n") if len(sys.argv) > 5 and sys.argv[5] else []
s = socket.create_connection(("127.0.0.1", 119), 10)
f = s.makefile("rwb")
def status():
    line = f.readline().decode("latin-1").rstrip("\r\n")
    return line
def send(t):
    # the arguments' own bytes go out as they came
    f.write(os.fsencode(t) + b"\r\n"); f.flush()
g = status()
if not g.startswith("2"): sys.exit("greeting: " + g)
send("IHAVE " + mid)
r = status()
if not r.startswith("335"): sys.exit("IHAVE: " + r)
date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime())
# a From line among the extra headers takes the default's place
own_from = any(l.lower().startswith("from:") for l in extra)
lines = ["Path: tester"] + ([] if own_from else ["From: tester@localdomain"]) + [
         "Newsgroups: " + group, "Approved: tester@localdomain",
         "Subject: " + subject, "Message-ID: " + mid, "Date: " + date] + extra + [""]
lines += body.split("\n")
for l in lines:
    send("." + l if l.startswith(".") else l)
send(".")
r = status()
if not r.startswith("235"): sys.exit("article: " + r)
send("QUIT")
PY
}

news_xhdr() {
  python3 - "$@" <<'PY'
import socket, sys
group, field, rng = sys.argv[1:4]
s = socket.create_connection(("127.0.0.1", 119), 10)
f = s.makefile("rwb")
f.readline()
def cmd(c):
    f.write(c.encode() + b"\r\n"); f.flush()
    return f.readline().decode()
cmd("MODE READER")
cmd("GROUP " + group)
if cmd("XHDR %s %s" % (field, rng)).startswith("221"):
    for l in iter(f.readline, b".\r\n"):
        print(l.decode().rstrip("\r\n").split(" ", 1)[1])
PY
}

news_server_stop() {
  [ -n "${NEWS_PID:-}" ] || return 0
  # innd does not end on TERM: it is asked to shut down first, and killed
  # only when it does not go within 5 s.  Nothing here is the caller's
  # status (this runs as an EXIT trap, under set -e too).
  local - err
  set +e
  # innd crashes on its way out of a shutdown: the shell's report of that
  # is noise (the server's files are thrown away), so it goes nowhere
  exec {err}>&2 2>/dev/null
  /usr/lib/news/bin/ctlinnd -t 2 shutdown "test over" >/dev/null 2>&1
  kill "$NEWS_PID" 2>/dev/null
  local _
  for _ in $(seq 100); do
    kill -0 "$NEWS_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$NEWS_PID" 2>/dev/null
  wait "$NEWS_PID"
  exec 2>&"$err" {err}>&-
  NEWS_PID=
}
