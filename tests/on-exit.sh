# zarn_on_exit CMD: CMD runs at the shell's exit before what the EXIT trap
# already ran, so a helper that stops its server at the end (ftp-server.sh,
# news-server.sh) keeps the caller's own clean-up set before it.
zarn_on_exit() {
  local cmd=$1 old
  old=$(trap -p EXIT)
  # trap -p prints "trap -- 'TEXT' EXIT", quoted for the shell
  eval "set -- $old"
  trap -- "$cmd${3:+; $3}" EXIT
}
