#!/usr/bin/env bash
# The one place that names every Debian package the project needs.
#
# usage: ./install.sh [GROUP...]
#   with no group: everything needed to build and run the tests;
#   "bench" adds the reference programs the benchmarks compare against;
#   "all" is every group.
# Safe to run again: apt-get installs only what is missing.  Services that
# packages would start on installation are kept from starting, and every
# service of a package this run installs (dependencies too) is left disabled
# at boot; services that were there before stay as they were (tests start
# their own servers on loopback).  ZARN_INSTALL_PACKAGES replaces the package
# lists: its own test installs packages of its own in a private root.
set -euo pipefail

# --- build tools and test framework
PKGS_BUILD="build-essential cmake pkg-config git googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format clang-tidy libclang-rt-14-dev valgrind shellcheck"

# --- tools the tests use (strace ends a run at a chosen system call)
PKGS_TESTTOOLS="util-linux iproute2 procps psmisc tmux time gettext python3 strace"

# --- X11 programs and their test session
PKGS_X11="libx11-dev libxt-dev libxext-dev libxmu-dev libxaw7-dev xvfb x11-utils x11-apps xdotool imagemagick xfonts-base xfonts-75dpi xfonts-100dpi mwm"

# --- Motif programs
PKGS_MOTIF="libmotif-dev libxpm-dev"

# --- z2brasko: scanner and parser generators, crypt
PKGS_Z2BRASKO="flex libfl-dev bison libcrypt-dev gettext qtbase5-dev libqt5x11extras5-dev locales fdisk rpm libncurses-dev tmux"

# --- kelmo
PKGS_KELMO=""

# --- tarvo
PKGS_TARVO="proftpd-core curl libxfixes-dev gzip ncompress sharutils"

# --- pelko
PKGS_PELKO="proftpd-core curl"

# --- more FTP servers for the clients' tests: Debian's FTP servers conflict
# with each other, so these are unpacked from their packages into a tree of
# their own (never installed, never run as services)
FTP_SERVERS_DIR=/opt/zarn/ftp-servers
PKGS_FTP_UNPACKED="vsftpd pure-ftpd libwrap0"

# --- zpel: Qt 5, its X11 extras, Xlib's resource manager, the X colour list
# and ngircd, the IRC server its tests talk to (kept from starting), and
# irssi, the independent DCC peer of its tests
PKGS_ZPEL="qtbase5-dev libqt5x11extras5-dev libx11-dev x11-common ngircd irssi"

# --- vonk
PKGS_VONK="libncurses-dev tmux inn2"

# --- video engine
PKGS_VIDEO="libjpeg-dev libgif-dev libaa1-dev liblzo2-dev libv4l-dev libasound2-dev ffmpeg libjpeg-turbo-progs"

# --- ravtel (TV viewer)
PKGS_RAVTEL="qtbase5-dev libqt5x11extras5-dev libkf5config-dev libkf5xmlgui-dev libkf5widgetsaddons-dev libkf5iconthemes-dev libkf5notifications-dev libkf5coreaddons-dev libkf5i18n-dev extra-cmake-modules libxxf86dga-dev libxxf86vm-dev x11-xserver-utils"

# --- kavrelgrab (video grabber desktop front end)
PKGS_KAVRELGRAB="qtbase5-dev libkf5config-dev libkf5xmlgui-dev libkf5coreaddons-dev"

# --- install, test, skarvel
PKGS_SHELLUTILS=""

# --- tessick, lannet, tarnwick, kettler
PKGS_SYSUTILS=""

# --- polezeld, morvane, dimvane, wendle
PKGS_XUTILS="libx11-xcb-dev"

# --- reference programs for the benchmarks
PKGS_BENCH="hyperfine sharutils tcl lua5.4 ffmpeg lzop mawk zenity kdialog socat pciutils lshw libjpeg-turbo-progs dialog whiptail weechat-headless irssi lftp python3-pyftpdlib slrn tin"

PKGS_TEST="$PKGS_BUILD $PKGS_TESTTOOLS $PKGS_X11 $PKGS_MOTIF $PKGS_Z2BRASKO $PKGS_KELMO $PKGS_TARVO $PKGS_PELKO $PKGS_ZPEL $PKGS_VONK $PKGS_VIDEO $PKGS_RAVTEL $PKGS_KAVRELGRAB $PKGS_SHELLUTILS $PKGS_SYSUTILS $PKGS_XUTILS"

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(test)
pkgs=""
unpack=0
for g in "${groups[@]}"; do
  case "$g" in
    test) pkgs="$pkgs $PKGS_TEST"; unpack=1 ;;
    bench) pkgs="$pkgs $PKGS_BENCH" ;;
    all) pkgs="$pkgs $PKGS_TEST $PKGS_BENCH"; unpack=1 ;;
    *) echo "install.sh: unknown group '$g' (test, bench, all)" >&2; exit 2 ;;
  esac
done
if [ -n "${ZARN_INSTALL_PACKAGES:-}" ]; then
  pkgs=$ZARN_INSTALL_PACKAGES
  unpack=0
fi

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"

