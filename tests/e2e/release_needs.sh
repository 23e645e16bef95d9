#!/bin/sh
# The Release preset, which ./run builds, needs only the program's own packages: it configures
# with GoogleTest and Google Benchmark out of reach (as where they are not installed).
set -u
src=$1
work=$(mktemp -d /tmp/zepra-release-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$src" || exit 1
if ! cmake --preset release -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1; then
    echo "FAIL: the release preset needs more than the program's packages:"
    grep -A3 "CMake Error" "$work/log"
    exit 1
fi
echo "the release preset configures without GoogleTest and Google Benchmark"
