#!/usr/bin/env bash
# Runs the bundled demo as the README's first command does, with canned
# answers and with no input at all, and checks what it did.
set -u
demo=${1:?run.sh}
build=${2:?build directory}
fails=0
expect() { # name pattern text
  if ! grep -qF -- "$2" <<<"$3"; then
    echo "FAIL $1: missing $2"; fails=$((fails+1))
  fi
}
before=$(ls -d /usr/local/lib/Zarn2 /usr/local/bin/z2gf /var/log/z2log 2>/dev/null)

out=$(printf '"Anna"\nnil\nnil\nnil\n' | timeout 60 "$demo" "$build" 2>/dev/null)
rc=$?
[ "$rc" = 0 ] || { echo "FAIL exit status $rc"; fails=$((fails+1)); }
expect "asks" '(AskString("What is your name?", "World"))' "$out"
expect "module" '(SetModulename("greet"))' "$out"
expect "card" '(ShowMessage("Hello, Anna!"))' "$out"
expect "result" '"name":"Anna", "written":true, "shell":0, "card":"Hello, Anna!", "shell output":"Hello from the shell, Anna\n", "stored":"Anna", "keys":["greeting", "user"]' "$out"
expect "stored" 'user="Anna"' "$out"
expect "log" 'demo[2] greeted Anna; shell status 0' "$out"
expect "log module" 'greet[1] making a card for Anna' "$out"

# No input: every question gets void and the demo ends with its defaults.
out=$(timeout 60 "$demo" "$build" </dev/null 2>/dev/null)
rc=$?
[ "$rc" = 0 ] || { echo "FAIL exit status without input $rc"; fails=$((fails+1)); }
expect "defaults" '(ShowMessage("Hello, World!"))' "$out"
expect "defaults stored" 'user="World"' "$out"

after=$(ls -d /usr/local/lib/Zarn2 /usr/local/bin/z2gf /var/log/z2log 2>/dev/null)
[ "$before" = "$after" ] || { echo "FAIL the demo changed the machine"; fails=$((fails+1)); }
[ "$fails" = 0 ] && echo "all passed"
exit $((fails > 0))
