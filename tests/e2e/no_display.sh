#!/bin/sh
# zepra_1s where no window can be shown: DISPLAY unset, a display nobody serves, and an X
# server that refuses the client. Each time the program must end at once with exit 1 and one
# line on standard error that says so and names what to use instead. A program that runs on
# unseen is caught by the test's CTest timeout.
# Exit 77 (skipped) when Xvfb or xauth is missing (the first two cases still run then).
set -u
bin=$1/zepra_1s
work=$(mktemp -d /tmp/zepra-nodisplay-XXXXXX)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

expect_refusal() {
    name=$1
    shift
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$bin" >"$work/out" 2>"$work/err" </dev/null
    code=$?
    lines=$(wc -l <"$work/err")
    if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] ||
        ! grep -q "no display can be opened.*zepra-replay.*zepra-strip" "$work/err"; then
        echo "FAIL ($name): exit $code, standard error:"
        cat "$work/err"
        status=1
    else
        echo "ok ($name): $(cat "$work/err")"
    fi
}

expect_refusal "DISPLAY unset" -u DISPLAY
# A display number with no server behind it.
n=170
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
expect_refusal "no server" DISPLAY=":$n"

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
    echo "skipped: the refusing server needs Xvfb and xauth"
    [ "$status" -eq 0 ] && exit 77
    exit "$status"
fi
# A server that admits only the holders of a cookie the program does not have.
xauth -q -f "$work/auth" add :0 MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
Xvfb -displayfd 3 -auth "$work/auth" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
expect_refusal "refusing server" DISPLAY=":$(cat "$work/display")" XAUTHORITY="$work/no-cookies"
exit "$status"
