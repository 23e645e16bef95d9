#!/bin/sh
# The frame's and the program's unit tests as the page's build compiles them (WebAssembly),
# run by node on the host's files. Two cases are left out, for what the page's build lacks by
# nature, not by fault: hard links (node's file system under the tests has none) and the
# processor's floating-point exception flags (WebAssembly has none; where they matter, in a
# number's value, the infinite result gives the same error). Exit 77 (skipped) without
# emscripten, node or GoogleTest's sources.
set -u
root=$1 tree=$2
for tool in em++ node; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f /usr/src/googletest/googletest/src/gtest-all.cc ] || { echo "skipped: no GoogleTest sources"; exit 77; }
units=$tree/units/zepra-web-units.js
[ -f "$units" ] || { echo "FAIL: $units is missing: web_site builds it"; exit 1; }
work=$(mktemp -d /tmp/zepra-web-units-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# emscripten's loader takes node's fetch for a browser's and fails to read the file with it.
exec node --no-experimental-fetch "$units" \
    --gtest_filter=-Channels.OutputEmptiesAnExistingFileInPlace:Termination.FloatingPointOverflowIsError3
