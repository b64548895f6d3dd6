#!/usr/bin/env bash
# Runs the SQL tests (postgres/sql/*.sql against postgres/expected/*.out) with
# pg_regress in a throw-away cluster. The extension must be installed already
# (cmake --install). Exits non-zero when any output differs.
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
