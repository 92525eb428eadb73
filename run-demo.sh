#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs the bundled
# demo of z2brasko on its default front-end.  The demo runs in a private
# view of the file system, so it changes nothing on the machine.
set -euo pipefail
cd "$(dirname "$0")"
./install.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec z2brasko/demo/run.sh build
