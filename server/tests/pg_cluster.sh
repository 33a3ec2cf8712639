#!/bin/sh
# A throw-away PostgreSQL cluster for one test run, reachable only on a unix socket.
#   pg_cluster.sh start STATE_DIR   writes STATE_DIR/url (the admin URL) and STATE_DIR/datadir
#   pg_cluster.sh stop STATE_DIR    stops it and removes its files
# initdb and postgres refuse to run as root: as root the cluster belongs to the postgres user.
set -eu
action="$1"
state="$2"

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir="$(pg_config --bindir)"
fi
if [ -z "$bindir" ]; then
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then bindir="$d"; break; fi
  done
fi

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  [ -f "$state/datadir" ] || return 0
  data="$(cat "$state/datadir")"
  if [ -n "$bindir" ] && [ -f "$data/db/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$data"
  rm -f "$state/datadir" "$state/url"
}

case "$action" in
start)
  stop   # what an interrupted run left behind
  if [ -z "$bindir" ]; then
    echo "pg_cluster.sh: the PostgreSQL server is not installed (scripts/install-deps test installs it)" >&2
    exit 1
  fi
  mkdir -p "$state"
  data="$(mktemp -d "${TMPDIR:-/tmp}/veloma-pg.XXXXXX")"
  echo "$data" >"$state/datadir"
  if [ "$(id -u)" = 0 ]; then chown postgres "$data"; fi
  if ! as_owner "$bindir/initdb" -D "$data/db" -U postgres -A trust -E UTF8 --locale=C >"$data/initdb.log" 2>&1; then
    cat "$data/initdb.log" >&2
    stop
    exit 1
  fi
  # No TCP, no fsync: a scratch cluster that lives as long as the test run.
  if ! as_owner "$bindir/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 \
      -o "-k $data -c listen_addresses= -F -c max_connections=200" start >/dev/null; then
    cat "$data/server.log" >&2
    stop
    exit 1
  fi
  echo "postgresql:///postgres?host=$data&user=postgres" >"$state/url"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
