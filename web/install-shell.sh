#!/usr/bin/env bash
# Puts the page half of the browser application into a built app folder:
#   web/install-shell.sh APP_DIR
# The page, its scripts, styles, manifest, service worker and icons, the pictures the
# scenes name (drawn from URLs), then the service worker's file list, stamped last
# so it covers the core's files (zenvor.js, .wasm, .data) copied there before.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
APP=${1:?usage: web/install-shell.sh APP_DIR}
mkdir -p "$APP/js/platform" "$APP/icons" "$APP/assets/images"
cp "$HERE/index.html" "$HERE/app.css" "$HERE/manifest.webmanifest" "$HERE/sw.js" "$APP/"
cp "$HERE"/js/*.js "$APP/js/"
cp "$HERE"/js/platform/*.js "$APP/js/platform/"
cp "$HERE"/icons/*.png "$HERE"/icons/*.svg "$APP/icons/"
cp -r "$ROOT/assets/images/." "$APP/assets/images/"
# The QR reader (zxing-cpp built for the browser, from npm; the lock file pins it).
if [ ! -f "$HERE/node_modules/zxing-wasm/package.json" ]; then
  (cd "$HERE" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
fi
mkdir -p "$APP/vendor/zxing"
cp "$HERE/node_modules/zxing-wasm/dist/iife/reader/index.js" "$APP/vendor/zxing/reader.js"
cp "$HERE/node_modules/zxing-wasm/dist/reader/zxing_reader.wasm" "$APP/vendor/zxing/"
cp "$HERE/node_modules/zxing-wasm/LICENSE" "$APP/vendor/zxing/LICENSE"
# Settings for a host other than the reference server: written once, then left to the
# one who serves the app (docs/browser.md).
[ -f "$APP/config.json" ] || printf '{\n  "env": {}\n}\n' >"$APP/config.json"
node "$HERE/stamp-shell.mjs" "$APP"
