#!/bin/sh
# Runs one of the page's browser tests (tests/web/TEST.mjs) in headless Chromium, driven by
# puppeteer-core, which is installed from npm into tests/web/node_modules on first use.
# Exit 77 (skipped) where Chromium, node or the built page is missing.
set -u
test=$1 root=$2 bin=$3 work=$4
for tool in chromium node npm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$root/build/web/site/zepra.wasm" ] || { echo "skipped: the page is not built (web_site)"; exit 77; }
here=$root/tests/web
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) || { echo "FAIL: npm ci in tests/web"; exit 1; }
fi
rm -rf "$work" && mkdir -p "$work" || exit 1
exec node "$here/$test.mjs" --site "$root/build/web/site" --bin "$bin" --work "$work" --root "$root"
