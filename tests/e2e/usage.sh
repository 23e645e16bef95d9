#!/bin/sh
# --help and --version of the program's two executables: usage on standard output, exit 0,
# with no display and no script needed.
set -u
bin=$1
status=0
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
check() {
    want=$1
    shift
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" </dev/null 2>&1)
    code=$?
    case "$out" in
    *"$want"*) [ "$code" -eq 0 ] && { echo "ok: $*"; return; } ;;
    esac
    echo "FAIL: $* gave exit $code and: $out"
    status=1
}
check "Usage: zepra_1s" "$bin/zepra_1s" --help
check "zepra_1s 1.00S" "$bin/zepra_1s" --version
check "Usage: zepra-replay SCRIPT" "$bin/zepra-replay" --help
exit "$status"
