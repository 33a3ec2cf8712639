#!/usr/bin/env bash
# Start-up figures of the app against the minimal Material window, built the same way and run side
# by side (offscreen, fresh settings, no saved session):
#   P1  the first frame of the sign-in page (median of N runs), as a ratio: counted in the process from
#       main() to the frame's swap, and as a whole from starting the process to that swap;
#   P2  resident memory after signing in with the demo data (needs the reference server), as a ratio
#       and against the goal of 1.5 x minimal + 40 MB.
# Usage: bench/bench_startup.sh [build-dir] [runs]   (default build/bench, 7 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/bench}"
runs="${2:-7}"
app="$build/src/veloma"
minimal="$build/bench/minimal_window/bench_minimal_window"
server="$build/server/src/veloma-server"
for b in "$app" "$minimal"; do
  [ -x "$b" ] || { echo "missing $b (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'kill "${server_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A 1280 x 800 virtual screen, so the app opens at the same size as the minimal window (it fits
# itself to smaller screens, and the offscreen default is 800 x 600).
cat >"$work/screen.json" <<'JSON'
{"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280, "height": 800,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_CACHE_HOME="$work/cache" HOME="$work"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
wall_ms() { # from starting the process to its first frame's swap (which it prints), in ms
  local t0 at; t0=$(date +%s%N); at=$("$@" 2>/dev/null | awk '/first-frame-wall-us/ {print $2}'); echo $(( (at * 1000 - t0) / 1000000 ))
}

app_ms=(); min_ms=(); app_ff=(); min_ff=()
for _ in $(seq 1 "$runs"); do   # alternate the two so both see the same machine load
  app_ms+=("$(wall_ms "$app" --bench-first-frame --config config/demo.ini)")
  min_ms+=("$(wall_ms "$minimal")")
  app_ff+=("$("$app" --bench-first-frame --config config/demo.ini 2>/dev/null | awk '/first-frame-ms/ {print $2}')")
  min_ff+=("$("$minimal" 2>/dev/null | awk '/first-frame-ms/ {print $2}')")
done
a=$(printf '%s\n' "${app_ff[@]}" | median); m=$(printf '%s\n' "${min_ff[@]}" | median)
aw=$(printf '%s\n' "${app_ms[@]}" | median); mw=$(printf '%s\n' "${min_ms[@]}" | median)
echo "P1 first frame (in process): app ${a} ms, minimal ${m} ms, ratio $(awk -v a="$a" -v m="$m" 'BEGIN {printf "%.2f", a/m}') (goal <= 1.3)"
echo "P1 whole process to first frame: app ${aw} ms, minimal ${mw} ms, ratio $(awk -v a="$aw" -v m="$mw" 'BEGIN {printf "%.2f", a/m}')"

min_rss=$("$minimal" --rss-after 1000 2>/dev/null | awk '/rss-kb/ {print $2}')
if [ -x "$server" ]; then
  port=$(( 20000 + RANDOM % 20000 ))
  "$server" --db "$work/bench.sqlite" --files "$work/files" --listen "127.0.0.1:$port" --seed demo \
    --config config/demo.ini >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do grep -q '^listening on ' "$work/server.log" 2>/dev/null && break; sleep 0.1; done
  email=$(awk -F= '/^1\\email=/ {print $2}' config/demo.ini)
  app_rss=$(VELOMA_SERVER_URL="http://127.0.0.1:$port" "$app" --config config/demo.ini \
              --bench-rss-after-sign-in "$email" 2>/dev/null | awk '/rss-kb/ {print $2}')
  echo "P2 resident memory after sign-in: app $((app_rss / 1024)) MB, minimal $((min_rss / 1024)) MB," \
       "ratio $(awk -v a="$app_rss" -v m="$min_rss" 'BEGIN {printf "%.2f", a/m}')," \
       "goal $(awk -v m="$min_rss" 'BEGIN {printf "%.0f", (1.5*m + 40*1024)/1024}') MB"
else
  echo "P2 skipped: $server not built (minimal window: $((min_rss / 1024)) MB)"
fi
