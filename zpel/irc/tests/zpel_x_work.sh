# The start of the whole-program X tests: source it, then call
#   zpel_x_work TOOL...   each TOOL on PATH (else the test is skipped, 77);
#                         work, a fresh directory removed at exit, is HOME
#                         and the runtime directory; Qt picks its own
#                         platform (the display the test session gives)
# shellcheck disable=SC2034 # work is for the script that sources this file
zpel_x_work() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "$t missing: skipped"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work XDG_RUNTIME_DIR=$work
  unset QT_QPA_PLATFORM
}