# Another apt or dpkg (an unattended upgrade, a second install) may hold the
# package lock: wait for it up to ten minutes, then say so plainly.
LOCK_WAIT=${ZARN_APT_LOCK_WAIT:-600}
lock_failed() {
  echo "install.sh: another apt-get or dpkg held the package lock for ${LOCK_WAIT}s; run ./install.sh again when it has finished" >&2
  exit 1
}
# locked CMD...: runs CMD, and again every 5 s while it fails on a lock that
# another process holds (apt-get waits for dpkg's lock by itself, but not
# for the package lists' one, and dpkg never waits).
locked() {
  local start err rc
  start=$(date +%s)
  err=$(mktemp)
  while :; do
    rc=0
    "$@" 2>"$err" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to (acquire|lock)|is locked by another' "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return "$rc"
    fi
    if [ $(($(date +%s) - start)) -ge "$LOCK_WAIT" ]; then
      cat "$err" >&2
      rm -f "$err"
      lock_failed
    fi
    sleep 5
  done
}
apt_get() { locked $sudo apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@"; }
dpkg_configure() { locked $sudo dpkg --configure -a; }

# The unpacked FTP servers: fetched with apt's own download, unpacked with
# dpkg-deb, and run only by the tests (tests/ftp-server.sh).
unpack_ftp_servers() {
  [ -x "$FTP_SERVERS_DIR/usr/sbin/vsftpd" ] && [ -x "$FTP_SERVERS_DIR/usr/sbin/pure-ftpd" ] && return 0
  local tmp
  tmp=$(mktemp -d)
  # shellcheck disable=SC2086
  if ! (cd "$tmp" && apt-get download -qq $PKGS_FTP_UNPACKED 2>/dev/null); then
    apt_get update -qq || { rm -rf "$tmp"; return 1; }
    # shellcheck disable=SC2086
    (cd "$tmp" && apt-get download -qq $PKGS_FTP_UNPACKED) || { rm -rf "$tmp"; return 1; }
  fi
  $sudo mkdir -p "$FTP_SERVERS_DIR"
  local deb ok=0
  for deb in "$tmp"/*.deb; do $sudo dpkg-deb -x "$deb" "$FTP_SERVERS_DIR" || ok=1; done
  rm -rf "$tmp"
  return $ok
}

missing=""
# shellcheck disable=SC2086
for p in $(printf '%s\n' $pkgs | sort -u); do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing="$missing $p"
done
# Without them only their tests are skipped.
unpack_or_skip() {
  [ "$unpack" = 0 ] && return 0
  unpack_ftp_servers || echo "install.sh: vsftpd and pure-ftpd not unpacked; their tests will be skipped" >&2
}
if [ -z "$missing" ]; then
  unpack_or_skip
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# Keep packages from starting their daemons while they are installed.
policy=/usr/sbin/policy-rc.d
made_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  made_policy=1
fi
trap '[ $made_policy = 1 ] && $sudo rm -f "$policy"' EXIT

# inn2's post-install check fails on a host name without a domain: give its
# configuration one and finish the configuration (the service stays stopped).
inn_domain_fix() {
  local conf=/etc/news/inn.conf
  [ -f "$conf" ] || return 0
  if ! grep -q '^domain:[[:space:]]*[^[:space:]]' "$conf"; then
    if grep -q '^#*[[:space:]]*domain:' "$conf"; then
      $sudo sed -i 's/^#*[[:space:]]*domain:.*/domain: localdomain/' "$conf"
    else
      echo 'domain: localdomain' | $sudo tee -a "$conf" >/dev/null
    fi
  fi
  dpkg_configure
}

# The packages installed before this run: only services of the others are
# disabled.
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 2>/dev/null | awk '$1 ~ /^.i/ { print $2 }' | sort -u
}
# Leaves the systemd units and init scripts of the packages this run
# installed disabled at boot (in place of the links their installation made).
disable_new_services() {
  local pkg path unit disabled
  # shellcheck disable=SC2086
  for pkg in $(comm -13 <(echo "$before_install") <(installed_packages)); do
    disabled=""
    while IFS= read -r path; do
      case "$path" in
        /lib/systemd/system/*.service | /lib/systemd/system/*.socket | /lib/systemd/system/*.timer | \
        /usr/lib/systemd/system/*.service | /usr/lib/systemd/system/*.socket | /usr/lib/systemd/system/*.timer)
          unit=$(basename "$path")
          case "$unit" in *@.*) continue ;; esac
          if command -v systemctl >/dev/null; then
            $sudo systemctl disable --quiet "$unit" 2>/dev/null || true
          else
            $sudo deb-systemd-helper disable "$unit" 2>/dev/null || true
          fi
          disabled="$disabled $unit" ;;
        /etc/init.d/*)
          [ -x "$path" ] || continue
          $sudo update-rc.d "$(basename "$path")" disable >/dev/null 2>&1 || true
          disabled="$disabled $path" ;;
      esac
    done < <(dpkg-query -L "$pkg" 2>/dev/null)
    [ -z "$disabled" ] || echo "install.sh: disabled at boot (newly installed $pkg):$disabled" >&2
  done
}

before_install=$(installed_packages)
# a half-configured inn2 from an earlier run is finished first
inn_domain_fix
trap '[ $made_policy = 1 ] && $sudo rm -f "$policy"; disable_new_services' EXIT
apt_get update -qq
# shellcheck disable=SC2086
apt_get install -y -qq --no-install-recommends $missing || {
  inn_domain_fix
  # shellcheck disable=SC2086
  apt_get install -y -qq --no-install-recommends $missing
}
unpack_or_skip
