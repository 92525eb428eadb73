# Sourced by the tarvo benchmarks that run the Copy engine: a work directory
# on tmpfs (else /tmp) named after PREFIX, with home/ and local/, HOME set to
# home/, and a proftpd serving below it; both go at exit.
#   source "$root/bench/tarvo/server_work.sh" PREFIX
# shellcheck disable=SC2154 # set by the script that sources this file
base=/dev/shm
[ -d "$base" ] || base=/tmp
work=$(mktemp -d "$base/$1.XXXXXX")
chmod 755 "$work"
mkdir -p "$work/home" "$work/local"
export HOME=$work/home
source "$root/tests/ftp-server.sh"
ftp_server_start "$work/ftp"
trap 'ftp_server_stop; rm -rf "$work"' EXIT
