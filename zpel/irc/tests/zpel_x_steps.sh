# X steps of the zpel DCC tests, for their run scripts under Xvfb (with the
# window manager); source after tests/xlib.sh, with work set.
#   zpel_register NICK           nickname, the first server, connect; waits
#                                for the caption "zPel- NICK"
#   click_until_gone NAME W X Y  click X,Y of W (Y < 0 from the bottom)
#                                until the window NAME goes
#   answer OK|Message|Cancel     a button of the DCC question
#   receive_file                 "Select" in the receive dialog
#   stop_file NICK               "Stop" in the file window of NICK
#   chat_type W TEXT...          type lines into the chat window W
#   offer_chat NICK              from the channel dialog opened by an
#                                invitation: "DCC Chat" to NICK
step() { echo "$*" >>"$work/steps"; }
bad() { echo "$*" >>"$work/errors"; x_screenshot "$work/fail.png" 2>/dev/null; }

zpel_register() {
  local w
  w=$(x_wait_window Nickname 20) || return 1
  x_click "$w" 490 40
  xdotool type --delay 20 "$1"
  xdotool key Return
  w=$(x_wait_window "Server Selection" 20) || return 1
  # Return in the unchanged first mask field connects to the selected row.
  x_click "$w" 100 114; xdotool key Return
  w=$(x_wait_window "Server Connect" 20) || return 1
  x_click "$w" 115 216
  x_wait_window "zPel- $1" 20 >/dev/null
}

# A click on a window just mapped can go astray.
click_until_gone() {
  local name=$1 w=$2 x=$3 y=$4 try
  for try in 1 2 3 4 5; do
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
  # "Select", left in the bottom row.
  click_until_gone "zPel- Dcc File Receive" "$w" 230 -27
}

stop_file() {
  local w
  w=$(x_wait_window "$1" 20) || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  click_until_gone "$1" "$w" $((WIDTH * 68 / 100)) -27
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
