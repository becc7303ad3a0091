#!/usr/bin/env bash
# The main job on the embedded defaults: print a form, film a filled one, read it.
set -euo pipefail
BUILD=$1; shift || true
BIN=$BUILD/bin
OUT=$BUILD/demo
mkdir -p "$OUT"
KEY=ABCDEABCDEABCDEABCDE

echo "== Printing a blank 20-question form: $OUT/form-20.pdf"
"$BIN/zenvor-form" blank --layout 20 --paper A4 --format pdf --out "$OUT/form-20.pdf"

echo "== Filming a filled form held up to the camera: $OUT/sheet.avi"
"$BIN/zenvor-form" video --layout 20 --out "$OUT/sheet.avi" --seconds 4

echo "== Reading the video as the scanning screen does (key $KEY, 4 wrong cancel 1 right)"
"$BIN/zenvor-scan" --key "$KEY" --type 4 --annotate "$OUT/annotated" "$OUT/sheet.avi" || true

echo "== Photos of filled forms of all three layouts, read in parallel"
for layout in 20 30 40; do
  "$BIN/zenvor-form" photo --layout $layout --level normal --frames 4 --seed 7 --out "$OUT/photos-$layout" >/dev/null
done
"$BIN/zenvor-scan" --json --key "$KEY" "$OUT/photos-20" "$OUT/photos-30" "$OUT/photos-40" || true
echo "== Result pictures with their dots: $OUT/annotated"
