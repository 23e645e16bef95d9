#!/usr/bin/env bash
# The replay through a real program: exit statuses, bad lines, and byte-identical snapshots
# and dumps from two runs of the same script.
# usage: replay_runs.sh DEMO PROBE WORKDIR
set -euo pipefail
demo=$1 probe=$2 work=$3
rm -rf "$work" && mkdir -p "$work/a" "$work/b"
fail() { echo "FAIL: $*"; exit 1; }

cat >"$work/session.script" <<'SCRIPT'
# click into the demo and type, with type-ahead on one line
snapshot start.png
click 300 200 ; type hi there
wait 100
dump state.json
snapshot typed.png
SCRIPT

for run in a b; do
    status=0
    (cd "$work/$run" && "$demo" ../session.script >out.txt 2>err.txt) || status=$?
    [ "$status" -eq 125 ] || fail "run $run: exit $status, wanted 125 (script ended, program still running)"
    grep -qx 'typed: hi there' "$work/$run/out.txt" || fail "run $run: typed text not seen: $(cat "$work/$run/out.txt")"
    grep -qx 'ended by: shutdown' "$work/$run/out.txt" || fail "run $run: not ended by the platform shut-down"
done
for f in start.png typed.png state.json; do
    cmp "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs of the same script"
done
[ "$("$probe" "$work/a/typed.png" 300 200 | tail -n1)" = "00FF00" ] || fail "no click mark in typed.png"
[ "$("$probe" "$work/a/start.png" 300 200 | tail -n1)" != "00FF00" ] || fail "start.png already has the mark"
grep -q '"text": "Screen demo"' "$work/a/state.json" || fail "dump lacks the demo window: $(cat "$work/a/state.json")"
# Clock: 3 click events and 8 characters of 2 events each (10 ms apart), then 100 ms.
grep -q '"time": 290,' "$work/a/state.json" || fail "dump time is not 290: $(head -3 "$work/a/state.json")"

# Escape ends the demo itself: its own exit code, not 125.
printf 'key Escape\n' >"$work/escape.script"
status=0
(cd "$work/a" && "$demo" ../escape.script >esc.txt 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "Escape run: exit $status, wanted 0"
grep -qx 'ended by: escape' "$work/a/esc.txt" || fail "Escape run did not end by escape"

# A bad line: exit 2, SCRIPT:LINE: reason, and the program never starts.
printf 'click 1 1\n\n# note\nfly away\n' >"$work/bad.script"
status=0
(cd "$work/a" && "$demo" ../bad.script >bad.out 2>bad.err) || status=$?
[ "$status" -eq 2 ] || fail "bad script: exit $status, wanted 2"
[ "$(cat "$work/a/bad.err")" = "../bad.script:4: unknown step 'fly'" ] || fail "bad script message: $(cat "$work/a/bad.err")"
[ ! -s "$work/a/bad.out" ] || fail "the program ran despite the bad script"

# A missing script: exit 2 with the reason.
status=0
"$demo" "$work/none.script" 2>"$work/none.err" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "missing script: exit $status"
grep -q 'cannot read the script: No such file or directory' "$work/none.err" || fail "missing script message: $(cat "$work/none.err")"

# A snapshot that cannot be written: reported with its line, exit 2, the program still ends.
printf 'snapshot /nonexistent/dir/x.png\n' >"$work/unwritable.script"
status=0
(cd "$work/a" && "$demo" ../unwritable.script >uw.out 2>uw.err) || status=$?
[ "$status" -eq 2 ] || fail "unwritable snapshot: exit $status, wanted 2"
grep -q '^../unwritable.script:1: cannot write /nonexistent/dir/x.png: ' "$work/a/uw.err" || fail "unwritable message: $(cat "$work/a/uw.err")"
grep -qx 'ended by: shutdown' "$work/a/uw.out" || fail "program did not end cleanly after the failed snapshot"
echo "replay runs passed"
