#!/bin/sh
# Runs one server test against PostgreSQL: VELOMA_TEST_PG as given, else the run's throw-away
# cluster (pg_cluster.sh, started by a CTest fixture), else a pg_virtualenv of its own.
# Never falls back to SQLite: without PostgreSQL the test fails.
set -eu
if [ -z "${VELOMA_TEST_PG:-}" ] && [ -n "${VELOMA_PG_STATE:-}" ] && [ -f "$VELOMA_PG_STATE/url" ]; then
  VELOMA_TEST_PG="$(cat "$VELOMA_PG_STATE/url")"
fi
if [ -n "${VELOMA_TEST_PG:-}" ]; then
  export VELOMA_TEST_PG
  exec "$@"
fi
if command -v pg_virtualenv >/dev/null 2>&1; then
  exec pg_virtualenv sh -c 'VELOMA_TEST_PG="postgresql:///$PGDATABASE?host=$PGHOST&port=$PGPORT&user=$PGUSER&password=$PGPASSWORD" exec "$@"' with_pg "$@"
fi
echo "with_pg.sh: no PostgreSQL to test against (scripts/install-deps test installs it)" >&2
exit 1
