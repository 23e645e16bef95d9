# Sourced by ./run and ./test: makes sure the Debian packages the build needs are present.
# As root the missing ones are installed; otherwise the one apt-get line is printed and the
# script stops.
ZEPRA_PACKAGES=(cmake g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig1-dev libpng-dev
    nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xdotool
    imagemagick x11-utils xclip hyperfine clang libclang-rt-14-dev time man-db strace)

# The page (./run web, and its browser tests in ./test): emscripten builds it (its optimiser
# needs node-acorn), Chromium runs it under test. ensure_packages "${ZEPRA_WEB_PACKAGES[@]}"
# adds them to the list above.
ZEPRA_WEB_PACKAGES=(emscripten node-acorn chromium)

# Installs (or names) the missing packages of ZEPRA_PACKAGES and of any given as arguments.
ensure_packages() {
    local missing=() p
    if ! command -v dpkg-query >/dev/null 2>&1; then
        return 0  # not a Debian system: the build will say what it lacks
    fi
    for p in "${ZEPRA_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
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
