#!/usr/bin/env bash
# The desktop application with the local reference server; a sample video stands in
# for a camera on a machine that has none.
set -euo pipefail
BUILD=$1; shift || true
BIN=$BUILD/bin
# Qt would abort without a display; say what to do before anything starts.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "app: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)."
  echo "Run ./dev app in a desktop session, over ssh -X, or as xvfb-run ./dev app;"
  echo "./dev demo shows the main job without a window."
  exit 1
fi
OUT=$BUILD/demo
mkdir -p "$OUT"
# A free port: another program on 8080 must not answer in the server's place.
# A fresh demo database each time: its accounts' passwords are printed only when they
# are made, and the database keeps no password a later run could show.
rm -f "$OUT/server.out" "$OUT/app-server.db" "$OUT/app-server.db-wal" "$OUT/app-server.db-shm"
"$BIN/zenvor-server" --db "$OUT/app-server.db" --seed-demo --port 0 >"$OUT/server.out" 2>"$OUT/server.log" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "^Serving on" "$OUT/server.out" 2>/dev/null && break; sleep 0.1; done
URL=$(sed -n 's/^Serving on //p' "$OUT/server.out")
if [ -z "$URL" ]; then echo "app: the reference server did not start:"; cat "$OUT/server.log"; exit 1; fi
cat "$OUT/server.out"  # the address and the demo accounts to sign in with
export ZENVOR_MAIN_URL=$URL ZENVOR_REPORT_URL=$URL ZENVOR_SCORE_URL=$URL ZENVOR_STUDENT_URL=$URL
CAMERA=${ZENVOR_CAMERA:-}
if [ -z "$CAMERA" ]; then
  if [ -e /dev/video0 ]; then CAMERA=0; else
    [ -f "$OUT/sheet.avi" ] || "$BIN/zenvor-form" video --layout 20 --out "$OUT/sheet.avi" --seconds 4 --answers "ABCDEABCDEABCDBC*  A" --number 12345
    CAMERA=$OUT/sheet.avi
  fi
fi
# Straight to the scanning screen: the sample sheet is graded against a demo key
# until a QR code chooses a test (Geri leads on to the sign-in pages).
"$BIN/zenvor" --scene optik_oku --camera "$CAMERA" --key ABCDEABCDEABCDEABCDE --type 4 --title2 "Örnek test" "$@"
