#!/bin/sh
# The Debian package of the Release tree that ./run built (the dist_tree fixture): cpack makes
# zepra_VERSION_ARCH.deb; its control file names the dependencies dpkg-shlibdeps found, a
# description and a maintainer; it holds every installed file; its executables run from a
# scratch folder it is unpacked into; lintian finds no error in it (its warnings are shown).
set -u
tree=$1
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
cd "$tree" || exit 1
rm -f ./*.deb
if ! cpack -G DEB >cpack.log 2>&1; then
    echo "FAIL: cpack -G DEB"
    tail -20 cpack.log
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' CMakeCache.txt)
deb=$tree/zepra_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb; cpack made: $(ls ./*.deb 2>/dev/null)"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zepra ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"
depends=$(field Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
    echo "$depends" | grep -q "\\b$lib\\b" || fail "Depends lacks $lib: $depends"
done
# The font is rendered at build time: neither library is needed to run.
for lib in libfreetype6 libfontconfig1; do
    echo "$depends" | grep -q "\\b$lib\\b" && fail "Depends names $lib: $depends"
done
echo "Depends: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >contents
for f in /usr/bin/zepra_1s /usr/bin/zepra-replay /usr/bin/zepra-strip \
    /usr/share/man/man1/zepra-strip.1.gz /usr/share/man/man1/zepra_1s.1.gz \
    /usr/share/man/man1/zepra-replay.1.gz /usr/share/bash-completion/completions/zepra-strip \
    /usr/share/applications/zepra.desktop /usr/share/doc/zepra/copyright \
    /usr/share/doc/zepra/changelog.gz; do
    grep -qxF "$f" contents || fail "the package lacks $f"
done
for size in 16 22 24 32 48 64 128 256; do
    f=/usr/share/icons/hicolor/${size}x$size/apps/zepra.png
    grep -qxF "$f" contents || fail "the package lacks $f"
done

root=$tree/scratch/deb
rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
printf 'one\r\ntwo\001\r\n' >"$tree/scratch/in.txt"
if "$root/usr/bin/zepra-strip" "$tree/scratch/in.txt" "$tree/scratch/out.txt"; then
    [ "$(od -An -c "$tree/scratch/out.txt" | tr -s ' ')" = " o n e \n t w o \n" ] ||
        fail "zepra-strip from the package wrote: $(od -An -c "$tree/scratch/out.txt")"
else
    fail "zepra-strip from the package exited $?"
fi
[ "$("$root/usr/bin/zepra_1s" --version)" = "zepra_1s 1.00S" ] ||
    fail "zepra_1s --version from the package: $("$root/usr/bin/zepra_1s" --version 2>&1)"

if command -v lintian >/dev/null 2>&1; then
    lintian "$deb" >lintian.log 2>&1
    grep '^[WIN]:' lintian.log
    grep '^E:' lintian.log && fail "lintian reports errors"
else
    fail "lintian is not installed (./test installs it)"
fi
[ "$status" -eq 0 ] && echo "$deb: control, contents, executables and lintian as expected"
exit "$status"
