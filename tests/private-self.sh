# Sourced by a script that must run in a private root: outside one, the
# script runs again inside private-root.sh with these options and these
# arguments (the script's own, as it wants them); inside, nothing happens.
#   source "$ZARN_TESTS_DIR/private-self.sh" [OPTION]... -- [ARG]...
# Directories to bind go in ZARN_BIND (exported), as private-root.sh reads it.
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  _private_options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    _private_options+=("$1")
    shift
  done
  shift
  exec bash "$(dirname "${BASH_SOURCE[0]}")/private-root.sh" ${_private_options[@]+"${_private_options[@]}"} -- bash "$0" "$@"
fi
