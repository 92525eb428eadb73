#!/usr/bin/env bash
# Runs a command with a private, throw-away view of the whole file system.
# Everything the command writes outside the bound directories lands in a tmpfs
# and vanishes when it ends, so tests may use /etc, /var, /usr, /lib, /floppy,
# /dev and the like as the programs expect, without touching the machine.
#
# usage: private-root.sh [-b DIR]... [-w DIR]... [-n] [-p] [-m] -- command [args...]
#   -b DIR  bind DIR (read-write, same path) into the private root; the work
#           tree and the build tree are bound by default when given in
#           ZARN_BIND (colon separated) or found from this script's location
#   -w DIR  start DIR empty (a fresh tmpfs) inside the private root
#   -n      also a private network namespace (loopback only, brought up)
#   -p      also a private PID namespace with its own /proc
#   -m      mounts only: no overlay root, the machine's tree as it is with a
#           fresh tmpfs over each -w DIR that exists; the command replaces
#           this script (same process), so a server started this way keeps
#           its process id.  For servers that write fixed system paths.
# The command runs as root in the private root with the same working
# directory (if it exists there).
set -euo pipefail

binds=()
wipes=()
netns=0
pidns=0
mountsonly=0
while [ $# -gt 0 ]; do
  case "$1" in
    -b) binds+=("$2"); shift 2 ;;
    -w) wipes+=("$2"); shift 2 ;;
    -n) netns=1; shift ;;
    -p) pidns=1; shift ;;
    -m) mountsonly=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: private-root.sh [-b DIR]... [-w DIR]... [-n] [-p] [-m] -- command" >&2; exit 2; }

if [ "$(id -u)" != 0 ]; then
  echo "private-root.sh: needs root (or run the test through unshare -r)" >&2
  exit 77
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binds+=("$here")
if [ -n "${ZARN_BIND:-}" ]; then
  IFS=: read -r -a extra <<<"$ZARN_BIND"
  binds+=("${extra[@]}")
fi
[ -n "${ZARN_BUILD_DIR:-}" ] && binds+=("$ZARN_BUILD_DIR")
[ -n "${ZARN_BINARY_DIR:-}" ] && binds+=("$ZARN_BINARY_DIR")
# A build tree reached through a symbolic link (build -> /elsewhere) is bound
# where the link points, or build/... would be missing inside.
for link in "$here"/build*; do
  [ -L "$link" ] && [ -d "$link" ] && binds+=("$(readlink -f "$link")")
done

if [ "${ZARN_PRIVATE_INNER:-}" != 1 ]; then
  flags=(--mount --propagation private)
  [ "$netns" = 1 ] && flags+=(--net)
  [ "$pidns" = 1 ] && flags+=(--pid --fork)
  export ZARN_PRIVATE_INNER=1 ZARN_PRIVATE_NET=$netns ZARN_PRIVATE_PID=$pidns
  export ZARN_PRIVATE_BINDS
  ZARN_PRIVATE_BINDS=$(printf '%s\n' "${binds[@]}")
  ZARN_PRIVATE_WIPES=$(printf '%s\n' "${wipes[@]+"${wipes[@]}"}")
  export ZARN_PRIVATE_WIPES ZARN_PRIVATE_MOUNTSONLY=$mountsonly
  exec unshare "${flags[@]}" -- "$0" -- "$@"
fi

# keep_home ROOT: the caller's home directory stays a directory under ROOT.
# A home under a directory that starts empty here (the suite runs with a
# fresh home under TMPDIR) is made again, empty, so that a program that
# writes its settings there finds it as a user's program would.
keep_home() {
  if [ -n "${HOME:-}" ] && [ "${HOME:0:1}" = / ] && [ ! -d "$1$HOME" ]; then
    mkdir -p "$1$HOME" && chmod 700 "$1$HOME"
  fi
}

if [ "$ZARN_PRIVATE_MOUNTSONLY" = 1 ]; then
  while IFS= read -r d; do
    [ -n "$d" ] && [ -d "$d" ] || continue
    mount -t tmpfs -o mode=755 private-wipe "$d"
  done <<<"$ZARN_PRIVATE_WIPES"
  keep_home ""
  [ "$ZARN_PRIVATE_NET" = 1 ] && { ip link set lo up 2>/dev/null || true; }
  unset ZARN_PRIVATE_INNER ZARN_PRIVATE_BINDS ZARN_PRIVATE_WIPES ZARN_PRIVATE_NET ZARN_PRIVATE_PID ZARN_PRIVATE_MOUNTSONLY
  exec "$@"
fi

# Inside the new namespaces.
cwd=$(pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/private-root.XXXXXX")
# The scratch directory is on the machine's file system: it goes on every
# exit, also when one of the mounts below fails.
cleanup() {
  cd /
  umount -l "$scratch" 2>/dev/null || true
  rmdir "$scratch" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mount -t tmpfs -o mode=755 private-root "$scratch"
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
new=$scratch/root

mount --rbind /dev "$new/dev"
mount --make-rslave "$new/dev"
mount --rbind /sys "$new/sys"
mount --make-rslave "$new/sys"
if [ "$ZARN_PRIVATE_PID" = 1 ]; then
  mount -t proc proc "$new/proc"
else
  mount --rbind /proc "$new/proc"
  mount --make-rslave "$new/proc"
fi
mount -t tmpfs -o mode=1777 private-tmp "$new/tmp"
# /dev/shm is where semaphores and shared memory live; keep it private too.
mount -t tmpfs -o mode=1777 private-shm "$new/dev/shm"

while IFS= read -r d; do
  [ -n "$d" ] || continue
  [ -d "$d" ] || continue
  # A link is bound where it points (the link itself comes with its parent).
  [ -L "$d" ] && d=$(readlink -f "$d")
  mkdir -p "$new$d"
  mount --bind "$d" "$new$d"
done <<<"$ZARN_PRIVATE_BINDS"
while IFS= read -r d; do
  [ -n "$d" ] || continue
  mkdir -p "$new$d"
  mount -t tmpfs -o mode=755 private-wipe "$new$d"
done <<<"$ZARN_PRIVATE_WIPES"
keep_home "$new"

if [ "$ZARN_PRIVATE_NET" = 1 ]; then
  ip link set lo up 2>/dev/null || true
fi

unset ZARN_PRIVATE_INNER ZARN_PRIVATE_BINDS ZARN_PRIVATE_WIPES ZARN_PRIVATE_NET ZARN_PRIVATE_PID ZARN_PRIVATE_MOUNTSONLY
export ZARN_PRIVATE_ROOT=1
cd "$new"
if [ -d "$new$cwd" ]; then wd=$cwd; else wd=/; fi
rc=0
chroot "$new" /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$wd" "$@" || rc=$?
exit $rc
