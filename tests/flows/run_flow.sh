#!/usr/bin/env bash
# Runs one flow through the desktop window (offscreen) against a reference server
# of its own on a free port, in a scratch home, and keeps its screenshots.
#   run_flow.sh BIN_DIR FLOW_FILE OUT_DIR
# The flow sees the server and the demo accounts through the environment:
#   ZENVOR_SERVER, TEACHER_USER, TEACHER_PASSWORD, STUDENT_USER, STUDENT_PASSWORD,
#   STUDENT_CODE, FLOW_WORK (a folder for generated camera pictures), FLOW_DATA.
set -euo pipefail
BIN=$1
FLOW=$2
OUT=$3
NAME=$(basename "$FLOW" .flow)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zenvor-flow-$NAME.XXXXXX")
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$OUT/shots" "$WORK/home"

. "$HERE/common/flow-server.sh"
start_flow_server run_flow
BASE=$ZENVOR_SERVER
export ZENVOR_MAIN_URL=$BASE ZENVOR_REPORT_URL=$BASE ZENVOR_SCORE_URL=$BASE ZENVOR_STUDENT_URL=$BASE
export FLOW_WORK=$WORK FLOW_DATA=$HERE/data

# Camera pictures the roads need.
make_flow_sheet

# Chromium refuses root without this (CI runs as root).
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
rm -f "$OUT/$NAME.log"

# A home of its own: no stored province, token or preferences from another run.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= \
  XDG_CACHE_HOME= QT_QPA_PLATFORM=offscreen \
  "$BIN/zenvor" --flow "$FLOW" --shots "$OUT/shots" --log "$OUT/$NAME.log"
CODE=$?
set -e
# The sign-in secrets never reach the log, the preferences or any other file in clear.
if [ "$CODE" = 0 ]; then
  for secret in "$TEACHER_PASSWORD" "$STUDENT_PASSWORD"; do
    if grep -rqF -- "$secret" "$OUT/$NAME.log" "$WORK/home" 2>/dev/null; then
      echo "run_flow: $NAME wrote a password in clear"
      CODE=1
    fi
  done
fi
# The sign-in token and the password live in protected storage, never among the
# plain preferences.
PREFS="$WORK/home/.config/zenvor/preferences.json"
if [ "$CODE" = 0 ] && [ -f "$PREFS" ] && grep -qE '"(token|password)"' "$PREFS"; then
  echo "run_flow: $NAME left the token or the password in the plain preferences"
  CODE=1
fi
if [ "$CODE" != 0 ]; then
  echo "run_flow: $NAME failed (exit $CODE); log: $OUT/$NAME.log"
  tail -n 30 "$OUT/$NAME.log" || true
fi
exit "$CODE"
