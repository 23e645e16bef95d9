# Sourced by ./run, ./test, bench/ and fuzz/run: makes sure the Debian packages a task needs are
# present. Each names its groups: `ensure_packages program` for building and running the
# executables, `program test web` for the tests, `program bench` for the benchmarks, `web` for
# the page, `fuzz` for the fuzz targets, `format` for CI's format check. As root the missing
# ones are installed; otherwise the one apt-get line is printed and the script stops.
ZEPRA_PACKAGES_program=(cmake g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig1-dev libpng-dev
    nlohmann-json3-dev fonts-dejavu-core python3)
ZEPRA_PACKAGES_test=(libgtest-dev libgmock-dev xvfb xauth xdotool imagemagick x11-utils xclip man-db dpkg-dev lintian
    strace chromium)
# npm installs the browser tests' node packages (./test); some builds of nodejs bring it along.
command -v npm >/dev/null 2>&1 || ZEPRA_PACKAGES_test+=(npm)
ZEPRA_PACKAGES_bench=(libbenchmark-dev time python3 xvfb xdotool strace dos2unix)
# The page: emscripten builds it (its optimiser needs node-acorn); Chromium runs it under test.
ZEPRA_PACKAGES_web=(cmake emscripten node-acorn)
ZEPRA_PACKAGES_fuzz=(cmake clang-14 libclang-rt-14-dev python3)
# CI's checks of the tree: .ci/check-format.
ZEPRA_PACKAGES_format=(clang-format)

ensure_packages() {
    local missing=() p group list
    if ! command -v dpkg-query >/dev/null 2>&1; then
        return 0  # not a Debian system: the build will say what it lacks
    fi
    for group in "$@"; do
        list="ZEPRA_PACKAGES_${group}[@]"
        for p in "${!list}"; do
            if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
                missing+=("$p")
            fi
        done
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}
