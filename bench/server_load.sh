#!/usr/bin/env bash
# Load figures of the reference fleet server: requests per second and median latency of the two
# heaviest lists the client loads at sign-in (1000 trips, 1000 fuel records) on the demo database
# with a bulk seed, beside a yardstick: bench/list_baseline answers the same queries with a plain
# loop over SQLite's C API, and "ratio" is the server's time per answer (one second over the
# requests per second: the server answers one request at a time, so with several connections the
# median also holds the wait behind the others) over the yardstick's median.
# With "fleet" as fifth argument the database first grows by 5,000 vehicles and 200 trips under
# way, and the lists those make long are measured too.
# Usage: bench/server_load.sh [build-dir] [bulk-n] [seconds] [connections] [fleet]
set -euo pipefail

BUILD=${1:-build/release}
BULK=${2:-1000}
SECONDS_PER_RUN=${3:-10}
CONNECTIONS=${4:-4}
FLEET=${5:-}
THREADS=$(( CONNECTIONS < 2 ? CONNECTIONS : 2 ))
ROOT=$(cd "$(dirname "$0")/.." && pwd)
EXE="$ROOT/$BUILD/server/src/veloma-server"
[ -x "$EXE" ] || EXE="$BUILD/server/src/veloma-server"
[ -x "$EXE" ] || { echo "veloma-server not found under $BUILD" >&2; exit 2; }
BASELINE="$(dirname "$(dirname "$(dirname "$EXE")")")/bench/list_baseline"
[ -x "$BASELINE" ] || BASELINE=""
command -v wrk >/dev/null || { echo "wrk is needed" >&2; exit 2; }

WORK=$(mktemp -d)
cleanup() {
  if [ -n "${PID:-}" ]; then kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$EXE" --db "$WORK/fleet.db" --files "$WORK/files" --config "$ROOT/config/demo.ini" --seed demo \
  --seed-without-images --seed-bulk "$BULK" --listen 127.0.0.1:0 > "$WORK/out" 2> "$WORK/err" &
PID=$!
for _ in $(seq 1 600); do
  grep -q listening "$WORK/out" 2>/dev/null && break
  kill -0 "$PID" 2>/dev/null || { cat "$WORK/err" >&2; exit 1; }
  sleep 0.2
done
BASE=$(sed -n 's/^listening on //p' "$WORK/out")
EMAIL=$(sed -n 's/^1\\email=//p' "$ROOT/config/demo.ini")
PASSWORD=$(sed -n 's/^1\\password=//p' "$ROOT/config/demo.ini")
TOKEN=$(curl -s -X POST "$BASE/api/auth/login" -H 'Content-Type: application/json' \
  -d "{\"email\":\"$EMAIL\",\"password\":\"$PASSWORD\"}" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$TOKEN" ] || { echo "sign-in failed" >&2; exit 1; }

PATHS=("/api/trips?size=1000" "/api/fuel-records?size=1000")
if [ "$FLEET" = fleet ]; then
  [ -n "$BASELINE" ] || { echo "bench/list_baseline is needed to grow the fleet" >&2; exit 2; }
  "$BASELINE" "$WORK/fleet.db" --add-fleet 5000 200
  PATHS+=("/api/vehicles?size=5000" "/api/vehicles?size=20" "/api/trips?status=IN_PROGRESS&size=200"
          "/api/trips/active-locations" "/api/drivers?size=1000" "/api/notifications/unread")
fi

echo "server: $BASE  bulk: $BULK  run: ${SECONDS_PER_RUN}s x $CONNECTIONS connections"
for path in "${PATHS[@]}"; do
  bytes=$(curl -s -H "Authorization: Bearer $TOKEN" "$BASE$path" | wc -c)
  out=$(wrk -t"$THREADS" -c"$CONNECTIONS" -d"${SECONDS_PER_RUN}s" --latency -H "Authorization: Bearer $TOKEN" "$BASE$path")
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  errors=$(echo "$out" | awk '/Non-2xx/ {print $5}')
  yardstick=""
  case "$path" in
    "/api/trips?size=1000") list=trips ;;
    "/api/fuel-records?size=1000") list=fuel ;;
    *) list="" ;;
  esac
  if [ -n "$BASELINE" ] && [ -n "$list" ]; then
    read -r base_ms base_bytes < <("$BASELINE" "$WORK/fleet.db" "$list" 50 1000)
    per=$(awk -v r="$rps" 'BEGIN {printf "%.2f", (r > 0 ? 1000 / r : 0)}')
    ratio=$(awk -v s="$per" -v b="$base_ms" 'BEGIN {printf "%.1f", (b > 0 ? s / b : 0)}')
    yardstick=$(printf '   per answer %6sms   yardstick %6sms (%s bytes)   ratio %s' "$per" "$base_ms" "$base_bytes" "$ratio")
  fi
  printf '%-40s %8s req/s   median %8s   p99 %8s   body %7s bytes   non-2xx %s%s\n' "$path" "$rps" "$p50" "$p99" \
    "$bytes" "${errors:-0}" "$yardstick"
done
