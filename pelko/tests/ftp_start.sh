# The start of pelko's window tests against proftpd, sourced first with the
# program and a name for the work directory:
#   source "$(dirname "$0")/ftp_start.sh" "$1" NAME
# Sets $bin (the program, absolute), $here (tests/, also in ZARN_TESTS_DIR)
# and $work, with the checks and the FTP server ($FTP_HOME ...) started
# below $work; both go at the end.
bin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests" && pwd)
export ZARN_TESTS_DIR=$here
source "$here/check.sh"
source "$here/ftp-server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-$2.XXXXXX")
chmod 755 "$work" # the server runs as nobody below it
ftp_server_start "$work/srv" || exit $?
trap 'ftp_server_stop; rm -rf "$work"' EXIT
