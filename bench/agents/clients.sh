#!/usr/bin/env bash
# The packager and makefs clients on the path scripts take, beside the bare
# programs: 50 tiny packages into an empty root (beside a shell loop of
# `rpm --root R -U --nodeps` per package), and an ext2 file system on a
# 4 GiB sparse image on tmpfs (beside bare `mke2fs -v -O none -F`).
# usage: clients.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
z2=$build/z2brasko/runtime/z2brasko
for tool in hyperfine rpmbuild; do
  command -v $tool >/dev/null || { echo "$tool missing (./install.sh bench)" >&2; exit 1; }
done
work=$(mktemp -d /dev/shm/clients-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/rpm/SPECS" "$work/pkgs"
list=""
for i in $(seq 1 50); do
  cat >"$work/rpm/SPECS/p$i.spec" <<SPEC
Name: bench$i
Version: 1.0
Release: 1
Summary: bench
License: none
BuildArch: noarch
%description
bench
%install
mkdir -p %{buildroot}/usr/share/bench$i
echo $i >%{buildroot}/usr/share/bench$i/data
%files
/usr/share/bench$i/data
SPEC
  rpmbuild --define "_topdir $work/rpm" -bb "$work/rpm/SPECS/p$i.spec" >/dev/null 2>&1
  list="$list${list:+, }[\"bench$i-1.0-1.noarch.rpm\", $i]"
done
cp "$work"/rpm/RPMS/noarch/*.rpm "$work/pkgs/"
cat >"$work/packager.sh" <<RUN
rm -rf $work/r && mkdir $work/r
yes nil | head -n 200 | $z2 cat packager '(nil)' '(add("$work/pkgs/", [$list]))' '(root("$work/r"))' -f $work/log >/dev/null
RUN
cat >"$work/loop.sh" <<RUN
rm -rf $work/r && mkdir $work/r
for f in $work/pkgs/*.rpm; do rpm --root $work/r -U --nodeps "\$f" >/dev/null 2>&1; done
RUN
hyperfine --warmup 1 --runs 5 --export-markdown "$work/pkg.md" \
  -n "packager, 50 packages" "bash $work/packager.sh" -n "shell loop of rpm -U" "bash $work/loop.sh"
truncate -s 4G "$work/img"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/mkfs.md" \
  -n "makefs, 4 GiB image" "echo nil | $z2 cat makefs '(nil)' '(\"$work/img\")' '(nil)' '(nil)' -f $work/log >/dev/null" \
  -n "mke2fs -v -O none -F" "/sbin/mke2fs -v -O none -F $work/img >/dev/null 2>&1"
cat "$work/pkg.md" "$work/mkfs.md"
