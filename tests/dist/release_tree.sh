#!/bin/sh
# What a user does after ./run: `cmake --install` of the tree ./run built. The Release tree
# is built by ./run itself (ZEPRA_BUILD_DIR) and installed into a scratch prefix inside it,
# which the install and package tests then read.
#
# The tree is kept from run to run, so that ./run builds again only what changed; what the
# install builds beyond ./run (the icons and the man page, in dist/) is cleaned first, so that
# the install starts from the state ./run leaves.
set -u
src=$1
tree=$2
if [ -f "$tree/CMakeCache.txt" ]; then
    cmake --build "$tree/dist" --target clean >/dev/null 2>&1 || rm -rf "$tree"
fi
rm -rf "$tree/scratch"
mkdir -p "$tree"
env -u ASAN_OPTIONS ZEPRA_BUILD_DIR="$tree" "$src/run" --version >"$tree.log" 2>&1 ||
    { echo "FAIL: ./run --version"; tail -20 "$tree.log"; exit 1; }
if ! cmake --install "$tree" --prefix "$tree/scratch/prefix" >"$tree/install.log" 2>&1; then
    echo "FAIL: cmake --install after what ./run builds:"
    tail -20 "$tree/install.log"
    exit 1
fi
echo "installed after ./run into $tree/scratch/prefix"
