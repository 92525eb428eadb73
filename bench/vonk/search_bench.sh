#!/usr/bin/env bash
# Two article-level timings of vonk in tmux against INN, each side by side
# with a python3 floor on the same server that acknowledges every receive
# at once as vonk does (news_clients.Conn):
#  1. a body search (/pattern/B, no match) over 5,000 articles of 4 KB
#     against a python3 loop of BODY commands scanning the same articles;
#  2. entering a 10,000-article group whose KILL file holds 100 search
#     lines, with 200 score rules, until the first article is shown,
#     against python3 fetching XHDR Subject and From of the range.
# vonk is timed from the key that starts the work to the text that ends it
# on the screen (polled every 10 ms).  Runs inside tests/private-root.sh -n.
# usage: bench/vonk/search_bench.sh [BUILD_DIR] [RUNS] [BODY_ARTICLES]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
bodies=${3:-5000}
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$here/../../tests" && pwd)
source "$tests/private-self.sh" -n -- "$build" "$runs" "$bodies"
work=$(mktemp -d "${TMPDIR:-/tmp}/vonk-sbench.XXXXXX")
sock=$work/tmux.sock
source "$tests/news-server.sh"
news_server_start
# shellcheck disable=SC2154 # the loop variable is the trap's own
trap 'set +e; for s in "$work"/tmux.*.sock; do tmux -S "$s" kill-server 2>/dev/null; done; news_server_stop; rm -rf "$work"' EXIT
vonk=$build/vonk/vonk

news_group bench.body
news_group bench.kill
python3 - "$bodies" <<'PY'
import socket, sys, email.utils, time
s = socket.create_connection(("127.0.0.1", 119), 30)
rd = s.makefile("rb")
rd.readline()
s.sendall(b"MODE STREAM\r\n"); rd.readline()
now = time.time()
def feed(group, count, body_of):
    out, pending = [], 0
    for i in range(1, count + 1):
        mid = "<%s.%d@bench>" % (group, i)
        hdr = ["Path: bench", "From: user%d@site%d.example" % (i % 997, i % 13),
               "Newsgroups: " + group, "Subject: subject number %d" % i,
               "Message-ID: " + mid, "Date: " + email.utils.formatdate(now - count + i)]
        lines = hdr + [""] + body_of(i) + ["."]
        out.append(("TAKETHIS %s\r\n" % mid + "\r\n".join(lines) + "\r\n").encode())
        pending += 1
        if pending == 200:
            s.sendall(b"".join(out)); out = []
            for _ in range(pending): assert rd.readline().startswith(b"239")
            pending = 0
    s.sendall(b"".join(out))
    for _ in range(pending): assert rd.readline().startswith(b"239")
text = ("The quick brown fox jumps over the lazy dog and keeps running on. " * 64)
body4k = [text[j:j + 64] for j in range(0, 4096, 64)]
feed("bench.body", int(sys.argv[1]), lambda i: body4k)
feed("bench.kill", 10000, lambda i: ["Body %d." % i])
s.sendall(b"QUIT\r\n")
PY

# one home per part: a killed run writes its .newsrc after the next began
B=$work/body-home
H=$work/home
mkdir -p "$B" "$H/News/bench/kill" "$H/News/scores"
for i in $(seq 1 100); do printf '/^nothing like %d$/:j\n' "$i"; done >"$H/News/bench/kill/KILL"
for i in $(seq 1 100); do
  printf '%d subject: word%d\n-%d from: nobody%d@\n' "$i" "$i" "$i" "$i"
done >"$H/News/scores/global"

T() { tmux -S "$sock" "$@"; }
runno=0
now() { date +%s.%N; }
# waits until TEXT is on the screen N times; prints the time it appeared
until_shown() {
  local limit=$(($(date +%s) + ${BENCH_LIMIT:-600}))
  while [ "$(T capture-pane -p -J -S -50000 -t v | grep -cF -- "$2")" -lt "$1" ]; do
    if [ "$(date +%s)" -gt "$limit" ]; then
      echo "gave up waiting for '$2':" >&2
      T capture-pane -p -J -t v | grep -v '^ *$' | tail -8 >&2
      exit 1
    fi
    sleep 0.01
  done
  now
}
start_vonk() { # HOME
  local home=$1
  T kill-server 2>/dev/null || true
  # a fresh server for every run: the old one may still be exiting
  runno=$((runno + 1))
  sock=$work/tmux.$runno.sock
  T -f /dev/null start-server \; set-option -g history-limit 50000 \; new-session -d -s v -x 100 -y 40 \
    "env HOME=$home NNTPSERVER=127.0.0.1 TERM=xterm NOMIME=1 $vonk -T -q -f; sleep 60"
}

echo "== body search over $bodies articles of 4 KB"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/body.json" \
  -n "python3 BODY loop" "python3 $here/body_floor.py 127.0.0.1 bench.body 'zebra crossing'" | grep -E 'Time|Range' 
vonk_body=()
for _ in $(seq "$runs"); do
  printf 'bench.body: \nbench.kill! \n' >"$B/.newsrc"
  start_vonk "$B"
  until_shown 1 "read now? [+ynq]" >/dev/null
  T send-keys -t v y
  # the first article fills more than a page: q from the pager to the prompt
  until_shown 1 "--MORE--" >/dev/null
  T send-keys -t v q
  until_shown 1 "hat next? [" >/dev/null
  t0=$(now)
  T send-keys -t v '/zebra crossing/Bt' Enter
  t1=$(until_shown 1 "Not found.")
  vonk_body+=("$(echo "$t1 - $t0" | bc -l)")
  echo "  vonk: ${vonk_body[-1]} s"
done

echo "== entering 10,000 articles with 100 KILL lines and 200 score rules"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/xhdr.json" \
  -n "python3 XHDR floor" "python3 $here/xover_floor.py 127.0.0.1 bench.kill Subject From" | grep -E 'Time|Range' 
vonk_enter=()
for _ in $(seq "$runs"); do
  printf 'bench.kill: \nbench.body! \n' >"$H/.newsrc"
  rm -f "$H/News/savedscores"
  start_vonk "$H"
  until_shown 1 "read now? [+ynq]" >/dev/null
  t0=$(now)
  T send-keys -t v y
  t1=$(until_shown 1 "hat next? [")
  vonk_enter+=("$(echo "$t1 - $t0" | bc -l)")
  echo "  vonk: ${vonk_enter[-1]} s"
done

python3 - "$work" "${vonk_body[*]}" "${vonk_enter[*]}" <<'PY'
import json, sys, statistics
work, body, enter = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
def spread(xs):
    return "%.3f s +- %.3f, min %.3f" % (statistics.mean(xs),
                                        statistics.stdev(xs) if len(xs) > 1 else 0, min(xs))
for label, runs, name in (("body search", body, "body"), ("entering", enter, "xhdr")):
    v = [float(x) for x in runs]
    f = json.load(open("%s/%s.json" % (work, name)))["results"][0]["times"]
    print("%s: vonk %s (runs %s); python3 floor %s: %.2fx the floor's mean, %.2fx its min" %
          (label, spread(v), " ".join("%.3f" % x for x in v), spread(f),
           statistics.mean(v) / statistics.mean(f), min(v) / min(f)))
PY
