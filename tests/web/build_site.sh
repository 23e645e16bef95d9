#!/bin/sh
# Builds the page (the web preset) into TREE, a folder inside the test build's own, for the
# browser tests, together with the unit tests compiled to WebAssembly where GoogleTest's sources
# are installed. 77 (skipped) without emscripten.
set -u
root=$1 tree=$2
command -v em++ >/dev/null 2>&1 || { echo "skipped: em++ (Debian's emscripten) is not installed"; exit 77; }
cd "$root" || exit 1
export NODE_PATH=/usr/share/nodejs
mkdir -p "$tree" || exit 1
cmake --preset web -B "$tree" >"$tree/configure.log" 2>&1 || { cat "$tree/configure.log"; exit 1; }
targets=all
[ -f /usr/src/googletest/googletest/src/gtest-all.cc ] && targets="all zepra-web-units"
# shellcheck disable=SC2086 # the targets are separate words
exec cmake --build "$tree" -j"${ZEPRA_JOBS:-6}" --target $targets
