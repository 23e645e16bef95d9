#!/usr/bin/env bash
# The live window under Xvfb: start the demo, click and type into it with xdotool, take a
# screenshot and check its pixels, then shut it down with SIGTERM and check what it reports.
# usage: live_smoke.sh DEMO PROBE WORKDIR        exit 77: Xvfb is not installed (skipped)
set -euo pipefail
demo=$1 probe=$2 work=$3

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed; skipping the live window smoke test"
    exit 77
fi
for tool in xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (Xvfb is there)"; exit 1; }
done

rm -rf "$work" && mkdir -p "$work"
xvfb_pid= demo_pid=
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- demo stdout"; cat "$work/demo.out" 2>/dev/null || true
    echo "--- demo stderr"; cat "$work/demo.err" 2>/dev/null || true
    exit 1
}

# Xvfb picks a free display itself and writes its number.
. "$(dirname "$0")/../../../support/xvfb.sh"
start_xvfb "$work" 1280x1024x24 || fail "no X server"

SCREEN_DEMO_BUSY_UNTIL=$work/busy-may-end SDL_AUDIODRIVER=dummy "$demo" >"$work/demo.out" \
    2>"$work/demo.err" &
demo_pid=$!
wid=$(timeout 60 xdotool search --sync --name '^Screen demo$' | head -n1) || fail "no window titled 'Screen demo'"
eval "$(xdotool getwindowgeometry --shell "$wid")"   # X Y WIDTH HEIGHT
[ $((WIDTH % 640)) -eq 0 ] && [ $((WIDTH / 640 * 480)) -eq "$HEIGHT" ] ||
    fail "window is ${WIDTH}x${HEIGHT}, not a whole multiple of 640x480"
scale=$((WIDTH / 640))
echo "window $wid at $X,$Y size ${WIDTH}x${HEIGHT} (scale $scale)"

# Screen point (sx, sy) of the 640 x 480 screen, in X11 root coordinates (pixel centre).
root_x() { echo $((X + $1 * scale + scale / 2)); }
root_y() { echo $((Y + $1 * scale + scale / 2)); }
# Takes screenshots into FILE until the pixel at screen point (sx, sy) is COLOUR or SECONDS
# have passed; prints the last colour seen. The machine may be busy: poll, don't guess.
wait_for_pixel() {
    local file=$1 sx=$2 sy=$3 colour=$4 seconds=$5 seen= end=$((SECONDS + $5))
    while :; do
        import -window root "$file"
        seen=$("$probe" "$file" "$(root_x "$sx")" "$(root_y "$sy")" | tail -n1)
        [ "$seen" = "$colour" ] || [ $SECONDS -ge $end ] && break
        sleep 0.2
    done
    echo "$seen"
}

# The demo's red shape stands at client (20..140, 20..70); wait until it has been drawn.
wait_for_pixel "$work/before.png" 300 200 FFFFFF 30 >/dev/null
red=$("$probe" "$work/before.png" --count FF0000 "$X" "$Y" $((X + WIDTH)) $((Y + HEIGHT)))
[ "$red" -gt $((2000 * scale * scale)) ] || fail "the demo's red shape is not on screen ($red red pixels)"
yellow_before=$("$probe" "$work/before.png" --count FFFF00 "$X" "$Y" $((X + WIDTH)) $((Y + HEIGHT)))

# Click well inside the demo's client area (its window spans 100..420 x 80..260 on the screen).
xdotool mousemove "$(root_x 300)" "$(root_y 200)" click 1
xdotool type --delay 30 'hello'
mark=$(wait_for_pixel "$work/after.png" 300 200 00FF00 30)
[ "$mark" = "00FF00" ] || fail "no green mark under the click (pixel is $mark)"
yellow_after=0
for _ in $(seq 50); do   # the typed characters may still be on their way
    yellow_after=$("$probe" "$work/after.png" --count FFFF00 "$X" "$Y" $((X + WIDTH)) $((Y + HEIGHT)))
    [ "$yellow_after" -gt 0 ] && break
    sleep 0.2
    import -window root "$work/after.png"
done
[ "$yellow_before" -eq 0 ] && [ "$yellow_after" -gt 0 ] ||
    fail "typed text did not show (yellow pixels before $yellow_before, after $yellow_after)"

# Drawing shows even while the program takes no messages: "!" draws a blue square right of
# the click and then computes, taking no messages, until busy-may-end is there (the demo
# prints when it is done).
xdotool type '!'
busy=$(wait_for_pixel "$work/busy.png" 340 200 0000FF 30)
[ "$busy" = "0000FF" ] || fail "drawing made before a long computation is not shown (pixel is $busy)"
grep -q '^busy done' "$work/demo.out" && fail "the blue square showed only after the computation"
: >"$work/busy-may-end"
for _ in $(seq 600); do grep -q '^busy done' "$work/demo.out" && break; sleep 0.1; done

# SIGTERM is a platform shut-down: the demo's message loop ends and it reports as usual.
kill -TERM "$demo_pid"
status=0
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "demo exited with $status after SIGTERM"
grep -qx 'typed: hello' "$work/demo.out" || fail "demo did not get the typed text"
grep -qx 'ended by: shutdown' "$work/demo.out" || fail "demo did not end through the shut-down"
grep -q '^click: ' "$work/demo.out" || fail "demo saw no click"
echo "live window smoke test passed: $(grep '^click: ' "$work/demo.out")"
