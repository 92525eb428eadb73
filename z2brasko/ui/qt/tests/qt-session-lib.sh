# Shared by the Qt session tests (sourced): waiting for the files a script
# writes when it waits for the test.

# wait_file FILE PID: until the script has written it (at most 20 s).
wait_file() {
  for _ in $(seq 1 400); do
    [ -e "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.05
  done
  fail "script never wrote $(basename "$1")"
  return 1
}
