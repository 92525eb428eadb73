# Shell helpers of the tarvo X tests and benchmarks (sourced after
# tests/xlib.sh and tests/ftp-server.sh).
# shellcheck disable=SC2034 # set here for the scripts that source this file

# Parts of the main window (WxH+X+Y) whose change shows that a step is done:
# a pane's host label, its "Dir:" menu and its list, and the status flag with
# the diagnostics log.
TARVO_LEFT_HOST=190x20+4+46
TARVO_RIGHT_HOST=190x20+312+46
TARVO_LEFT_DIR=140x26+38+126
TARVO_RIGHT_DIR=150x26+345+126
TARVO_LEFT_LIST=165x180+10+158
TARVO_RIGHT_LIST=160x180+315+158
TARVO_LOG=470x75+5+360
# The destination directory chooser's "Dir:" menu and list.
TARVO_CHOOSER_LIST=230x200+10+40
# The extension list of Viewer Preferences.
TARVO_VIEWER_LIST=110x120+10+40

# tarvo_x_connect WINDOW: connects the right pane to the test's proftpd
# through the Connect menu and the password dialog; returns once the pane
# is logged in and listed (its label names the host).
tarvo_x_connect() {
  local label
  label=$(x_snap "$1" "$TARVO_RIGHT_HOST")
  # Keys typed before the dialog has the focus would go elsewhere: each
  # step stops the connect where it fails.
  x_menu_pick "$1" 345 89 388 139 "Connect to Remote Host" || return 1
  x_wait_focus "Connect to Remote Host" >/dev/null || return 1
  xdotool type --delay 20 "127.0.0.1 $FTP_PORT"
  xdotool key Return
  x_wait_focus "Password" >/dev/null || return 1
  xdotool type --delay 20 "$FTP_PASS"
  xdotool key Return
  x_wait_change "$1" "$label" "$TARVO_RIGHT_HOST" 30
}

# tarvo_x_gone PID: true once the process has ended.
tarvo_x_gone() {
  ! kill -0 "$1" 2>/dev/null
}

# tarvo_x_close_help: presses the help window's Close button.
tarvo_x_close_help() {
  local help
  help=$(x_wait_focus "Help") || return 1
  eval "$(xdotool getwindowgeometry --shell "$help")"
  x_click "$help" $((WIDTH / 2)) $((HEIGHT - 15))
  x_wait_no_window "Help"
}
