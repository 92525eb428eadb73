# One setting for every wait limit of the shell tests: ZARN_WAIT_SCALE (a
# positive number, default 1) multiplies the limits, so that a slow
# sanitizer build or a loaded machine gets more time without a test
# changing.  Sourced by tmux.sh and xlib.sh; tests may source it too.
#   zarn_wait SECONDS   the limit scaled, in whole seconds (at least 1)
#   zarn_wait_until SECONDS COMMAND...   until COMMAND succeeds
zarn_wait() {
  awk -v s="$1" -v f="${ZARN_WAIT_SCALE:-1}" \
    'BEGIN { if (f + 0 <= 0) f = 1; v = s * f; w = int(v); if (w < v) w++; if (w < 1) w = 1; print w }'
}

# zarn_wait_until SECONDS COMMAND...: waits until COMMAND succeeds (asked
# every 0.05 s) within the scaled limit; says what it waited for when the
# limit passes.
zarn_wait_until() {
  local secs i
  secs=$(zarn_wait "$1")
  shift
  for ((i = 0; i < secs * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  echo "zarn_wait_until: still not true after ${secs}s: $*" >&2
  return 1
}
