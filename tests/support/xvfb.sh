# Sourced by the tests that run a live window: start_xvfb WORK [SCREEN] starts an Xvfb of its
# own, sets xvfb_pid and exports DISPLAY; it returns 1, with Xvfb's last words on standard
# output, when no server would answer.
#
# Xvfb -displayfd takes the lowest free display, and servers that start at the same moment
# (the tests run in parallel, and beside other test runs) race for it: one can take over the
# socket of another that had answered already. So each server is given a display picked at
# random from a range of its own, which it locks before making any socket; a display that is
# taken is refused at once and another is tried. The display counts once it has answered a
# client and its lock names our server.
#
# -noreset: a bare X server resets when its last client leaves and hangs up on whoever connects
# meanwhile. A desktop's server always has clients (its window manager, at least); here the
# check above leaves, and zepra_1s itself closes the display after its first look at it and
# opens it again, which on a loaded machine can fall into the reset.
start_xvfb() {
    _xvfb_work=$1
    _xvfb_screen=${2:-800x600x24}
    for _xvfb_try in 1 2 3 4 5 6 7 8 9 10; do
        _xvfb_display=$((1000 + $(od -An -N2 -tu2 /dev/urandom) % 9000))
        Xvfb ":$_xvfb_display" -screen 0 "$_xvfb_screen" -nolisten tcp -noreset \
            2>"$_xvfb_work/xvfb.log" &
        xvfb_pid=$!
        DISPLAY=:$_xvfb_display
        export DISPLAY
        for _ in $(seq 300); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            # The display's lock names the server that holds it: ours, or one that was there.
            if xdpyinfo >/dev/null 2>&1; then
                [ "$(tr -d ' ' <"/tmp/.X$_xvfb_display-lock" 2>/dev/null)" = "$xvfb_pid" ] && return 0
                break
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    echo "Xvfb did not start:"
    tail -5 "$_xvfb_work/xvfb.log"
    return 1
}
