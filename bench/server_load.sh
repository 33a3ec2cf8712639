#!/usr/bin/env bash
# Load figures of the reference fleet server: requests per second and median latency of the two
# heaviest lists the client loads at sign-in (1000 trips, 1000 fuel records) on the demo database
# with a bulk seed.
# Usage: bench/server_load.sh [build-dir] [bulk-n] [seconds] [connections]
set -euo pipefail

BUILD=${1:-build/release}
BULK=${2:-1000}
SECONDS_PER_RUN=${3:-10}
CONNECTIONS=${4:-4}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
EXE="$ROOT/$BUILD/server/src/veloma-server"
[ -x "$EXE" ] || EXE="$BUILD/server/src/veloma-server"
[ -x "$EXE" ] || { echo "veloma-server not found under $BUILD" >&2; exit 2; }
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

echo "server: $BASE  bulk: $BULK  run: ${SECONDS_PER_RUN}s x $CONNECTIONS connections"
for path in "/api/trips?size=1000" "/api/fuel-records?size=1000"; do
  bytes=$(curl -s -H "Authorization: Bearer $TOKEN" "$BASE$path" | wc -c)
  out=$(wrk -t2 -c"$CONNECTIONS" -d"${SECONDS_PER_RUN}s" --latency -H "Authorization: Bearer $TOKEN" "$BASE$path")
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  errors=$(echo "$out" | awk '/Non-2xx/ {print $5}')
  printf '%-32s %8s req/s   median %8s   p99 %8s   body %7s bytes   non-2xx %s\n' "$path" "$rps" "$p50" "$p99" "$bytes" "${errors:-0}"
done
