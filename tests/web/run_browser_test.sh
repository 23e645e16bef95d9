#!/bin/sh
# Runs one of the page's browser tests (tests/web/TEST.mjs) in headless Chromium, driven by
# puppeteer-core from tests/web/node_modules, which ./test installs (npm ci) before the tests.
# Exit 77 (skipped) where Chromium or node is missing, or emscripten, which web_site builds the
# page with.
set -u
test=$1 root=$2 bin=$3 work=$4 site=$5
for tool in chromium node em++; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$site/zepra.wasm" ] || { echo "FAIL: $site/zepra.wasm is missing: web_site builds it"; exit 1; }
here=$root/tests/web
[ -f "$here/node_modules/puppeteer-core/package.json" ] || {
    echo "FAIL: tests/web/node_modules has no puppeteer-core: ./test installs it (npm ci in tests/web)"
    exit 1
}
rm -rf "$work" && mkdir -p "$work" || exit 1
exec node "$here/$test.mjs" --site "$site" --bin "$bin" --work "$work" --root "$root"
