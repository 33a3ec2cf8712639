#!/usr/bin/env bash
# The filtered long lists at 200,000 trips and 100,000 refuellings: each filter's answer time through
# HTTP (curl, median of 31, one connection) beside bench/list_baseline answering the same query with
# a plain loop over SQLite's C API (median of 31, in-process). Bytes are printed for both: they must be
# equal. Sub-millisecond answers are dominated by the request's fixed cost (HTTP, token check), which the
# yardstick does not pay.
# Usage: bench/server_filters.sh [build-dir] [page-size]
set -euo pipefail

BUILD=${1:-build/bench}
SIZE=${2:-100}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
EXE="$ROOT/$BUILD/server/src/veloma-server"
BASELINE="$ROOT/$BUILD/bench/list_baseline"
[ -x "$EXE" ] && [ -x "$BASELINE" ] || { echo "build veloma-server and list_baseline under $BUILD first" >&2; exit 2; }

WORK=$(mktemp -d)
cleanup() {
  if [ -n "${PID:-}" ]; then kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

start_server() {
  "$EXE" --db "$WORK/fleet.db" --files "$WORK/files" --config "$ROOT/config/demo.ini" --quiet --listen 127.0.0.1:0 "$@" \
    > "$WORK/out" 2> "$WORK/err" &
  PID=$!
  for _ in $(seq 1 1200); do
    grep -q listening "$WORK/out" 2>/dev/null && return 0
    kill -0 "$PID" 2>/dev/null || { cat "$WORK/err" >&2; exit 1; }
    sleep 0.1
  done
  echo "server did not start" >&2; exit 1
}

start_server --seed demo --seed-without-images
kill "$PID"; wait "$PID" 2>/dev/null || true
t0=$(date +%s.%N)
start_server --seed-bulk vehicles=1000,drivers=2000,trips=200000,fuel=100000
t1=$(date +%s.%N)
echo "bulk seed of 303,000 rows and start: $(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}') s"

BASE=$(sed -n 's/^listening on //p' "$WORK/out")
EMAIL=$(sed -n 's/^1\\email=//p' "$ROOT/config/demo.ini")
PASSWORD=$(sed -n 's/^1\\password=//p' "$ROOT/config/demo.ini")
TOKEN=$(curl -s -X POST "$BASE/api/auth/login" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$EMAIL\",\"password\":\"$PASSWORD\"}" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$TOKEN" ] || { echo "sign-in failed" >&2; exit 1; }
V=$(sqlite3 "$WORK/fleet.db" "SELECT vehicle_id FROM trips GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1")
D=$(sqlite3 "$WORK/fleet.db" "SELECT driver_id FROM trips GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1")
# The bounds of a period as the server writes them (the users' zone is this host's here).
bound() { date -d "$1" +%Y-%m-%dT%H:%M:%S%:z; }

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
run() {
  local path=$1 list=$2 condition=$3
  local s ms bytes base_ms base_bytes
  s=$(for _ in $(seq 1 31); do
        curl -s -o /dev/null -w '%{time_total}\n' -H "Authorization: Bearer $TOKEN" "$BASE$path"
      done | median)
  ms=$(awk -v s="$s" 'BEGIN {printf "%.2f", s * 1000}')
  bytes=$(curl -s -H "Authorization: Bearer $TOKEN" "$BASE$path" | wc -c)
  read -r base_ms base_bytes < <("$BASELINE" "$WORK/fleet.db" "$list" 31 "$SIZE" "$condition")
  printf '%-58s server %7s ms %7s B   yardstick %7s ms %7s B   ratio %s\n' "$path" "$ms" "$bytes" "$base_ms" \
    "$base_bytes" "$(awk -v a="$ms" -v b="$base_ms" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')"
}

run "/api/trips?size=$SIZE" trips ""
run "/api/trips?status=COMPLETED&size=$SIZE" trips "t.status = 'COMPLETED'"
run "/api/trips?status=IN_PROGRESS,PAUSED&size=$SIZE" trips "t.status IN ('IN_PROGRESS', 'PAUSED')"
run "/api/trips?vehicleId=$V&size=$SIZE" trips "t.vehicle_id = $V"
run "/api/trips?driverId=$D&size=$SIZE" trips "t.driver_id = $D"
run "/api/trips?from=2024-03-01&to=2024-03-31&size=$SIZE" trips \
  "t.started_at >= '$(bound 2024-03-01)' AND t.started_at < '$(bound 2024-04-01)'"
run "/api/fuel-records?size=$SIZE" fuel ""
run "/api/fuel-records?status=PENDING&size=$SIZE" fuel "f.status = 'PENDING'"
run "/api/fuel-records?status=PENDING&size=1" fuel "f.status = 'PENDING'"
run "/api/fuel-records?vehicleId=$V&size=$SIZE" fuel "f.vehicle_id = $V"
run "/api/fuel-records?from=2022-01-01&to=2022-01-31&size=$SIZE" fuel \
  "f.created_at >= '$(bound 2022-01-01)' AND f.created_at < '$(bound 2022-02-01)'"
