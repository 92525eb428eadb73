#!/usr/bin/env bash
# The whole zpel program under Xvfb with the window manager, against a
# scripted server that answers one typed line of each kind with an error
# (482 for TOPIC, 401 for PRIVMSG, 442 for PART): the error box comes up
# without taking the keyboard, so "hello" typed after each box reaches the
# server as a line of the channel.
set -uo pipefail
. "$ZARN_TESTS_DIR/check.sh"
Z=$(readlink -f "$1")
STEPS=$(readlink -f "$(dirname "$0")/zpel_x_steps.sh")
# shellcheck source=zpel/irc/tests/zpel_x_work.sh
. "$(dirname "$0")/zpel_x_work.sh"
zpel_x_work Xvfb xdotool mwm
mkdir "$work/run"
printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$work/.Xdefaults"

# Each typed command, the server's error for it, the line zpel sends.
cases=(
  "/topic x|482 zpeltest #c :You're not channel operator|TOPIC #c +:x"
  "/msg nosuch x|401 zpeltest nosuch :No such nick/channel|(?i)PRIVMSG nosuch :x"
  "/part #other|442 zpeltest #other :You're not on that channel|PART #other.*"
)
{
  printf '%s\n' '< NICK zpeltest' '< USER .*' '> :irc.test 001 zpeltest :Welcome' \
    '> :irc.test 376 zpeltest :End of MOTD' '> :zpeltest!u@h JOIN :#c' \
    '> :irc.test 353 zpeltest = #c :zpeltest' '> :irc.test 366 zpeltest #c :End of NAMES list'
  for c in "${cases[@]}"; do
    IFS='|' read -r _ error sent <<<"$c"
    printf '<~ %s\n> :irc.test %s\n<~ PRIVMSG #c :hello\n' "$sent" "$error"
  done
} >"$work/server.script"

cat >"$work/run.sh" <<'R'
set -u
work=$1 Z=$2 STEPS=$3
shift 3
cases=("$@")
. "$ZARN_TESTS_DIR/xlib.sh"
. "$STEPS"
start_scripted_server
start_zpel "$Z"
run() {
  local w c typed n=0 before
  zpel_login zpeltest 2>"$work/login.err" || { bad "$(cat "$work/login.err")"; return; }
  w=$(x_wait_window "#c" 20) || { bad "no channel window"; return; }
  x_wait_drawn "$w" 20 || { bad "channel window not drawn"; return; }
  eval "$(xdotool getwindowgeometry --shell "$w")"
  # The input line is the window's last row.
  x_click "$w" 100 $((HEIGHT - 10))
  x_wait_focus "#c" 20 >/dev/null || { bad "no focus in the channel window"; return; }
  for c in "${cases[@]}"; do
    typed=${c%%|*}
    before=$(windows Error)
    xdotool type --delay 20 "$typed"
    xdotool key Return
    new_window Error $before >/dev/null || { bad "no error box after $typed"; return; }
    # The user goes on typing a moment after the box comes up.
    sleep 0.3
    xdotool type --delay 20 hello
    xdotool key Return
    n=$((n + 1))
    x_wait_until 10 sh -c "[ \$(grep -c '^< PRIVMSG #c :hello\$' '$work/server.log') -ge $n ]" ||
      { bad "hello after the box for '$typed' did not reach the server"; return; }
    step "$typed"
  done
}
run
# The server reads on until the client closes.
kill "$zp" 2>/dev/null
wait "$zp" 2>/dev/null
wait $srv || bad "scripted server: $(cat "$work/server.err")"
R
"$ZARN_TESTS_DIR/xvfb-session.sh" --wm -- bash "$work/run.sh" "$work" "$Z" "$STEPS" "${cases[@]}"

[ -e "$work/errors" ] && fail "$(cat "$work/errors")"
[ "$failures" = 0 ] || cat "$work/steps" "$work/server.log" "$work/zpel.err" >&2 2>/dev/null
finish
