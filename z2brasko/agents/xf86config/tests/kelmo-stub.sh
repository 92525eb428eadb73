#!/bin/sh
# Stands in for kelmo: keeps its arguments, the probe-value file it was
# given and where its standard streams lead in $KELMO_STUB_DIR, says
# something on both output streams and exits with $KELMO_STUB_STATUS ("kill": killed by a signal).
n=$(find "$KELMO_STUB_DIR" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -c '^args')
printf '%s\n' "$@" >"$KELMO_STUB_DIR/args.$n"
[ "$1" = -f ] && cp "$2" "$KELMO_STUB_DIR/file.$n"
streams=$(for fd in 0 1 2; do readlink "/proc/$$/fd/$fd"; done)
echo "$streams" >"$KELMO_STUB_DIR/fds.$n"
echo "kelmo stub output"
echo "kelmo stub error" >&2
[ "${KELMO_STUB_STATUS:-0}" = kill ] && kill -KILL $$
exit "${KELMO_STUB_STATUS:-0}"
