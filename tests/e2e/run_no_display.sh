#!/bin/sh
# ./run where no window can be shown: it must say so at once, before any build (a cmake put
# first on PATH records a call), exit 1, and name README sections that exist.
set -u
src=$1
work=$(mktemp -d /tmp/zepra-run-nodisplay-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/path"
cat >"$work/path/cmake" <<EOF2
#!/bin/sh
echo "\$@" >>"$work/cmake-called"
exit 1
EOF2
chmod +x "$work/path/cmake"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/path:$PATH" "$src/run" >"$work/out" 2>"$work/err" </dev/null
code=$?
status=0
if [ "$code" -ne 1 ]; then
    echo "FAIL: exit $code, not 1"
    status=1
fi
if [ -e "$work/cmake-called" ]; then
    echo "FAIL: ./run built before saying there is no display: cmake $(cat "$work/cmake-called")"
    status=1
fi
grep -q "no display" "$work/err" || { echo "FAIL: no word of the missing display"; status=1; }
sections=$(grep -o 'README, "[^"]*"' "$work/err" | sed 's/README, "\(.*\)"/\1/')
[ -n "$sections" ] || { echo "FAIL: the message points to no README section"; status=1; }
echo "$sections" | while IFS= read -r s; do
    [ -z "$s" ] && continue
    if grep -qxF "## $s" "$src/README.md"; then
        echo "ok: README has \"$s\""
    else
        echo "FAIL: README has no section \"$s\""
        exit 1
    fi
done || status=1
[ "$status" -eq 0 ] || { echo "standard error was:"; cat "$work/err"; }
exit "$status"
