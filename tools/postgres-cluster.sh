#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for tests and benchmarks.
#   postgres-cluster.sh start FILE   initdb in a new temporary folder, start the server on
#                                    a Unix socket in that folder, write its address to FILE
#   postgres-cluster.sh stop FILE    stop the server named in FILE, remove its folder and FILE
# The server refuses to run as root: as root, the folder belongs to the "postgres" user
# the Debian package creates and the server runs as that user.
set -euo pipefail

BIN=${ZENVOR_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
cmd=${1:-}
file=${2:-}
[ -n "$cmd" ] && [ -n "$file" ] || { echo "usage: $0 start|stop FILE" >&2; exit 2; }
[ -x "$BIN/initdb" ] || { echo "postgres-cluster: no PostgreSQL server binaries (install postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start() {
  local dir port
  stop  # a cluster a broken run left behind
  dir=$(mktemp -d /tmp/zenvor-pg.XXXXXX)
  [ "$(id -u)" = 0 ] && chown postgres: "$dir"
  chmod 700 "$dir"
  # Listening on the folder's socket alone: no TCP port is taken, and the port
  # number only names the socket file.
  port=5432
  # Tests throw the data away: no need to wait for the disk. ZENVOR_PG_DURABLE=1 keeps
  # the default, for measurements.
  local durability="-c fsync=off -c synchronous_commit=off"
  [ "${ZENVOR_PG_DURABLE:-0}" = 1 ] && durability=""
  as_owner "$BIN/initdb" -D "$dir/data" -U zenvor --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
  as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -p $port -c listen_addresses= $durability -c max_connections=400 -c shared_buffers=256MB" start >/dev/null ||
    { cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }
  mkdir -p "$(dirname "$file")"
  echo "postgresql://zenvor@/postgres?host=$dir&port=$port" >"$file"
  echo "$dir" >"$file.dir"
}

stop() {
  [ -f "$file.dir" ] || return 0
  local dir
  dir=$(cat "$file.dir")
  case "$dir" in /tmp/zenvor-pg.*) ;; *) echo "postgres-cluster: unexpected folder $dir" >&2; exit 1 ;; esac
  as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  rm -f "$file" "$file.dir"
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop FILE" >&2; exit 2 ;;
esac
