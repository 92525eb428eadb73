#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the bundled
# demo of z2brasko on its default front-end.  The demo runs in a private
# view of the file system, so it changes nothing on the machine.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x z2brasko/demo/run.sh ]; then
  exec z2brasko/demo/run.sh build
fi
echo "z2brasko is not built yet; the programs built so far:"
find build -maxdepth 4 -type f -perm -u+x -newer CMakeLists.txt \
  ! -name '*.so*' ! -path '*/CMakeFiles/*' ! -name '*_test' ! -name '*tests' | sort
