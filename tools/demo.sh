#!/usr/bin/env bash
# The main job on the embedded defaults: print a form, film a filled one, read it.
set -euo pipefail
BUILD=$1; shift || true
BIN=$BUILD/bin
OUT=$BUILD/demo
mkdir -p "$OUT"
rm -rf "$OUT"/photos-* "$OUT/annotated"
KEY20=ABCDEABCDEABCDEABCDE
KEY30=${KEY20}BADCEBADCE
KEY40=${KEY30}EDCBAEDCBA
KEY=$KEY20

echo "== Printing a blank 20-question form: $OUT/form-20.pdf"
"$BIN/zenvor-form" blank --layout 20 --paper A4 --format pdf --out "$OUT/form-20.pdf"

echo "== Filming a filled form held up to the camera: $OUT/sheet.avi"
"$BIN/zenvor-form" video --layout 20 --out "$OUT/sheet.avi" --seconds 4 --answers "ABCDEABCDEABCDBC*  A" --number 12345

echo "== Reading the video as the scanning screen does (key $KEY, 4 wrong cancel 1 right)"
"$BIN/zenvor-scan" --key "$KEY" --type 4 --annotate "$OUT/annotated" "$OUT/sheet.avi" || true
echo "   the result picture with its dots: $OUT/annotated/sheet.png"

echo "== The scanning screen itself, headless, over the same video"
"$BIN/zenvor-headless" --camera "$OUT/sheet.avi" --key "$KEY" --type 4 || true

echo "== Photos of filled forms of all three layouts, read in parallel"
for layout in 20 30 40; do
  key=KEY$layout
  "$BIN/zenvor-form" photo --layout $layout --level normal --frames 3 --seed $layout --out "$OUT/photos-$layout" >/dev/null
  "$BIN/zenvor-scan" --json --key "${!key}" --type 4 "$OUT/photos-$layout" || true
done

echo "== The whole road with the local reference server: QR lookup, read, upload"
rm -f "$OUT/server.db" "$OUT/token"
"$BIN/zenvor-server" --db "$OUT/server.db" --seed-demo --token-file "$OUT/token" --port 0 > "$OUT/server.out" 2>"$OUT/server.log" &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "^Serving on" "$OUT/server.out" 2>/dev/null && break; sleep 0.1; done
URL=$(sed -n 's/^Serving on //p' "$OUT/server.out")
echo "server at $URL (demo accounts in $OUT/server.out)"
ZENVOR_MAIN_URL=$URL ZENVOR_TOKEN=$(cat "$OUT/token") \
  "$BIN/zenvor-scan" --upload --qr ZNV-20-0001 "$OUT/sheet.avi" || true
