#!/usr/bin/env bash
# A real FTP server (proftpd) on 127.0.0.1 for the FTP clients' tests.
#
#   source "$ZARN_TESTS_DIR/ftp-server.sh"
#   ftp_server_start DIR      # starts the server with its root files under DIR
#   ... $FTP_PORT, $FTP_USER, $FTP_PASS, $FTP_HOME (the user's home, writable),
#       $FTP_ANON (the anonymous area, readable), $FTP_LOG (server logs)
#   ftp_server_stop           # also run by an EXIT trap that ftp_server_start sets
#
# The server runs in the foreground of a background job, as root dropping to
# nobody, with its own configuration and its own /run: no system files are
# read or written.
# Logins: user "$FTP_USER" with password "$FTP_PASS" (home $FTP_HOME,
# chrooted), and anonymous ("anonymous" or "ftp", any password).

_ftp_server_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

ftp_server_start() {
  local dir=$1
  command -v proftpd >/dev/null || { echo "ftp-server.sh: proftpd is not installed" >&2; return 77; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  FTP_DIR=$dir
  FTP_USER=zarntest
  FTP_PASS=zarn-secret
  FTP_HOME=$dir/home
  FTP_ANON=$dir/anon
  FTP_LOG=$dir/log
  mkdir -p "$FTP_HOME" "$FTP_ANON" "$FTP_LOG" "$dir/run"
  chown 65534:65534 "$FTP_HOME"
  chmod 755 "$dir" "$FTP_ANON"
  local hash
  hash=$(python3 -c 'import crypt,sys; print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_SHA512)))' "$FTP_PASS" 2>/dev/null) \
    || hash=$(openssl passwd -6 "$FTP_PASS")
  printf '%s:%s:65534:65534::%s:/bin/sh\n' "$FTP_USER" "$hash" "$FTP_HOME" >"$dir/passwd"
  printf 'ftp:*:65534:65534::%s:/bin/false\n' "$FTP_ANON" >>"$dir/passwd"
  printf 'nogroup:x:65534:\n' >"$dir/group"
  chmod 600 "$dir/passwd" "$dir/group"

  # A free port: let the kernel pick one, then hand it to the server.
  FTP_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  local pasv_lo=$((20000 + RANDOM % 20000))
  cat >"$dir/proftpd.conf" <<CONF
ServerName              "zarn test server"
ServerType              standalone
DefaultServer           on
Port                    $FTP_PORT
DefaultAddress          127.0.0.1
SocketBindTight         on
UseIPv6                 off
User                    nobody
Group                   nogroup
Umask                   022
MaxInstances            30
PidFile                 $dir/run/proftpd.pid
ScoreboardFile          $dir/run/proftpd.scoreboard
SystemLog               $FTP_LOG/system.log
TransferLog             $FTP_LOG/xfer.log
WtmpLog                 off
UseReverseDNS           off
AuthOrder               mod_auth_file.c
AuthUserFile            $dir/passwd
AuthGroupFile           $dir/group
RequireValidShell       off
DefaultRoot             ~
AllowOverwrite          on
AllowRetrieveRestart    on
AllowStoreRestart       on
PassivePorts            $pasv_lo $((pasv_lo + 200))
TimeoutIdle             120
<IfModule mod_delay.c>
  DelayEngine           off
</IfModule>
<IfModule mod_ctrls.c>
  ControlsEngine        off
</IfModule>
<Anonymous $FTP_ANON>
  User                  ftp
  Group                 nogroup
  UserAlias             anonymous ftp
  RequireValidShell     off
  <Limit WRITE>
    DenyAll
  </Limit>
</Anonymous>
CONF
  # proftpd makes a socket under /run whatever the configuration says: the
  # server gets a mount namespace of its own with a fresh /run (loopback is
  # shared, so the clients reach it).
  bash "$_ftp_server_tests/private-root.sh" -m -w /run -- \
    proftpd -n -q -c "$dir/proftpd.conf" >"$FTP_LOG/stdout.log" 2>&1 &
  FTP_PID=$!
  trap ftp_server_stop EXIT
  local i
  for ((i = 0; i < 100; i++)); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$FTP_PORT") 2>/dev/null; then
      export FTP_PORT FTP_USER FTP_PASS FTP_HOME FTP_ANON FTP_LOG FTP_DIR
      return 0
    fi
    kill -0 "$FTP_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "ftp-server.sh: proftpd did not start" >&2
  cat "$FTP_LOG"/*.log >&2 2>/dev/null
  return 1
}

ftp_server_stop() {
  if [ -n "${FTP_PID:-}" ]; then
    kill "$FTP_PID" 2>/dev/null
    wait "$FTP_PID" 2>/dev/null
    FTP_PID=""
  fi
}
