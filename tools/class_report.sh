#!/usr/bin/env bash
# A simulated class of 40 answering one 30-question test, read into the class
# report; with a headless chromium at hand, the page is also rendered to PNG.
# Usage: tools/class_report.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
BUILD=$1
OUT=${2:-$BUILD/class-report}
BIN=$BUILD/bin
KEY=ABCDEDCBAEABCDEDCBAEABCDEDCBAE
rm -rf "$OUT/photos"
mkdir -p "$OUT"
# Every ninth question misleads its able students, as a badly worded item does.
"$BIN/zenvor-form" class --key "$KEY" --students 40 --misleading-every 9 --out "$OUT/photos"
"$BIN/zenvor-scan" --key "$KEY" --report "$OUT/report.html" --report-csv "$OUT/report.csv" \
  --csv "$OUT/sheets.csv" "$OUT/photos" >/dev/null
echo "class report: $OUT/report.html, per question: $OUT/report.csv, per sheet: $OUT/sheets.csv"
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -n "$browser" ]; then
  for shot in "desktop 1000 2000" "phone 412 1100"; do
    set -- $shot
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size="$2,$3" \
      --screenshot="$OUT/report-$1.png" "file://$(realpath "$OUT/report.html")" 2>/dev/null
  done
  echo "rendered: $OUT/report-desktop.png, $OUT/report-phone.png"
fi
