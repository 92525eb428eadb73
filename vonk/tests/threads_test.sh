#!/usr/bin/env bash
# vonkdrv threads and subjects against a real INN: one small group per
# threading case, each read through overview lines and again header by
# header (-Z), which must agree; the commands sent, through a relay.
set -u
DRV=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/check.sh"
source "$ZARN_TESTS_DIR/news-server.sh"
news_server_start || exit $?
work=$(mktemp -d -t vonk-threads.XXXXXX)
relay=
trap '[ -n "$relay" ] && kill "$relay" 2>/dev/null; news_server_stop; rm -rf "$work"' EXIT
here=$(dirname "$0")
H=$work/home
mkdir -p "$H"
: >"$H/.newsrc"

# group NAME, then its articles on standard input (GROUP filled in):
# MSGID SUBJECT REFERENCES AGE, tab-separated
group() {
  news_group "$1"
  printf '%s: \n' "$1" >>"$H/.newsrc"
  sed "s/^/$1\t/" | python3 "$here/newsfeed.py" - >/dev/null || fail "$1: feed"
}
T=$(printf '\t')

# a reply arriving before its parent; a reply to it that is older than a
# second root of the same subject
group t.early <<EOF2
<r1@x>${T}Re: topic${T}<p@x>${T}100
<p@x>${T}topic${T}-${T}300
<r2@x>${T}Re: topic${T}<p@x> <r1@x>${T}50
<q@x>${T}other${T}-${T}200
EOF2
# every ancestor unknown: a chain of placeholders a, b; a second thread
# shares the expired ancestor a and merges; "}" read as ">" puts e under
# b; a "." before ">" stops the walk
group t.gone <<EOF2
<c@x>${T}first${T}<a@x> <b@x>${T}100
<d@x>${T}second${T}<a@x>${T}90
<e@x>${T}third${T}<b@x}${T}80
<f@x>${T}fourth${T}<b@x.>${T}70
EOF2
# its own Message-ID among its references; the case after "@" does not
# matter, before it it does (k2 is not k's reply); a loop of two
group t.odd <<EOF2
<s@x>${T}self${T}<s@x>${T}100
<k@x>${T}kase${T}-${T}95
<k1@x>${T}Re: kase${T}<k@X>${T}90
<k2@x>${T}Re: other${T}<K@x>${T}85
<l1@x>${T}loop${T}<l2@x>${T}80
<l2@x>${T}loop${T}<l1@x>${T}75
EOF2
# subjects: reply prefixes and blank runs fold
group t.subj <<EOF2
<u1@x>${T}Re: Re: hello${T}-${T}100
<u2@x>${T}hello${T}-${T}90
<u3@x>${T}abc   def  ${T}-${T}80
EOF2

run() { # OUTPUT-NAME ARGS...
  local name=$1
  shift
  HOME=$H NNTPSERVER=127.0.0.1 "$DRV" "$@" >"$work/$name" 2>"$work/$name.err" ||
    { fail "$name: status $?"; cat "$work/$name.err" >&2; }
}
check() { # GROUP WANT
  run ov threads -x "$1"
  expect_eq "$1 (overview)" "$(cat "$work/ov")" "$2"
  run hd threads -x -Z "$1"
  expect_eq "$1 (headers)" "$(cat "$work/hd")" "$2"
}

check t.early "<p@x> <r1@x> <r2@x>
<q@x>"
check t.gone "<c@x> <e@x> <d@x>
<f@x>"
check t.odd "<s@x>
<k@x> <k1@x>
<k2@x>
<l1@x> <l2@x>"
run subj subjects -x t.subj
expect_eq "subjects" "$(cat "$work/subj")" "Re: hello
Re: abc def"

# the whole path of commands, through a logging relay
python3 "$ZARN_TESTS_DIR/scripted-server.py" --bind 127.0.0.2 --port 119 --timeout 30 \
  --relay 127.0.0.1:119 --log "$work/relay.log" 2>"$work/relay.err" &
relay=$!
for _ in $(seq 100); do
  python3 -c 'import socket; socket.create_connection(("127.0.0.2",119),1).close()' 2>/dev/null && break
  sleep 0.05
done
HOME=$H NNTPSERVER=127.0.0.2 "$DRV" threads -x t.early >"$work/rl" 2>&1 || fail "relay run"
kill "$relay" 2>/dev/null
wait "$relay" 2>/dev/null
relay=
grep -q '^< XOVER$' "$work/relay.log" || fail "overview probe"
grep -q '^< XTHREAD DBINIT$' "$work/relay.log" || fail "database probe"
grep -q '^< XOVER 1-4$' "$work/relay.log" || fail "one overview range"
grep -q '^< HEAD' "$work/relay.log" && fail "headers fetched besides overview"
finish
