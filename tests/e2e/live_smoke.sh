#!/bin/sh
# The live window for real: zepra_1s on an Xvfb display, driven with xdotool as a user would.
# Types the input path and copies it to the desktop's clipboard, pastes the output path from
# it, presses Enter, answers the prompt, takes a screenshot, clicks STOP at its place on the
# screen, and checks the exit code, the output file and the dialog's magenta.
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick, xprop or xclip is missing.
set -u
bin_dir=$1
for tool in Xvfb xdotool convert xprop xclip; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/zepra-live-XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && cat "$work/app.log"; exit 1; }
xvfb() { start_xvfb "$work" || fail "no X server"; }

cd "$work" || fail "no work directory"
printf 'Hello,\tworld!\r\nSecond line\r\n' >in.txt
. "$(dirname "$0")/../support/xvfb.sh"
start_app() {
    # The live window loads the desktop's X and D-Bus libraries, whose one-time allocations
    # LeakSanitizer reports as leaks; the program's own memory is checked by the replay tests.
    # The audio is whatever the machine has (here, most likely no sound card at all).
    : >"$work/app.log"
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        "$bin_dir/zepra_1s" >>"$work/app.log" 2>&1 &
    app_pid=$!
    win=
    deadline=$(($(date +%s) + 60))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        win=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
        [ -n "$win" ] && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window of zepra_1s appeared"
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    # The window shows the program's 640 x 480 screen from its top-left corner.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    origin_x=$X
    origin_y=$Y
    # Typing starts once the dialog stands on the screen: its background shows at client
    # (200, 150), clear of its controls.
    wait_for_pixel $((origin_x + 71 + 200)) $((origin_y + 26 + 150)) "250,1,200" \
        "the dialog did not appear"
}
# The screen's pixel at X, Y as ImageMagick writes it ("srgb(R,G,B)"), in $px.
read_pixel() {
    px=
    import -window root "$work/shot.png" 2>/dev/null || return 1
    px=$(convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:)
}
# Takes screenshots until the screen pixel at X, Y shows COLOUR ("R,G,B"); fails with MESSAGE
# and the last pixel seen when SECONDS (60 unless given: a loaded machine may take a while)
# pass first.
wait_for_pixel() {
    limit=$(($(date +%s) + ${5:-60}))
    while :; do
        read_pixel "$1" "$2"
        case "$px" in *"$3"*) return 0 ;; esac
        [ "$(date +%s)" -lt "$limit" ] || fail "$4: $px"
        sleep 0.1
    done
}
# Waits up to 60 s for zepra_1s to end and checks its exit code.
expect_exit() {
    for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then fail "zepra_1s still runs ($2)"; fi
    wait "$app_pid"
    code=$?
    app_pid=
    [ "$code" -eq "$1" ] || fail "exit code $code ($2)"
}
# STOP at its place: client (425, 175), 64 x 30. (xdotool's --sync would wait out its own
# time-out where the pointer already stands there; the motion and the click travel on one
# connection and arrive in that order without it.)
click_stop() {
    xdotool mousemove $((origin_x + 71 + 457)) $((origin_y + 26 + 190)) click 1
}
xvfb
start_app
# The window carries the program's icon (32 x 32) for the desktop to show.
xprop -id "$win" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the window has no 32 x 32 icon"

xdotool type --delay 40 "in.txt"
# The field's selection reaches the desktop's clipboard, and the desktop's text reaches a field.
xdotool key --delay 40 shift+Home ctrl+c End
copied=$(timeout 5 xclip -o -selection clipboard 2>&1)
[ "$copied" = "in.txt" ] || fail "Ctrl+C put '$copied' on the clipboard, not 'in.txt'"
printf 'out.txt\nsecond line' | xclip -i -selection clipboard 2>/dev/null
xdotool key --delay 40 Tab ctrl+v
xdotool key Return
# The meter waits at 100 % for a key: its prompt's yellow patch at meter client (92, 104).
wait_for_pixel $((origin_x + 151 + 92)) $((origin_y + 76 + 104)) "255,255,0" "the meter shows no prompt"
xdotool key space
# A point of the dialog's own background, clear of its controls: client (200, 150). The meter
# covers it until the run has ended and the dialog is rebuilt, so look again until it shows
# (a loaded machine may take a while).
wait_for_pixel $((origin_x + 71 + 200)) $((origin_y + 26 + 150)) "250,1,200" \
    "the dialog background is not magenta"

click_stop
expect_exit 0 "after STOP"

printf 'Hello,world!\nSecond line\n' >expected.txt
cmp -s expected.txt out.txt || fail "output differs: $(od -c out.txt 2>&1)"
# The run beeped twice at 100 %; a machine without a sound card makes that silent, and nothing
# is said about it (no ALSA lines).
if grep -qiE "alsa|audio|sound|snd_" app.log; then fail "the beeps printed: $(cat app.log)"; fi

# SIGTERM while the meter waits for its key at 100 %: the last 90 of 1,000 bytes are not yet
# converted. The shut-down answers the wait as a key would: the run converts the rest, and the
# program ends with 0 and the whole output in the file.
awk 'BEGIN { for (i = 0; i < 25; i++) printf "%s\n", "abcdefghijklmnopqrstuvwxyz0123456789ABC" }' \
    | head -c 1000 >big.in
