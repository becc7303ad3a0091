#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core, no browser download) from
# the lock file once; several test runs at once wait for the first.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
[ -f "$HERE/node_modules/puppeteer-core/package.json" ] && exit 0
exec 9>"$HERE/.npm-install.lock"
flock 9
[ -f "$HERE/node_modules/puppeteer-core/package.json" ] && exit 0
cd "$HERE"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefer-offline --no-audit --no-fund --loglevel=error
