#!/usr/bin/env bash
# Row-by-row SQL functions in a throw-away cluster: rows per second of the
# matches _sub_internal, _exact_internal and getsimilarity and of the
# conversions smiles, cansmiles, molfile, inchi and fingerprint over tables
# of 10K and 100K molecules, and the backend's peak memory (VmHWM) after
# each run. One
# backend runs every size, so that the memory figures show any growth; both
# tables are read once before, so that their shared pages are in the first
# figure already, and every function runs over a few rows before it is
# timed. Argument: a SMILES file (first token of each line), else
# ten built-in SMILES repeated. The extension must be installed (cmake
# --install build), or PG_BIN must point at a server tree that holds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

smiles_file=${1:-}
input="$PG_CLUSTER_DIR/smiles.txt"
if [ -n "$smiles_file" ]; then
  awk 'NF > 0 { print $1 }' "$smiles_file" >"$input"
else
  printf '%s\n' 'c1ccccc1' 'Cc1ccccc1' 'CCO' 'CC(=O)O' 'c1ccc2ccccc2c1' 'OC1=CC=CC=C1' \
    'CC(C)Cc1ccc(cc1)C(C)C(=O)O' 'CN1C=NC2=C1C(=O)N(C(=O)N2C)C' 'C1CCCCC1N' 'O=C(O)c1ccccc1O' >"$input"
fi
[ "$(id -u)" -eq 0 ] && chown postgres: "$input"

pg_psql -q -d postgres <<SQL >/dev/null
CREATE EXTENSION vorzo;
CREATE TABLE source (n serial, s text);
COPY source (s) FROM '$input';
CREATE TABLE mols_10k AS SELECT s FROM (SELECT s FROM source, generate_series(1, 100000)) AS r LIMIT 10000;
CREATE TABLE mols_100k AS SELECT s FROM (SELECT s FROM source, generate_series(1, 100000)) AS r LIMIT 100000;
SQL

pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SET search_path = vorzo, public;
SET client_min_messages = error;
CREATE TEMP TABLE r (fn text, n int, seconds float8, hwm_kb bigint);
CREATE FUNCTION pg_temp.hwm() RETURNS bigint LANGUAGE sql AS $$
  SELECT (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+)'))[1]::bigint $$;
SELECT count(*) FROM mols_10k \g /dev/null
SELECT count(*) FROM mols_100k \g /dev/null
DO $$
DECLARE
  f text;
  t text;
  started timestamptz;
  calls text[] := ARRAY[
    '_sub_internal', 'count(_sub_internal(''c1ccccc1'', s, ''''))',
    '_exact_internal', 'count(_exact_internal(''CCO'', s, ''''))',
    'getsimilarity', 'count(getsimilarity(s, ''c1ccccc1'', ''''))',
    'smiles', 'count(smiles(s))',
    'cansmiles', 'count(cansmiles(s))',
    'molfile', 'count(molfile(s))',
    'inchi', 'count(inchi(s, ''''))',
    'fingerprint', 'count(fingerprint(s, ''sim''))'];
  i int;
BEGIN
  -- Every function once over a few rows first, so that no run pays for
  -- loading the library or its tables.
  FOR i IN 1 .. array_length(calls, 1) / 2 LOOP
    EXECUTE format('SELECT %s FROM (SELECT s FROM mols_10k LIMIT 500) AS w', calls[2 * i]);
  END LOOP;
  FOR i IN 1 .. array_length(calls, 1) / 2 LOOP
    FOREACH t IN ARRAY ARRAY['mols_10k', 'mols_100k'] LOOP
      started := clock_timestamp();
      EXECUTE format('SELECT %s FROM %I', calls[2 * i], t);
      INSERT INTO r VALUES (calls[2 * i - 1], CASE t WHEN 'mols_10k' THEN 10000 ELSE 100000 END,
                            extract(epoch FROM clock_timestamp() - started), pg_temp.hwm());
    END LOOP;
  END LOOP;
END $$;
SELECT 'function|rows|rows per second|peak memory (kB)';
SELECT fn, n, round(n / seconds), hwm_kb FROM r;
SELECT 'rate 100K / 10K|' || string_agg(fn || ' ' || round((r2.n / r2.seconds / (r1.n / r1.seconds))::numeric, 2), ', ')
  FROM r r1 JOIN r r2 USING (fn) WHERE r1.n = 10000 AND r2.n = 100000;
SELECT 'memory growth from the first 10K run (kB)|' || (max(hwm_kb) - min(hwm_kb)) FROM r;
SQL
