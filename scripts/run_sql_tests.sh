#!/usr/bin/env bash
# Runs the SQL tests (postgres/sql/*.sql against postgres/expected/*.out) with
# pg_regress in a throw-away cluster. The extension must be installed already
# (cmake --install); the test library is taken from the build directory
# (BUILD_DIR, default build/). Exits non-zero when any output differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT

pg_regress=$(pg_config --pkglibdir)/pgxs/src/test/regress/pg_regress
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  for f in "$root"/postgres/sql/*.sql; do tests+=("$(basename "$f" .sql)"); done
fi

pg_cluster_start
# The in-backend test library is never installed: the cluster finds it in a
# directory of its own on the dynamic library path.
build=${BUILD_DIR:-$root/build}
if [ -f "$build/postgres/vorzo_test.so" ]; then
  mkdir -p "$PG_CLUSTER_DIR/lib"
  cp "$build/postgres/vorzo_test.so" "$PG_CLUSTER_DIR/lib/"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$PG_CLUSTER_DIR/lib"
  pg_psql -q -d postgres -c "ALTER SYSTEM SET dynamic_library_path = '\$libdir:$PG_CLUSTER_DIR/lib'" \
    -c "SELECT pg_reload_conf()" >/dev/null
fi
out="$PG_CLUSTER_DIR/regress"
mkdir -p "$out"
[ "$(id -u)" -eq 0 ] && chown postgres: "$out"
status=0
pg_as_owner "$pg_regress" --host="$PGHOST" --port="$PGPORT" --user=postgres \
  --bindir="$PG_BIN" --inputdir="$root/postgres" --outputdir="$out" \
  --dbname=vorzo_regression "${tests[@]}" || status=$?
if [ $status -ne 0 ] && [ -f "$out/regression.diffs" ]; then
  cat "$out/regression.diffs"
fi
exit $status
