# Shell helpers of the zpel tests that run against ngircd on loopback.
# shellcheck disable=SC2034 # set here for the scripts that source this file

# zpel_ngircd_conf FILE INFO: an ngircd configuration of the test's own
# (loopback only, no DNS, ident or PAM); zpel_ngircd_start fills in the port.
zpel_ngircd_conf() {
  cat >"$1" <<C
[Global]
Name = irc.zarn.test
Info = $2
Listen = 127.0.0.1
Ports = @PORT@
MotdPhrase = hello
[Options]
DNS = no
Ident = no
PAM = no
C
}

# zpel_ngircd_start WORK: picks a free port, writes WORK/.servers with it,
# starts ngircd on WORK/ngircd.conf and waits until it listens; sets $port
# and $ng (its process id).  Needs xlib.sh for x_wait_until.
zpel_ngircd_start() {
  local work=$1
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  sed -i "s/@PORT@/$port/" "$work/ngircd.conf"
  printf 'Test:Land::Town:127.0.0.1:%s\n' "$port" >"$work/.servers"
  ngircd -n -f "$work/ngircd.conf" >"$work/ngircd.log" 2>&1 &
  ng=$!
  x_wait_until 20 grep -q 'Now listening' "$work/ngircd.log"
}

# zpel_login NICK: types NICK into the program's nickname dialog, picks the
# one server of the list and connects.  False (with a line on stderr) when
# a dialog does not come up.
zpel_login() {
  local w
  w=$(x_wait_window Nickname 20) || { echo "no nickname dialog" >&2; return 1; }
  # Without a window manager a click gives the keyboard focus.
  x_click "$w" 490 40; xdotool type --delay 20 "$1"
  xdotool key Return
  w=$(x_wait_window "Server Selection" 20) || { echo "no server selection" >&2; return 1; }
  # Return in the unchanged first mask field connects to the selected row.
  x_click "$w" 100 114; xdotool key Return
  w=$(x_wait_window "Server Connect" 20) || { echo "no connect dialog" >&2; return 1; }
  x_click "$w" 115 216
}
