# Throw-away PostgreSQL 15 cluster for tests and the demo; sourced by the
# other scripts. The cluster lives in a temp dir, listens only on a Unix
# socket in that dir and is stopped and removed by pg_cluster_stop, which the
# callers run from an EXIT trap so that a failing run leaves nothing behind.

PG_BIN=${PG_BIN:-$(pg_config --bindir 2>/dev/null || echo /usr/lib/postgresql/15/bin)}
[ -x "$PG_BIN/initdb" ] || PG_BIN=/usr/lib/postgresql/15/bin
PG_CLUSTER_DIR=""
PG_PORT=${PG_PORT:-54329}
# Further server settings for the cluster ("-c name=value ...").
PG_CLUSTER_OPTIONS=${PG_CLUSTER_OPTIONS:-}

# Runs a command as the cluster's owner: postgres refuses to run as root.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_cluster_start() {
  PG_CLUSTER_DIR=$(mktemp -d /tmp/vorzo-pg.XXXXXX)
  chmod 755 "$PG_CLUSTER_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$PG_CLUSTER_DIR"
  pg_as_owner "$PG_BIN/initdb" -D "$PG_CLUSTER_DIR/data" -U postgres -A trust \
    --no-locale -E UTF8 >"$PG_CLUSTER_DIR/initdb.log" 2>&1 \
    || { cat "$PG_CLUSTER_DIR/initdb.log" >&2; return 1; }
  pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -w -t 600 -l "$PG_CLUSTER_DIR/server.log" \
    -o "-c listen_addresses='' -k $PG_CLUSTER_DIR -p $PG_PORT -c fsync=off $PG_CLUSTER_OPTIONS" start >/dev/null \
    || { cat "$PG_CLUSTER_DIR/server.log" >&2; return 1; }
  export PGHOST=$PG_CLUSTER_DIR PGPORT=$PG_PORT PGUSER=postgres
}

pg_cluster_stop() {
  [ -n "$PG_CLUSTER_DIR" ] || return 0
  if [ -f "$PG_CLUSTER_DIR/data/postmaster.pid" ]; then
    pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m fast -w -t 600 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_CLUSTER_DIR"
  PG_CLUSTER_DIR=""
}

pg_psql() {
  pg_as_owner "$PG_BIN/psql" -X -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U postgres "$@"
}
