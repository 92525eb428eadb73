# Shared by the anyagent end-to-end tests: source lib.sh "$@" (the first
# argument is the z2brasko binary).
set -u
Z2=$(readlink -f "${1:?z2brasko binary}")
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# agent REQUEST...: the answers of one anyagent run, one per line (run
# under the command in $AS when set); the log of the run is in $T/log.
agent() {
  rm -f "$T/log"
  printf '%s\n' "$@" '(result(nil))' |
    Z2DEBUG=1 timeout 20 ${AS:-} "$Z2" anyagent stdio -f "$T/log" | tail -n +2
}
# entries: the numbered anyagent entries of the last run, "<level>number text"
entries() { [ -e "$T/log" ] && sed -n 's/^[^<]*<\([0-9]\)> [^:]*:anyagent\[\([0-9]*\)\] /<\1>\2 /p' "$T/log"; }
