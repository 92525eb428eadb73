#!/usr/bin/env bash
# install.sh, run in a private root on packages of its own (built here with
# dpkg-deb, each with a service its installation enables, as Debian's do):
# the services of the packages it installs, a dependency's included, are
# left disabled at boot; one installed and enabled before stays enabled.
# apt-get is a stand-in that installs the local packages with dpkg, so
# nothing is fetched and the machine's own services and packages are never
# touched.
set -u
if [ "${ZARN_PRIVATE_ROOT:-}" != 1 ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root for the private root"; exit 77; }
  command -v dpkg-deb >/dev/null && command -v update-rc.d >/dev/null || { echo "needs dpkg-deb and update-rc.d"; exit 77; }
  # A package database of its own, which the machine's dpkg cannot change
  # under it, and a /run without the machine's service manager in it.
  exec bash "$ZARN_TESTS_DIR/private-root.sh" -n -w /var/lib/dpkg -w /run -- bash "$0" "$@"
fi
mkdir -p /var/lib/dpkg/info /var/lib/dpkg/updates /var/lib/dpkg/triggers
: >/var/lib/dpkg/status
: >/var/lib/dpkg/available
source "$ZARN_TESTS_DIR/check.sh"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# make_deb NAME [DEPENDS]: a package with a systemd unit and an init script,
# whose installation enables both
make_deb() {
  local name=$1 depends=${2:-} d=$T/pkg/$1
  mkdir -p "$d/DEBIAN" "$d/lib/systemd/system" "$d/etc/init.d"
  {
    echo "Package: $name"
    echo "Version: 1.0"
    echo "Architecture: all"
    echo "Maintainer: zarn tests <tests@zarn.invalid>"
    [ -z "$depends" ] || echo "Depends: $depends"
    echo "Description: a service for install.sh's test"
  } >"$d/DEBIAN/control"
  printf '[Unit]\nDescription=%s\n[Service]\nExecStart=/bin/true\n[Install]\nWantedBy=multi-user.target\n' \
    "$name" >"$d/lib/systemd/system/$name.service"
  cat >"$d/etc/init.d/$name" <<INIT
#!/bin/sh
### BEGIN INIT INFO
# Provides:          $name
# Required-Start:
# Required-Stop:
# Default-Start:     2 3 4 5
# Default-Stop:      0 1 6
# Short-Description: $name
### END INIT INFO
exit 0
INIT
  chmod 755 "$d/etc/init.d/$name"
  printf '#!/bin/sh\nset -e\ndeb-systemd-helper enable %s.service\nupdate-rc.d %s defaults >/dev/null\n' \
    "$name" "$name" >"$d/DEBIAN/postinst"
  chmod 755 "$d/DEBIAN/postinst"
  dpkg-deb --build --root-owner-group "$d" "$T/$name.deb" >/dev/null
  echo "$depends" >"$T/$name.deps"
}
make_deb zarn-try-old
make_deb zarn-try-dep
make_deb zarn-try-new zarn-try-dep

# the stand-in apt-get: "install" installs the named local packages after
# their dependencies; everything else does nothing
mkdir "$T/bin"
cat >"$T/bin/apt-get" <<'APT'
#!/bin/bash
case " $* " in *" install "*) ;; *) exit 0 ;; esac
for p in "$@"; do
  [ -e "$DEBS/$p.deb" ] || continue
  for d in $(cat "$DEBS/$p.deps"); do dpkg -i "$DEBS/$d.deb" >/dev/null || exit 1; done
  dpkg -i "$DEBS/$p.deb" >/dev/null || exit 1
done
APT
chmod 755 "$T/bin/apt-get"

enabled() { # enabled NAME: "systemd sysv" as far as each enables NAME at boot
  local sd=no sv=no
  [ -L "/etc/systemd/system/multi-user.target.wants/$1.service" ] && sd=yes
  compgen -G "/etc/rc2.d/S*$1" >/dev/null && sv=yes
  echo "$sd $sv"
}

had_policy=no
[ -e /usr/sbin/policy-rc.d ] && had_policy=yes
dpkg -i "$T/zarn-try-old.deb" >/dev/null || fail "installing the earlier package"
expect_eq "the earlier service is enabled" "$(enabled zarn-try-old)" "yes yes"

rc=0
PATH=$T/bin:$PATH DEBS=$T ZARN_INSTALL_PACKAGES="zarn-try-old zarn-try-new" \
  bash "${ZARN_SOURCE_DIR:?}/install.sh" >"$T/out" 2>&1 || rc=$?
expect_eq "install.sh status" "$rc" 0
[ "$rc" = 0 ] || cat "$T/out" >&2
expect_eq "installed" "$(dpkg-query -W -f='${db:Status-Abbrev}\n' zarn-try-new zarn-try-dep | tr -d ' ' | sort -u)" ii
expect_eq "new package's service" "$(enabled zarn-try-new)" "no no"
expect_eq "dependency's service" "$(enabled zarn-try-dep)" "no no"
expect_eq "earlier service as it was" "$(enabled zarn-try-old)" "yes yes"
expect_eq "policy-rc.d as it was" "$([ -e /usr/sbin/policy-rc.d ] && echo yes || echo no)" "$had_policy"
finish
