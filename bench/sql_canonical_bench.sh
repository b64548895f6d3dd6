#!/usr/bin/env bash
# Canonical SMILES through SQL in a throw-away cluster: structures of many
# components (2,000 carbons, 1,000 waters, 500 sodium chloride pairs, 50,000
# carbons, 3,000 ethanols, and a CML text of 100,000 unbonded carbons), each
# in a backend of its own, with the call's time and the backend's peak
# memory (VmHWM) after it beside the bound of 64 MB and 2 KB per atom over
# the backend's memory before the call; then the time a cancel takes to end
# a call that runs long (rings of 3 to 40 atoms, each once, whose search
# goes on for minutes), once by statement_timeout and once by
# pg_cancel_backend from another session. The extension must be installed
# (cmake --install), under the lock the shared installation needs:
#   flock /tmp/vorzo-pg.lock bash -c 'cmake --install build >/dev/null && bash bench/sql_canonical_bench.sh'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start
pg_psql -q -d postgres -c "CREATE EXTENSION vorzo" >/dev/null

printf '%-36s %8s %10s %10s %10s  %s\n' "input" "atoms" "seconds" "peak MB" "bound MB" "result"
run_case() {
  local label=$1 atoms=$2 expression=$3
  pg_psql -q -d postgres -At <<SQL
CREATE FUNCTION pg_temp.hwm() RETURNS bigint LANGUAGE sql AS \$\$
  SELECT (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+)'))[1]::bigint \$\$;
CREATE TEMP TABLE input AS SELECT $expression AS structure;
CREATE TEMP TABLE before AS SELECT pg_temp.hwm() AS kb, clock_timestamp() AS t;
CREATE TEMP TABLE result AS SELECT vorzo.cansmiles(structure) AS text FROM input;
SELECT format('%-36s %8s %10s %10s %10s  %s', '$label', $atoms,
              round(extract(epoch FROM clock_timestamp() - (SELECT t FROM before))::numeric, 3),
              round((pg_temp.hwm() - (SELECT kb FROM before)) / 1024.0, 1),
              round((64 * 1024 + 2 * $atoms) / 1024.0, 1),
              coalesce(left(text, 24) || '... (' || length(text) || ' bytes)', 'NULL'))
  FROM result;
SQL
}

run_case "2,000 carbons" 2000 "repeat('C.', 1999) || 'C'"
run_case "1,000 waters" 1000 "repeat('O.', 999) || 'O'"
run_case "500 sodium chloride pairs" 1000 "repeat('[Na+].[Cl-].', 499) || '[Na+].[Cl-]'"
run_case "50,000 carbons" 50000 "repeat('C.', 49999) || 'C'"
run_case "3,000 ethanols" 9000 "repeat('CCO.', 2999) || 'CCO'"
run_case "100,000 unbonded carbons, CML" 100000 \
  "'<cml><molecule><atomArray>' || (SELECT string_agg('<atom id=\"a' || g || '\" elementType=\"C\"/>', '') FROM generate_series(1, 100000) AS g) || '</atomArray></molecule></cml>'"

rings="(SELECT string_agg('C1' || repeat('C', k - 2) || 'C1', '.') FROM generate_series(3, 40) AS k)"
echo "cancel of a long call (rings of 3 to 40 atoms, each once):"
seconds_since() { echo "$(date +%s.%N) - $1" | bc; }

start=$(date +%s.%N)
pg_as_owner "$PG_BIN/psql" -X -q -h "$PGHOST" -p "$PGPORT" -U postgres -d postgres -At \
  -c "SET statement_timeout = 1000" -c "SELECT vorzo.cansmiles($rings)" 2>&1 | sed 's/^/  /' || true
echo "  statement_timeout of 1 s: the call ended after $(seconds_since "$start") s"

(sleep 1; pg_psql -q -d postgres -At \
  -c "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query LIKE '%cansmiles%' AND pid <> pg_backend_pid()" \
  >/dev/null) &
canceller=$!
start=$(date +%s.%N)
pg_as_owner "$PG_BIN/psql" -X -q -h "$PGHOST" -p "$PGPORT" -U postgres -d postgres -At \
  -c "SELECT vorzo.cansmiles($rings)" 2>&1 | sed 's/^/  /' || true
wait $canceller || true
echo "  pg_cancel_backend after 1 s: the call ended after $(seconds_since "$start") s"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
