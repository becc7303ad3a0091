# Sourced by both flow runners (the desktop's and the browser's): a reference server
# of the flow's own on a free port, the demo accounts it printed, and the camera
# pictures the roads need. The caller sets BIN, WORK and SERVER_PID='' and kills
# $SERVER_PID when it ends.

# start_flow_server WHO [SERVER OPTION...]: starts it, sets SERVER_PID and exports
# ZENVOR_SERVER and the accounts' variables; WHO names the runner in its messages.
start_flow_server() {
  local who=$1
  shift
  "$BIN/zenvor-server" --port 0 --db "$WORK/server.db" --seed-demo "$@" >"$WORK/server.out" 2>"$WORK/server.log" &
  SERVER_PID=$!
  for _ in $(seq 1 200); do
    grep -q '^Serving on ' "$WORK/server.out" 2>/dev/null && break
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "$who: the server did not start"; cat "$WORK/server.log"; exit 1; }
    sleep 0.05
  done
  local base
  base=$(sed -n 's/^Serving on //p' "$WORK/server.out")
  [ -n "$base" ] || { echo "$who: the server printed no address"; exit 1; }
  export ZENVOR_SERVER=$base
  export TEACHER_USER=ogretmen TEACHER_PASSWORD=$(flow_account ogretmen)
  export STUDENT_USER=ogrenci STUDENT_PASSWORD=$(flow_account ogrenci)
  export STUDENT_CODE=$(sed -n 's/.*student code "\([^"]*\)".*/\1/p' "$WORK/server.out" | head -1)
}

flow_account() {  # flow_account USER: the password the server printed for USER
  sed -n "s/.*user name \"$1\", password \"\\([^\"]*\\)\".*/\\1/p" "$WORK/server.out" | head -1
}

# A filled 20-question sheet (student number 12345) as camera photos in $WORK/sheet,
# and the same sheet under a lamp in $WORK/glare-sheet: seed 22 puts the glare's white
# core over the top of the number's third column, and nowhere over the answers.
make_flow_sheet() {
  "$BIN/zenvor-form" photo --layout 20 --answers "ADBECBECADCADBEDBECA" --number 12345 --level clean \
    --frames 3 --out "$WORK/sheet" >/dev/null
  "$BIN/zenvor-form" photo --layout 20 --answers "ADBECBECADCADBEDBECA" --number 12345 --level glare \
    --seed 22 --frames 3 --out "$WORK/glare-sheet" >/dev/null
}
