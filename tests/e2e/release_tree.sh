#!/bin/sh
# Builds the Release tree that the tests of ./run start the program from, through ./run itself
# as a user builds it, into TREE: a folder inside the test build's own, never the repository's
# build/release.
set -u
src=$1 tree=$2
out=$(env -u ASAN_OPTIONS ZEPRA_BUILD_DIR="$tree" "$src/run" --version 2>&1) ||
    { echo "FAIL: ./run --version"; echo "$out" | tail -20; exit 1; }
case "$out" in
*"zepra_1s 1.00S"*) ;;
*) echo "FAIL: ./run --version said:"; echo "$out" | tail -5; exit 1 ;;
esac
[ -x "$tree/bin/zepra_1s" ] || { echo "FAIL: ./run built no $tree/bin/zepra_1s"; exit 1; }
echo "./run built the Release tree in $tree"
