#!/usr/bin/env bash
# quorlin-server past one process: N servers on one throw-away PostgreSQL cluster, and one
# server on SQLite, each under quorlin-load. Loopback only; every process it starts is stopped
# by its process id. Not run by CI (docs/server.md has the figures it printed).
#
#   bench/server_scale.sh BUILD_DIR CONTENT_DIR [PLAYERS...]      (default players: 1000 10000)
#
# Environment: SERVERS (default "1 2 4"), CONCURRENCY (default 256), SECONDS_LIMIT (default 300),
# DB_CONNECTIONS (per server, default 8), SQLITE (1: also the SQLite run, default 1).
set -euo pipefail
build="$(cd "${1:?build directory}" && pwd)"
content="$(cd "${2:?content directory}" && pwd)"
shift 2
players=("$@")
[ ${#players[@]} -gt 0 ] || players=(1000 10000)
servers_list=(${SERVERS:-1 2 4})
concurrency="${CONCURRENCY:-256}"
seconds="${SECONDS_LIMIT:-300}"
dbconn="${DB_CONNECTIONS:-8}"
server_exe="$build/app/quorlin-server"
load_exe="$build/app/quorlin-load"

pgbin=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do pgbin="$d"; done
[ -n "$pgbin" ] || { echo "PostgreSQL is not installed (scripts/deps installs it)" >&2; exit 1; }

work="$(mktemp -d /tmp/quorlin-scale.XXXXXX)"
pg_pid=""
server_pids=()
stop_servers() {
  for p in "${server_pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${server_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  server_pids=()
}
cleanup() {
  stop_servers
  if [ -n "$pg_pid" ]; then kill -INT "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work"
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

"${as_owner[@]}" "$pgbin/initdb" -D "$work/pg" -U quorlin -A trust -E UTF8 --no-locale --no-sync >/dev/null
pg_port="$(free_port)"
"${as_owner[@]}" "$pgbin/postgres" -D "$work/pg" -p "$pg_port" -k "$work" -c listen_addresses=127.0.0.1 \
  -c max_connections=300 -c shared_buffers=512MB >"$work/pg.log" 2>&1 &
pg_pid=$!
for _ in $(seq 100); do
  grep -q "ready to accept connections" "$work/pg.log" && break
  sleep 0.1
done
psql_admin() { "$pgbin/psql" -q -h 127.0.0.1 -p "$pg_port" -U quorlin -d postgres -c "$1" >/dev/null; }

# Starts one server on $1 (database target); appends its pid and port.
ports=()
start_server() {
  local log="$work/server-${#server_pids[@]}.log"
  "$server_exe" --port 0 --content "$content" --db "$1" --db-connections "$dbconn" \
    --max-client-connections 64 >"$log" 2>&1 &
  server_pids+=($!)
  for _ in $(seq 200); do
    local line
    line="$(head -n1 "$log" 2>/dev/null || true)"
    if [[ "$line" == listening\ on\ http://127.0.0.1:* ]]; then ports+=("${line##*:}"); return 0; fi
    sleep 0.05
  done
  echo "a server did not start: $(cat "$log")" >&2
  exit 1
}

run_load() { # $1 label, $2 players
  local args=()
  for p in "${ports[@]}"; do args+=(--server "127.0.0.1:$p"); done
  echo "=== $1, $2 players: quorlin-load ${args[*]} --players $2 --concurrency $concurrency --seconds $seconds"
  "$load_exe" "${args[@]}" --players "$2" --concurrency "$concurrency" --seconds "$seconds" --run-id "$1-$2" || true
}

for n in "${servers_list[@]}"; do
  for count in "${players[@]}"; do
    db="scale_${n}_${count}"
    psql_admin "CREATE DATABASE $db"
    ports=()
    for _ in $(seq "$n"); do start_server "postgresql://quorlin@127.0.0.1:$pg_port/$db"; done
    run_load "postgresql-$n" "$count"
    stop_servers
  done
done

if [ "${SQLITE:-1}" = "1" ]; then
  for count in "${players[@]}"; do
    ports=()
    start_server "$work/sqlite-$count.db"
    run_load "sqlite-1" "$count"
    stop_servers
  done
fi
