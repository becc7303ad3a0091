#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and runs what it installed once, as
# a user would: every tool answers --version, the form printer's photo is read by the
# scanner, and the application, started from the scratch root's /usr, finds its
# layouts, pictures and packaged database there and draws its first screen.
#   tools/package-check.sh PACKAGE.deb
set -euo pipefail
deb=$1
root=$(mktemp -d /tmp/zenvor-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
usr=$root/usr
fail() { echo "package-check: $*" >&2; exit 1; }
echo "package-check: $(dpkg-deb -f "$deb" Package Version Maintainer | tr '\n' ' ')"

for f in bin/zenvor bin/zenvor-scan bin/zenvor-form bin/zenvor-server bin/zenvor-headless \
         share/zenvor/assets/optikus2 share/zenvor/assets/scenes/menu.json \
         share/applications/com.zenvor.Zenvor.desktop share/metainfo/com.zenvor.Zenvor.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.zenvor.Zenvor.svg \
         share/icons/hicolor/48x48/apps/com.zenvor.Zenvor.png \
         lib/systemd/system/zenvor-server@.service share/doc/zenvor/server.env.example \
         share/doc/zenvor/copyright; do
  [ -e "$usr/$f" ] || fail "the package has no /usr/$f"
done

# The server's unit as it ships, run as systemd would run it: with no settings file it
# serves from a SQLite file in its state folder (%S/zenvor-server), here inside the root.
unit=$usr/lib/systemd/system/zenvor-server@.service
db_default=$(sed -n 's/^Environment=ZENVOR_DB=//p' "$unit")
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$db_default" ] && [ -n "$exec_start" ] || fail "the server's unit names no default database or command"
state=$root/var/lib
mkdir -p "$state/zenvor-server"
db=${db_default//%S/$state}
db=${db//%i/0}  # port 0: any free one
command=${exec_start//'${ZENVOR_DB}'/$db}
command=${command//%i/0}
command=${command/#\/usr\/bin\//$usr/bin/}
read -r -a server_command <<< "$command"
"${server_command[@]}" > "$root/unit.out" 2> "$root/unit.log" &
unit_pid=$!
for _ in $(seq 1 100); do
  grep -q '^Serving on ' "$root/unit.out" 2>/dev/null && break
  kill -0 "$unit_pid" 2>/dev/null || fail "the server's unit command did not start: $(cat "$root/unit.log")"
  sleep 0.1
done
base=$(sed -n 's/^Serving on //p' "$root/unit.out")
kill "$unit_pid"
wait "$unit_pid" || true
[ -n "$base" ] || fail "the server's unit command printed no address"
[ -s "$db" ] || fail "the server's unit made no database at $db"
echo "package-check: the server's unit serves from ${db#"$root"} out of the box"

# A home of its own, so that the user's settings and data are never touched.
home=$root/home
mkdir -p "$home"
run() {
  env -u ZENVOR_ASSETS HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_STATE_HOME="$home/.local/state" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$@"
}
for tool in zenvor zenvor-scan zenvor-form zenvor-server zenvor-headless; do
  version=$(run "$usr/bin/$tool" --version) || fail "$tool --version failed"
  echo "package-check: $version"
done

run "$usr/bin/zenvor-form" photo --answers ABCDEABCDEABCDEABCDE --number 12345 --level clean \
  --out "$root/photo" > /dev/null
photo=$(ls "$root"/photo/*.png | head -1)
line=$(run "$usr/bin/zenvor-scan" --key ABCDEABCDEABCDEABCDE "$photo") || fail "zenvor-scan did not read $photo"
echo "package-check: zenvor-scan: $line"
case "$line" in *12345*) ;; *) fail "zenvor-scan read the photo wrong: $line" ;; esac

run timeout 120 "$usr/bin/zenvor" --scene iller --seconds 2 --screenshot "$root/iller.png" --log "$root/app.log" \
  || fail "the installed application did not run (log: $(tail -5 "$root/app.log"))"
[ -s "$root/iller.png" ] || fail "the installed application drew nothing"
grep -q "error" "$root/app.log" && fail "the installed application logged errors: $(grep error "$root/app.log" | head -3)"
echo "package-check: the application ran from $usr and drew its first screen"
