#!/usr/bin/env bash
# vonkdrv threads against a scripted server offering the loomer thread
# database (no Debian server has XTHREAD), in both byte orders.
set -u
DRV=$1
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  exec "$ZARN_TESTS_DIR/private-root.sh" -n -- bash "$0" "$@"
fi
source "$ZARN_TESTS_DIR/check.sh"
work=$(mktemp -d -t vonk-mtdb.XXXXXX)
srv=
trap '[ -n "$srv" ] && kill "$srv" 2>/dev/null; rm -rf "$work"' EXIT
here=$(dirname "$0")
mkdir -p "$work/home"
printf 'g.db: \n' >"$work/home/.newsrc"
for order in big little; do
  python3 "$here/mtdb.py" "$order" >"$work/$order.script"
  rm -f "$work/port"
  python3 "$ZARN_TESTS_DIR/scripted-server.py" --bind 127.0.0.2 --port 119 \
    --port-file "$work/port" --timeout 20 \
    --log "$work/$order.log" "$work/$order.script" 2>"$work/$order.err" &
  srv=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  HOME=$work/home NNTPSERVER=127.0.0.2 "$DRV" threads -x g.db >"$work/$order.out" 2>"$work/$order.stderr" ||
    fail "$order: status $?"
  wait "$srv"
  expect_eq "$order: script played" "$?" 0
  srv=
  cat "$work/$order.err" >&2
  expect_eq "$order: threads" "$(cat "$work/$order.out")" "<a@x> <b@x> <c@x>
<whole@y>"
done
finish
