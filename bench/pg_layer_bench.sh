#!/usr/bin/env bash
# Server-layer benchmark in a throw-away cluster: session handlers (20
# configuration rows, 3 rules), executeQuery calls and cursor rows per
# second at 10K and 100K operations, and the backend's peak memory (VmHWM)
# after each size. Needs a build (BUILD_DIR, default build/) with the test
# library; the extension need not be installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start
mkdir -p "$PG_CLUSTER_DIR/lib"
cp "$build/postgres/vorzo_test.so" "$PG_CLUSTER_DIR/lib/"
[ "$(id -u)" -eq 0 ] && chown -R postgres: "$PG_CLUSTER_DIR/lib"
pg_psql -q -d postgres -c "ALTER SYSTEM SET dynamic_library_path = '\$libdir:$PG_CLUSTER_DIR/lib'" \
  -c "SELECT pg_reload_conf()" >/dev/null

pg_psql -q -d postgres <<'SQL' >/dev/null
CREATE SCHEMA b;
CREATE TABLE b.vorzo_config (cname text, cvalue text);
CREATE TABLE b.vorzo_tau_config (rule_idx integer, tau_beg text, tau_end text);
INSERT INTO b.vorzo_config SELECT 'unknown_setting_' || g, g::text FROM generate_series(1, 11) AS g;
INSERT INTO b.vorzo_config VALUES ('treat_x_as_pseudoatom', '0'), ('ignore_closing_bond_direction_mismatch', '0'),
  ('FP_ORD_SIZE', '25'), ('FP_ANY_SIZE', '15'), ('FP_TAU_SIZE', '10'), ('FP_SIM_SIZE', '8'),
  ('SUB_SCREENING_MAX_BITS', '8'), ('SIM_SCREENING_PASS_MARK', '128'), ('nthreads', '1');
INSERT INTO b.vorzo_tau_config VALUES (1, 'N,O,P,S,As,Se,Sb,Te', 'N,O,P,S,As,Se,Sb,Te'), (2, '0C', 'N,O,P,S'), (3, '1C', 'N,O');
CREATE TABLE b.rows AS SELECT g FROM generate_series(1, 100000) AS g;
CREATE FUNCTION b.bench(text, int) RETURNS float8 AS 'vorzo_test', 'vorzo_test_bench' LANGUAGE C STRICT;
SQL

# One backend runs every size, so that the memory figures show growth.
pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
CREATE TEMP TABLE r (kind text, n int, seconds float8, hwm_kb bigint);
CREATE FUNCTION pg_temp.hwm() RETURNS bigint LANGUAGE sql AS $$
  SELECT (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+)'))[1]::bigint $$;
DO $$
DECLARE k text; n int; s float8;
BEGIN
  FOREACH k IN ARRAY ARRAY['sessions', 'execute', 'cursor'] LOOP
    FOREACH n IN ARRAY ARRAY[10000, 100000] LOOP
      s := b.bench(k, n);
      INSERT INTO r VALUES (k, n, s, pg_temp.hwm());
    END LOOP;
  END LOOP;
END $$;
SELECT 'operation|count|per second|peak memory (kB)';
SELECT kind, n, round(n / seconds), hwm_kb FROM r;
SELECT 'rate 100K / 10K|' || string_agg(kind || ' ' || round((r2.n / r2.seconds / (r1.n / r1.seconds))::numeric, 2), ', ')
  FROM r r1 JOIN r r2 USING (kind) WHERE r1.n = 10000 AND r2.n = 100000;
SELECT 'memory growth over the runs (kB)|' || (max(r.hwm_kb) - min(r.hwm_kb)) FROM r;
SQL
