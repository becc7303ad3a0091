#!/usr/bin/env bash
# The desktop application with the local reference server; a sample video stands in
# for a camera on a machine that has none.
set -euo pipefail
BUILD=$1; shift || true
BIN=$BUILD/bin
OUT=$BUILD/demo
mkdir -p "$OUT"
"$BIN/zenvor-server" --db "$OUT/server.db" --seed-demo --port 8080 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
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
