#!/usr/bin/env bash
# Paged index benchmark in a throw-away cluster, with the test library's
# fake build engine (records of 40 set fingerprint bits among 128 and 60
# bytes): inserts per second from 1 and 4 concurrent sessions (pgbench) and
# write-ahead-log bytes per insert, at 10K and 100K structures. Needs a
# build (BUILD_DIR, default build/) with the test library. SIZES overrides
# the structure counts ("10000 100000").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sizes=${SIZES:-"10000 100000"}
. "$root/scripts/pg_cluster.sh"
export PG_CLUSTER_OPTIONS="-c max_wal_size=10GB -c checkpoint_timeout=1h -c shared_buffers=512MB"
trap pg_cluster_stop EXIT
pg_cluster_start
mkdir -p "$PG_CLUSTER_DIR/lib"
cp "$build/postgres/vorzo_test.so" "$PG_CLUSTER_DIR/lib/"
[ "$(id -u)" -eq 0 ] && chown -R postgres: "$PG_CLUSTER_DIR/lib"
pg_psql -q -d postgres -c "ALTER SYSTEM SET dynamic_library_path = '\$libdir:$PG_CLUSTER_DIR/lib'" \
  -c "SELECT pg_reload_conf()" >/dev/null

pg_psql -q -d postgres >/dev/null <<'SQL'
CREATE FUNCTION load_build(regclass) RETURNS bool AS 'vorzo_test', 'vorzo_test_load_build' LANGUAGE C STRICT;
CREATE FUNCTION load_insert(regclass, int) RETURNS int AS 'vorzo_test', 'vorzo_test_load_insert' LANGUAGE C STRICT;
CREATE FUNCTION test_am_handler(internal) RETURNS index_am_handler AS 'vorzo_test', 'vorzo_test_am_handler' LANGUAGE C;
CREATE ACCESS METHOD test_am TYPE INDEX HANDLER test_am_handler;
CREATE OPERATOR CLASS test_ops DEFAULT FOR TYPE int4 USING test_am AS OPERATOR 1 =;
CREATE TABLE t (x int);
CREATE SEQUENCE rows;
SQL

script=$PG_CLUSTER_DIR/insert.sql
cat >"$script" <<'EOF2'
SELECT load_insert('bench_idx', nextval('rows')::int);
EOF2
[ "$(id -u)" -eq 0 ] && chown postgres: "$script"

printf '%-10s %-9s %14s %16s\n' structures sessions "inserts/s" "WAL bytes/insert"
for n in $sizes; do
  for clients in 1 4; do
    pg_psql -q -d postgres -c "DROP INDEX IF EXISTS bench_idx" -c "CREATE INDEX bench_idx ON t USING test_am (x)" \
      -c "SELECT load_build('bench_idx')" -c "CHECKPOINT" >/dev/null
    start_lsn=$(pg_psql -At -d postgres -c "SELECT pg_current_wal_insert_lsn()")
    per_client=$((n / clients))
    tps=$(pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c "$clients" -j "$clients" \
      -t "$per_client" -f "$script" postgres 2>&1 | sed -n 's/^tps = \([0-9.]*\).*/\1/p' | head -n 1)
    wal=$(pg_psql -At -d postgres -c "SELECT round(pg_wal_lsn_diff(pg_current_wal_insert_lsn(), '$start_lsn') / $n)")
    printf '%-10s %-9s %14s %16s\n' "$n" "$clients" "${tps%.*}" "$wal"
  done
done
