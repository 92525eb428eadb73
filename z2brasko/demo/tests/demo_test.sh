#!/usr/bin/env bash
# Runs the bundled demo as the README's first command does without a
# terminal or display (so on "cat"), with canned answers and with no input
# at all, and checks what it did.
set -u
source "$ZARN_TESTS_DIR/check.sh"
demo=${1:?run.sh}
build=${2:?build directory}
expect() { # name pattern text
  grep -qF -- "$2" <<<"$3" || fail "$1: missing $2"
}
# What the demo would change if it wrote the machine: the paths, their
# kinds, modes, sizes and contents.
machine() {
  local p
  for p in /usr/local/lib/Zarn2 /usr/local/bin/z2gf /var/log/z2log; do
    [ -e "$p" ] || [ -L "$p" ] || { echo "$p absent"; continue; }
    find "$p" -printf '%p %y %m %s %l\n' | sort
    find "$p" -type f -exec sha256sum {} + | sort
  done
}
before=$(machine)

# The answers of Dialog, ShowDialog, UserInput (the OK button), QueryWidget
# (the name), CloseDialog, the two SetModulename and the message's four.
out=$(printf 'nil\nnil\n`Id(`ok)\n"Anna"\nnil\nnil\nnil\nnil\nnil\nnil\nnil\n' |
  DISPLAY='' timeout 60 "$demo" "$build" 2>/dev/null)
rc=$?
expect_eq "exit status" "$rc" 0
expect "asks" '(Dialog(`VBox(`Header("Zarn demo"), `Label("What is your name?"), `Textentry(`Id(`name), "Name", "World"), `HBox(`Pushbutton(.default, `Id(`ok), "&OK"), `Pushbutton(`Id(`cancel), "&Cancel")))))' "$out"
expect "waits" '(UserInput(nil))' "$out"
expect "reads the name" '(QueryWidget(nil, `Id(`name)))' "$out"
expect "module" '(SetModulename("greet"))' "$out"
expect "card" '(Dialog(`VBox(`Label("Hello, Anna!"), `Pushbutton(`Id(`ok), "&OK"))))' "$out"
expect "result" '"name":"Anna", "written":true, "shell":0, "card":"Hello, Anna!", "shell output":"Hello from the shell, Anna\n", "stored":"Anna", "keys":["greeting", "user"]' "$out"
expect "stored" 'user="Anna"' "$out"
expect "log" 'demo[2] greeted Anna; shell status 0' "$out"
expect "log module" 'greet[1] making a card for Anna' "$out"

# No input: every question gets void and the demo ends with its defaults.
out=$(DISPLAY='' timeout 60 "$demo" "$build" </dev/null 2>/dev/null)
rc=$?
expect_eq "exit status without input" "$rc" 0
expect "defaults" '(Dialog(`VBox(`Label("Hello, World!"), `Pushbutton(`Id(`ok), "&OK"))))' "$out"
expect "defaults stored" 'user="World"' "$out"

expect_eq "the machine's paths the demo uses" "$(machine)" "$before"
finish
