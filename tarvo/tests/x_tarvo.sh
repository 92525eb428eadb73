# Shell helpers of the tarvo X tests and benchmarks (sourced after
# tests/xlib.sh and tests/ftp-server.sh).

# tarvo_x_connect WINDOW: connects the right pane to the test's proftpd
# through the Connect menu and the password dialog.
tarvo_x_connect() {
  x_menu_pick "$1" 345 89 388 139 "Connect to Remote Host"
  sleep 0.3
  xdotool type --delay 20 "127.0.0.1 $FTP_PORT"
  xdotool key Return
  x_wait_window "Password" 10 >/dev/null
  sleep 0.3
  xdotool type --delay 20 "$FTP_PASS"
  xdotool key Return
  sleep 1.5
}

# tarvo_x_close_help: presses the help window's Close button.
tarvo_x_close_help() {
  local help
  help=$(x_wait_window "Help" 5)
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$help")"
  x_click "$help" $((WIDTH / 2)) $((HEIGHT - 15))
  x_wait_no_window "Help" 5
}
