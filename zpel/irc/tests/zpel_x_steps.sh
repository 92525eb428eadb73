# Set-up and X steps of the zpel DCC tests; source after tests/xlib.sh,
# with work (the test's directory) and HOME set.
#   zpel_test_server             ngircd's configuration on port 6667 (private
#                                network), the server list naming it and the
#                                resources that make zpel read that list
#   start_ngircd, start_zpel Z   start them (pids in ng and zp)
#   start_scripted_server        the scripted server on work/server.script
#                                (pid in srv) and the server list naming it
# For the run scripts under Xvfb (with the window manager):
#   zpel_register NICK           nickname, the first server, connect; waits
#                                for the caption "zPel- NICK"
#   click_until_gone NAME W X Y  click X,Y of W (Y < 0 from the bottom)
#                                until the window NAME goes
#   answer OK|Message|Cancel     a button of the DCC question
#   receive_file                 "Select" in the receive dialog
#   windows NAME                 the ids of the visible windows named NAME
#   new_window NAME IDS...       waits for a window NAME not among IDS
#   chat_type W TEXT...          type lines into the chat window W
#   offer_chat NICK              from the channel dialog opened by an
#                                invitation: "DCC Chat" to NICK
# shellcheck disable=SC2034 # set here for the scripts that source this file
zpel_test_server() {
  cat >"$work/ngircd.conf" <<'C'
[Global]
Name = irc.zarn.test
Info = zpel DCC test server
Listen = 127.0.0.1
Ports = 6667
[Options]
DNS = no
Ident = no
PAM = no
C
  mkdir -p "$work/run"
  printf 'ZPEL*ServerDialog.Path: %s\n' "$work" >"$HOME/.Xdefaults"
  printf 'Test:Land::Town:127.0.0.1:6667\n' >"$work/.servers"
}

start_ngircd() {
  ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
  ng=$!
  x_wait_until 20 grep -q 'Now listening' "$work/ngircd.log"
}

start_zpel() {
  (cd "$work/run" && exec "$1" >"$work/zpel.out" 2>"$work/zpel.err") &
  zp=$!
}

step() { echo "$*" >>"$work/steps"; }
bad() { echo "$*" >>"$work/errors"; x_screenshot "$work/fail.png" 2>/dev/null; }

. "$(dirname "${BASH_SOURCE[0]}")/zpel_ngircd.sh"

zpel_register() {
  zpel_login "$1" || return 1
  x_wait_window "zPel- $1" 20 >/dev/null
}

# A click on a window just mapped can go astray.
click_until_gone() {
  local name=$1 w=$2 x=$3 y=$4
  for _ in 1 2 3 4 5; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    x_click "$w" "$x" $((y < 0 ? HEIGHT + y : y))
    x_wait_no_window "$name" 2 && return 0
  done
  return 1
}

answer() {
  local w
  w=$(x_wait_window "DCC Request" 20) || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  case $1 in
    OK) click_until_gone "DCC Request" "$w" $((WIDTH / 5)) -30 ;;
    Message) click_until_gone "DCC Request" "$w" $((WIDTH / 2)) -30 ;;
    Cancel) click_until_gone "DCC Request" "$w" $((WIDTH * 4 / 5)) -30 ;;
  esac
}

receive_file() {
  local w
  w=$(x_wait_window "zPel- Dcc File Receive" 20) || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  # "Select", the first of three 80-pixel buttons spread over the bottom
  # row (margins 10) with four equal gaps: one gap in, its middle 40 on.
  click_until_gone "zPel- Dcc File Receive" "$w" $(((WIDTH - 260) / 4 + 50)) -27
}

stop_file() {
  local w
  w=$(x_wait_window "$1" 20) || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  # "Stop", alone in the bottom row.
  click_until_gone "$1" "$w" $((WIDTH / 2)) -27
}

windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

new_window() {
  local name=$1 i id
  shift
  for ((i = 0; i < 400 * ${ZARN_WAIT_SCALE:-1}; i++)); do
    for id in $(windows "$name"); do
      [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

chat_type() {
  local w=$1 line
  shift
  eval "$(xdotool getwindowgeometry --shell "$w")"
  # The input line is the window's last row.
  x_click "$w" 100 $((HEIGHT - 10))
  for line in "$@"; do
    xdotool type --delay 20 "$line"
    xdotool key Return
  done
}

offer_chat() {
  local w
  w=$(x_wait_window Invitation 20) || return 1
  x_click "$w" 85 67
  w=$(x_wait_window "Channels & People" 20) || return 1
  x_click "$w" 480 40
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  x_click "$w" $((WIDTH * 345 / 1000)) $((HEIGHT - 28))
}

start_scripted_server() {
  python3 "$ZARN_TESTS_DIR/scripted-server.py" --port-file "$work/port" --log "$work/server.log" \
    --timeout "$((30 * ${ZARN_WAIT_SCALE:-1}))" "$work/server.script" 2>"$work/server.err" &
  srv=$!
  x_wait_until 20 test -s "$work/port" || return 1
  printf 'Test:Land::Town:127.0.0.1:%s\n' "$(cat "$work/port")" >"$work/.servers"
}
