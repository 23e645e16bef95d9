#!/bin/sh
# ./run from a data folder: it builds in TREE (ZEPRA_BUILD_DIR; release_tree.sh has built it
# there already) but starts zepra_1s in the folder it was called from, where relative paths
# typed in the dialog must be found. The program runs on an Xvfb display; its working folder is
# read from /proc. Exit 77 (skipped) without Xvfb.
set -u
src=$1 tree=$2
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
work=$(mktemp -d /tmp/zepra-run-XXXXXX)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/data"
cd "$work/data" || exit 1
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work" || { echo "FAIL: no X server"; exit 1; }
env -u ASAN_OPTIONS ZEPRA_BUILD_DIR="$tree" SDL_AUDIODRIVER=dummy "$src/run" \
    >"$work/run.log" 2>&1 &
run_pid=$!
# ./run execs zepra_1s once the build is done: the same process then has its name.
app_cwd=
app_exe=
for _ in $(seq 3000); do
    if [ "$(cat "/proc/$run_pid/comm" 2>/dev/null)" = "zepra_1s" ]; then
        app_cwd=$(readlink "/proc/$run_pid/cwd")
        app_exe=$(readlink "/proc/$run_pid/exe")
        break
    fi
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$run_pid" 2>/dev/null
wait "$run_pid"
if [ -z "$app_cwd" ]; then
    echo "FAIL: zepra_1s did not start"
    tail -20 "$work/run.log"
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "(the X server had ended:)"; tail -5 "$work/xvfb.log"; }
    exit 1
fi
[ "$app_exe" = "$(readlink -f "$tree/bin/zepra_1s")" ] ||
    { echo "FAIL: ./run started $app_exe, not the one it built in $tree"; exit 1; }
[ "$app_cwd" = "$work/data" ] || { echo "FAIL: zepra_1s runs in $app_cwd, not in $work/data"; exit 1; }
echo "zepra_1s runs in the folder ./run was called from"