start_app
xdotool type --delay 40 "big.in"
xdotool key --delay 40 Tab
xdotool type --delay 40 "big.out"
xdotool key Return
# Wait until the meter shows its prompt: the yellow patch at meter client (92, 104), which is
# blue until the 100 % step has drawn it.
wait_for_pixel $((origin_x + 151 + 92)) $((origin_y + 76 + 104)) "255,255,0" "the meter shows no prompt"
kill -TERM "$app_pid"
expect_exit 0 "after SIGTERM"
cmp -s big.in big.out || fail "after SIGTERM the output holds $(wc -c <big.out) bytes, not the 1000"
# Ctrl+Break at the prompt, with Ctrl let go before Break and Break held on past the key
# repeat's delay: "Stop ?" asks once, and No closes it for good. Where the box stood below the meter the desktop shows again, and the run
# finishes after the key.
start_app
xdotool type --delay 40 "big.in"
xdotool key --delay 40 Tab
xdotool type --delay 40 "big2.out"
xdotool key Return
wait_for_pixel $((origin_x + 151 + 92)) $((origin_y + 76 + 104)) "255,255,0" "the meter shows no prompt"
xdotool keydown ctrl keydown Pause
sleep 0.3
xdotool keyup ctrl
sleep 1.2
xdotool keyup Pause
# The box's body (screen 227, 175, 186 x 129) reaches below the meter.
wait_for_pixel $((origin_x + 320)) $((origin_y + 290)) "255,255,255" "no Stop ? box"
xdotool key n
wait_for_pixel $((origin_x + 320)) $((origin_y + 290)) "192,192,192" "the Stop ? box stays on the screen"
# And it stays gone: nothing left of the held Break asks again.
sleep 1.5
read_pixel $((origin_x + 320)) $((origin_y + 290))
case "$px" in *"192,192,192"*) ;; *) fail "the Stop ? box came back: $px" ;; esac
xdotool key space
wait_for_pixel $((origin_x + 71 + 200)) $((origin_y + 26 + 150)) "250,1,200" \
    "the dialog did not come back after the key"
click_stop
expect_exit 0 "after No to Stop ?"
cmp -s big.in big2.out || fail "after No the output holds $(wc -c <big2.out) bytes, not the 1000"
# A run-time error shows its box and also says its text as one line on standard error.
start_app
xdotool type --delay 40 "in.txt"
xdotool key --delay 40 Tab
xdotool type --delay 40 "missing/out.txt"
xdotool key Return
for _ in $(seq 600); do grep -q "Runtime Error" app.log && break; sleep 0.1; done
[ "$(grep -c "Runtime Error" app.log)" -eq 1 ] && grep -qx "ZEPRA Runtime Error -024" app.log ||
    fail "the error said: $(cat app.log)"
xdotool key Return
expect_exit 232 "after the error box"

# The X server goes away while the meter waits for its key: the same shut-down as a closed
# window answers the wait, the rest is converted, and the program ends with 0.
start_app
xdotool type --delay 40 "big.in"
xdotool key --delay 40 Tab
xdotool type --delay 40 "big3.out"
xdotool key Return
wait_for_pixel $((origin_x + 151 + 92)) $((origin_y + 76 + 104)) "255,255,0" "the meter shows no prompt"
kill "$xvfb_pid"
xvfb_pid=
expect_exit 0 "after the X server ended at the key wait"
cmp -s big.in big3.out || fail "after the X server ended the output holds $(wc -c <big3.out) bytes, not the 1000"

# And in the middle of a run: 1 MB of text, 400 MB of zeros (which the filter drops, slowly
# enough to be caught) and 1 MB of text again. The X server ends once the meter shows its
# first step. The shut-down ends the run at the byte loop's next look, in the zeros, with
# everything converted written: the first text whole, its last partial buffer too, and exit
# code 1 with a line that says so (or, where the loss was seen only at the key wait, the whole
# output and 0).
xvfb
{ head -c 1000000 /dev/zero | tr '\0' 'x' | fold -w 50; echo; } >half.txt
cp half.txt huge.in
truncate -s +400M huge.in
cat half.txt >>huge.in
cat half.txt half.txt >expected-huge.txt
start_app
xdotool type --delay 40 "huge.in"
xdotool key --delay 40 Tab
xdotool type --delay 40 "huge.out"
xdotool key Return
# The bar's first step: meter client (30, 136) turns red.
wait_for_pixel $((origin_x + 151 + 30)) $((origin_y + 76 + 136)) "255,0,0" "the meter took no step"
import -window root "$work/shot.png" 2>/dev/null
case "$(convert "$work/shot.png" -format "%[pixel:p{$((origin_x + 151 + 92)),$((origin_y + 76 + 104))}]" info:)" in
*255,255,0*) fail "the run reached 100 % before the X server ended" ;;
esac
kill "$xvfb_pid"
xvfb_pid=
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if cmp -s expected-huge.txt huge.out; then
    expect_exit 0 "after the X server ended, seen only at the key wait"
else
    expect_exit 1 "after the X server ended in the middle of the run"
    cmp -s half.txt huge.out ||
        fail "after the X server ended mid-run the output holds $(wc -c <huge.out) bytes, not $(wc -c <half.txt)"
    grep -Eq '^zepra: huge\.out: the run was cut short \(the display was lost\): [0-9]+ bytes of huge\.in converted$' "$work/app.log" ||
        fail "no line says the run was cut short"
fi
echo "live smoke test passed"
