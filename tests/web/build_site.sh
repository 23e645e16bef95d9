#!/bin/sh
# Builds the page (cmake --preset web) for the browser tests; 77 (skipped) without emscripten.
set -u
root=$1
command -v em++ >/dev/null 2>&1 || { echo "skipped: em++ (Debian's emscripten) is not installed"; exit 77; }
cd "$root" || exit 1
export NODE_PATH=/usr/share/nodejs
cmake --preset web >build-web-configure.log 2>&1 || { cat build-web-configure.log; rm -f build-web-configure.log; exit 1; }
rm -f build-web-configure.log
exec cmake --build --preset web -j"${ZEPRA_JOBS:-6}"
