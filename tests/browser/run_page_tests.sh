#!/usr/bin/env bash
# The page's tests in a headless Chromium (tests/browser/page/), after the npm packages.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/ensure-deps.sh"
exec node --test "$HERE/page/"
