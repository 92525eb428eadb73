#!/usr/bin/env bash
# A real FTP server (proftpd, or vsftpd or pure-ftpd) on 127.0.0.1 for the
# FTP clients' tests.
#
#   source "$ZARN_TESTS_DIR/ftp-server.sh"
#   ftp_server_start DIR [KIND]  # starts the server with its root files under DIR;
#                                # KIND proftpd (default), vsftpd or pure-ftpd
#   ... $FTP_PORT, $FTP_USER, $FTP_PASS, $FTP_HOME (the user's home, writable),
#       $FTP_ANON (the anonymous area, readable), $FTP_LOG (server logs),
#       $FTP_KIND (the server's name); proftpd writes each command it reads
#       to $FTP_LOG/commands.log
#   ftp_server_stop           # also run at exit: ftp_server_start adds it to the EXIT trap
#
# The server runs in the foreground of a background job, as root dropping to
# nobody, with its own configuration and its own /run: no system files are
# read or written.
# Logins: user "$FTP_USER" with password "$FTP_PASS" (home $FTP_HOME,
# chrooted), and anonymous ("anonymous" or "ftp", any password).
#
# vsftpd and pure-ftpd come unpacked under /opt/zarn/ftp-servers (install.sh)
# and log users in through the system's accounts, so they run only inside
# tests/private-root.sh, which gets the accounts in its private /etc.

FTP_SERVERS_DIR=/opt/zarn/ftp-servers

_ftp_server_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$_ftp_server_tests/on-exit.sh"

ftp_server_start() {
  local dir=$1 kind=${2:-proftpd}
  if [ "$kind" != proftpd ]; then
    _ftp_unpacked_start "$dir" "$kind"
    return
  fi
  command -v proftpd >/dev/null || { echo "ftp-server.sh: proftpd is not installed" >&2; return 77; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # proftpd's configuration takes each path in double quotes (a path may
  # hold blanks: a checkout under "a b.c", say), the passwd file a home
  # without colons; a path neither can take is refused here rather than
  # read by the server as other words.
  case $dir in
    *[\"\\:]* | *$'\n'*) echo "ftp-server.sh: proftpd cannot take the directory '$dir'" >&2; return 1 ;;
  esac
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
  hash=$(_ftp_hash "$FTP_PASS")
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
PidFile                 "$dir/run/proftpd.pid"
ScoreboardFile          "$dir/run/proftpd.scoreboard"
SystemLog               "$FTP_LOG/system.log"
TransferLog             "$FTP_LOG/xfer.log"
LogFormat               commands "%m %J"
ExtendedLog             "$FTP_LOG/commands.log" ALL commands
WtmpLog                 off
UseReverseDNS           off
AuthOrder               mod_auth_file.c
AuthUserFile            "$dir/passwd"
AuthGroupFile           "$dir/group"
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
<Anonymous "$FTP_ANON">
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
  zarn_on_exit ftp_server_stop
  _ftp_wait_listening proftpd
}

# A SHA-512 crypt hash of the password.
_ftp_hash() {
  python3 -c 'import crypt,sys; print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_SHA512)))' "$1" 2>/dev/null \
    || openssl passwd -6 "$1"
}

# Waits until the server takes connections.
_ftp_wait_listening() {
  local i
  for ((i = 0; i < 100; i++)); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$FTP_PORT") 2>/dev/null; then
      FTP_KIND=$1
      export FTP_PORT FTP_USER FTP_PASS FTP_HOME FTP_ANON FTP_LOG FTP_DIR FTP_KIND
      return 0
    fi
    kill -0 "$FTP_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "ftp-server.sh: $1 did not start" >&2
  cat "$FTP_LOG"/*.log >&2 2>/dev/null
  return 1
}

# vsftpd or pure-ftpd, with the test accounts in the private root's /etc.
_ftp_unpacked_start() {
  local dir=$1 kind=$2 bin
  case "$kind" in
    vsftpd) bin=$FTP_SERVERS_DIR/usr/sbin/vsftpd ;;
    pure-ftpd) bin=$FTP_SERVERS_DIR/usr/sbin/pure-ftpd ;;
    *) echo "ftp-server.sh: unknown server '$kind'" >&2; return 2 ;;
  esac
  [ -x "$bin" ] || { echo "ftp-server.sh: $kind is not unpacked (run install.sh)" >&2; return 77; }
  [ "${ZARN_PRIVATE_ROOT:-}" = 1 ] || { echo "ftp-server.sh: $kind runs only in tests/private-root.sh" >&2; return 77; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  FTP_DIR=$dir
  FTP_USER=zarntest
  FTP_PASS=zarn-secret
  FTP_HOME=$dir/home
  FTP_ANON=$dir/anon
  FTP_LOG=$dir/log
  mkdir -p "$FTP_HOME" "$FTP_ANON" "$FTP_LOG" "$dir/empty"
  chown 65534:65534 "$FTP_HOME"
  chmod 755 "$dir" "$FTP_ANON"
  local hash
  hash=$(_ftp_hash "$FTP_PASS")
  sed -i '/^zarntest:/d; /^ftp:/d' /etc/passwd /etc/shadow
  printf 'zarntest:x:65534:65534::%s:/bin/sh\nftp:x:65533:65534::%s:/usr/sbin/nologin\n' \
    "$FTP_HOME" "$FTP_ANON" >>/etc/passwd
  printf 'zarntest:%s:19000:0:99999:7:::\nftp:*:19000:0:99999:7:::\n' "$hash" >>/etc/shadow
  FTP_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  local pasv_lo=$((20000 + RANDOM % 20000))
  if [ "$kind" = vsftpd ]; then
    mkdir -p /etc/pam.d
    printf 'auth required pam_unix.so\naccount required pam_unix.so\nsession required pam_unix.so\n' \
      >/etc/pam.d/zarn-ftp
    cat >"$dir/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$FTP_PORT
background=NO
anonymous_enable=YES
anon_root=$FTP_ANON
ftp_username=ftp
no_anon_password=YES
local_enable=YES
write_enable=YES
local_umask=022
chroot_local_user=YES
allow_writeable_chroot=YES
check_shell=NO
pam_service_name=zarn-ftp
secure_chroot_dir=$dir/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$pasv_lo
pasv_max_port=$((pasv_lo + 200))
xferlog_enable=YES
vsftpd_log_file=$FTP_LOG/vsftpd.log
CONF
    LD_LIBRARY_PATH=$FTP_SERVERS_DIR/usr/lib/x86_64-linux-gnu "$bin" "$dir/vsftpd.conf" \
      >"$FTP_LOG/stdout.log" 2>&1 &
  else
    "$bin" -S "127.0.0.1,$FTP_PORT" -l unix -A -i -u 1 -H -p "$pasv_lo:$((pasv_lo + 200))" \
      -P 127.0.0.1 -g "$dir/pid" -O "clf:$FTP_LOG/xfer.log" >"$FTP_LOG/stdout.log" 2>&1 &
  fi
  FTP_PID=$!
  zarn_on_exit ftp_server_stop
  _ftp_wait_listening "$kind"
}

ftp_server_stop() {
  if [ -n "${FTP_PID:-}" ]; then
    kill "$FTP_PID" 2>/dev/null
    # vsftpd ends by the signal itself: that is no failure of the test.
    wait "$FTP_PID" 2>/dev/null || true
    FTP_PID=""
  fi
}
