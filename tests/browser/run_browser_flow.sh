#!/usr/bin/env bash
# Runs one flow in a headless Chromium against the browser application, served by a
# reference server of its own (zenvor-server --app) on a free port, and keeps its
# screenshots. The same flow files as the desktop's run_flow.sh, the same variables.
#   run_browser_flow.sh BIN_DIR FLOW_FILE OUT_DIR
# The application is $ZENVOR_WEB_BUILD_DIR/app (default build-web/app), as ./dev web
# builds it. A flow that cannot run in the browser says so in a line
# "# browser: skip REASON"; it is then reported skipped (exit 77) with the reason.
set -euo pipefail
BIN=$1
FLOW=$2
OUT=$3
NAME=$(basename "$FLOW" .flow)
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
APP=${ZENVOR_WEB_BUILD_DIR:-$ROOT/build-web}/app
FLOWS=$(cd "$(dirname "$FLOW")" && pwd)

REASON=$(sed -n 's/^#[[:space:]]*browser:[[:space:]]*skip[[:space:]]\+//p' "$FLOW" | head -1)
if [ -n "$REASON" ]; then
  echo "run_browser_flow: $NAME is not run in the browser: $REASON"
  exit 77
fi
[ -f "$APP/index.html" ] && [ -f "$APP/zenvor.wasm" ] || {
  echo "run_browser_flow: no browser application in $APP (build it with ./dev web)"; exit 1; }
"$HERE/ensure-deps.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zenvor-browser-flow-$NAME.XXXXXX")
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$OUT/shots"

. "$ROOT/tests/flows/common/flow-server.sh"
start_flow_server run_browser_flow --app "$APP"
BASE=$ZENVOR_SERVER
export FLOW_WORK=$WORK FLOW_DATA=$FLOWS/data

# Camera pictures the roads need: a filled 20-question sheet (student number 12345), as
# photos and as a video a phone's camera would give.
make_flow_sheet
"$BIN/zenvor-form" video --layout 20 --answers "ADBECBECADCADBEDBECA" --number 12345 --level clean \
  --size 1280x720 --seconds 2 --fps 10 --out "$WORK/sheet.y4m" >/dev/null

# The application is served by the server itself: every server address is its origin.
set +e
node "$HERE/run-flow.mjs" --app "$BASE/app/" --shots "$OUT/shots" --log "$OUT/$NAME.log" \
  --secret-vars TEACHER_PASSWORD,STUDENT_PASSWORD "$FLOW"
CODE=$?
set -e
if [ "$CODE" = 0 ]; then
  for secret in "$TEACHER_PASSWORD" "$STUDENT_PASSWORD"; do
    if [ -n "$secret" ] && grep -qF -- "$secret" "$OUT/$NAME.log" 2>/dev/null; then
      echo "run_browser_flow: $NAME wrote a password in clear in the log"
      CODE=1
    fi
  done
fi
if [ "$CODE" != 0 ]; then
  echo "run_browser_flow: $NAME failed (exit $CODE); log: $OUT/$NAME.log"
  tail -n 30 "$OUT/$NAME.log" || true
fi
exit "$CODE"
