#!/usr/bin/env bash
# Row-by-row SQL functions in a throw-away cluster: rows per second of the
# matches _sub_internal, _exact_internal and getsimilarity and of the
# conversions smiles, cansmiles, molfile, inchi and fingerprint over tables
# of 10K and 100K molecules, and the backend's peak memory (VmHWM) after
# each run; then the large inputs (query preparation up to 100,000 atoms,
# peak memory of a 1 KB gzip and of a 100,000-atom chain, cancel latency of
# long calls; see below). One
# backend runs every size, so that the memory figures show any growth; both
# tables are read once before, so that their shared pages are in the first
# figure already, and every function runs over a few rows before it is
# timed. Argument: a SMILES file (first token of each line), else
# ten built-in SMILES repeated. The extension must be installed (cmake
# --install build), or PG_BIN must point at a server tree that holds it.
#
# Then, with the RDKit cartridge installed (Debian's postgresql-15-rdkit,
# see bench/rdkit_cartridge.sh), a substructure match row by row over
# 100,000 text rows (ROWS) side by side with it: _sub_internal in one
# backend and in a parallel sequential scan of 4 workers, RDKit reading the
# same texts and RDKit over its mol column, rows per second as the median
# of 3 alternating rounds, the ratios, and the machine's load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
. "$root/bench/rdkit_cartridge.sh"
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
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
COPY source (s) FROM '$input' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
CREATE TABLE mols_10k AS SELECT s FROM (SELECT s FROM source, generate_series(1, 100000)) AS r LIMIT 10000;
CREATE TABLE mols_100k AS SELECT s FROM (SELECT s FROM source, generate_series(1, 100000)) AS r LIMIT 100000;
SQL

pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SET search_path = vorzo, public;
SET client_min_messages = error;
-- One backend: the functions are parallel safe, and a parallel plan would
-- count its workers' rows and memory too.
SET max_parallel_workers_per_gather = 0;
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

# Large inputs: query preparation time for chains and ring systems of 1,000,
# 10,000 and 100,000 atoms (each call prepares its query and matches one
# small target), the backend's peak memory (VmHWM, a fresh backend per input)
# for a 1 KB gzip of a million-atom SMILES and for a 100,000-atom chain, and
# the time from pg_cancel_backend to the end of the statement over 20 cancels
# at random moments in each long call. The core's own time limit is off, so
# only the cancel stops a call.
pg_psql -q -d postgres -c "UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout'"
echo
pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SET search_path = vorzo, public;
CREATE TEMP TABLE q (shape text, atoms int, text text);
INSERT INTO q SELECT 'chain', n, repeat('C', n) FROM unnest(ARRAY[1000, 10000, 100000]) AS n;
INSERT INTO q SELECT 'cyclopropanes', n, repeat('C1CC1', n / 3) FROM unnest(ARRAY[999, 9999, 99999]) AS n;
INSERT INTO q SELECT 'fused squares', n,
  (SELECT string_agg('C' || CASE WHEN i >= 3 AND (i - 3) % 2 = 0 THEN ((i - 3) / 2 % 2 + 1)::text ELSE '' END
                        || CASE WHEN i % 2 = 0 AND i + 3 < n THEN (i / 2 % 2 + 1)::text ELSE '' END, '' ORDER BY i)
     FROM generate_series(0, n - 1) AS i)
  FROM unnest(ARRAY[1000, 10000, 100000]) AS n;
CREATE TEMP TABLE p (shape text, fn text, atoms int, seconds float8);
DO $$
DECLARE
  r record;
  f text;
  i int;
  started timestamptz;
BEGIN
  -- Each shape and function once at the smallest size first, so that no
  -- figure pays for a first call.
  FOR r IN SELECT * FROM q WHERE atoms < 2000 LOOP
    FOREACH f IN ARRAY ARRAY['_smarts_internal', '_sub_internal'] LOOP
      EXECUTE format('SELECT %I(%L, %L, %L)', f, r.text, 'CCO', '');
    END LOOP;
  END LOOP;
  -- The best of three runs: a busy machine slows single runs by far more
  -- than the small sizes take.
  FOR r IN SELECT * FROM q ORDER BY shape, atoms LOOP
    FOREACH f IN ARRAY ARRAY['_smarts_internal', '_sub_internal'] LOOP
      FOR i IN 1 .. 3 LOOP
        started := clock_timestamp();
        EXECUTE format('SELECT %I(%L, %L, %L)', f, r.text, 'CCO', '');
        INSERT INTO p VALUES (r.shape, f, r.atoms, extract(epoch FROM clock_timestamp() - started));
      END LOOP;
    END LOOP;
  END LOOP;
  CREATE TEMP TABLE best AS SELECT shape, fn, atoms, min(seconds) AS seconds FROM p GROUP BY shape, fn, atoms;
END $$;
SELECT 'query preparation|atoms|seconds|us per atom|per atom / at 1,000';
SELECT b.shape || ' ' || b.fn, b.atoms, round(b.seconds::numeric, 3), round((b.seconds * 1e6 / b.atoms)::numeric, 2),
       round(((b.seconds / b.atoms) / (s.seconds / s.atoms))::numeric, 2)
  FROM best b JOIN best s ON s.shape = b.shape AND s.fn = b.fn AND s.atoms < 2000 ORDER BY b.shape, b.fn, b.atoms;
SQL

# Peak memory of a fresh backend per input, with the time the call took.
gzip_hex=$(head -c 1048576 /dev/zero | tr '\0' C | gzip -9 | od -An -v -tx1 | tr -d ' \n')
echo
echo "input|kB before|kB peak|seconds" | column -t -s '|'
for input in "1 KB gzip of 1,048,576 C|smiles(decode('$gzip_hex', 'hex'))" \
  "100,000-atom chain, smiles|smiles(repeat('C', 100000))" \
  "100,000-atom chain, SMARTS query|_smarts_internal(repeat('C', 100000), 'CCO', '')" \
  "100,001-atom chain, refused|smiles(repeat('C', 100001))"; do
  name=${input%%|*}
  call=${input#*|}
  pg_psql -q -d postgres -At <<SQL 2>/dev/null | column -t -s '|'
SET search_path = vorzo, public;
SET client_min_messages = error;
SELECT (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+)'))[1] AS before \gset
SELECT clock_timestamp() AS started \gset
SELECT $call IS NULL \g /dev/null
SELECT '$name', :before, (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+)'))[1],
       round(extract(epoch FROM clock_timestamp() - :'started')::numeric, 3);
SQL
done

# Cancels at random moments: each run waits for the call to be active, lets
# it work a random share of its given seconds, cancels it and times the
# statement's end; a run whose call ended before the cancel is not counted.
cancel_run() {
  local call=$1 tag=$2 seconds=$3 pid="" client start end sent
  pg_psql -q -d postgres -At -c "SELECT $call /* $tag */" >/dev/null 2>&1 &
  client=$!
  while [ -z "$pid" ]; do
    pid=$(pg_psql -d postgres -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%/* $tag */%' AND pid <> pg_backend_pid()")
    kill -0 "$client" 2>/dev/null || break
  done
  [ -n "$pid" ] || return 0
  sleep "$(awk -v r="$RANDOM" -v s="$seconds" 'BEGIN { printf "%.3f", s * r / 32767 }')"
  start=$(date +%s.%N)
  sent=$(pg_psql -d postgres -At -c "SELECT pg_cancel_backend($pid)" 2>/dev/null)
  wait "$client" 2>/dev/null || true
  end=$(date +%s.%N)
  [ "$sent" = t ] && awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  return 0
}
echo
echo "long call|cancels|max s|median s" | column -t -s '|'
for input in "exact query of a 100,000-atom chain|5|vorzo._exact_internal(repeat('C', 100000), 'CCO', '')" \
  "canonical SMILES of a 100,000-atom chain|5|vorzo.cansmiles(repeat('C', 100000))" \
  "SMARTS query of 100,000 atoms in rings|0.2|vorzo._smarts_internal(repeat('C1CC1', 33333), 'CCO', '')" \
  "substructure query of 100,000 atoms in benzene rings|0.4|vorzo._sub_internal(repeat('c1ccccc1', 16666), 'CCO', '')"; do
  name=${input%%|*}
  rest=${input#*|}
  seconds=${rest%%|*}
  call=${rest#*|}
  times=$(for i in $(seq 1 20); do cancel_run "$call" "cancel run $i" "$seconds"; done | sort -n)
  count=$(echo "$times" | grep -c . || true)
  echo "$name|$count|$(echo "$times" | tail -n 1)|$(echo "$times" | sed -n "$(((count + 1) / 2))p")" | column -t -s '|'
done

if ! rdkit_available; then
  echo "(the RDKit cartridge is not installed: no comparison)"
  exit 0
fi
rows=${ROWS:-100000}
echo "== substructure row by row over $rows text rows beside the RDKit cartridge; load: $(uptime)"
rdkit_install postgres
pg_psql -q -d postgres <<SQL >/dev/null
SET client_min_messages = error;
CREATE TABLE texts AS SELECT s FROM (SELECT s FROM source, generate_series(1, ($rows + 9) / 10) g
  WHERE rdkit.mol_from_smiles(s::cstring) IS NOT NULL AND vorzo.checkmolecule(s) IS NULL ORDER BY g, n) r LIMIT $rows;
CREATE TABLE rmols AS SELECT rdkit.mol_from_smiles(s::cstring) AS m FROM texts;
ALTER TABLE texts SET (parallel_workers = 4);
VACUUM ANALYZE texts, rmols;
SQL
pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SET search_path = vorzo, rdkit, public;
SET client_min_messages = error;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
CREATE TEMP TABLE f (label text, ord int, round int, seconds float8, hits bigint);
CREATE FUNCTION pg_temp.timed(label text, ord int, round int, q text, workers int) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  started timestamptz;
  hits bigint;
BEGIN
  PERFORM set_config('max_parallel_workers_per_gather', workers::text, true);
  PERFORM set_config('parallel_setup_cost', '0', true);
  PERFORM set_config('parallel_tuple_cost', '0', true);
  started := clock_timestamp();
  EXECUTE q INTO hits;
  INSERT INTO f VALUES (label, ord, round, extract(epoch FROM clock_timestamp() - started), hits);
END $$;
DO $$
DECLARE
  r int;
BEGIN
  -- Each once before, so that no round pays for loading a library or a table.
  PERFORM count(*) FROM texts WHERE _sub_internal('c1ccccc1', s, '');
  PERFORM count(*) FROM texts WHERE mol_from_smiles(s::cstring) @> 'c1ccccc1'::mol;
  PERFORM count(*) FROM rmols WHERE m @> 'c1ccccc1'::mol;
  FOR r IN 1 .. 3 LOOP
    PERFORM pg_temp.timed('vorzo _sub_internal, one backend', 1, r,
                          $q$SELECT count(*) FROM texts WHERE _sub_internal('c1ccccc1', s, '')$q$, 0);
    PERFORM pg_temp.timed('vorzo _sub_internal, 4 parallel workers', 2, r,
                          $q$SELECT count(*) FROM texts WHERE _sub_internal('c1ccccc1', s, '')$q$, 4);
    PERFORM pg_temp.timed('RDKit reading the texts, one backend', 3, r,
                          $q$SELECT count(*) FROM texts WHERE mol_from_smiles(s::cstring) @> 'c1ccccc1'::mol$q$, 0);
    PERFORM pg_temp.timed('RDKit mol column, one backend', 4, r,
                          $q$SELECT count(*) FROM rmols WHERE m @> 'c1ccccc1'::mol$q$, 0);
  END LOOP;
END $$;
CREATE TEMP TABLE m AS SELECT label, ord, percentile_disc(0.5) WITHIN GROUP (ORDER BY seconds) AS seconds,
  max(hits) AS hits, (SELECT count(*) FROM texts) AS n FROM f GROUP BY label, ord;
SELECT 'run|rows per second|hits|rate / vorzo one backend';
SELECT label, round(n / seconds), hits, round(((SELECT seconds FROM m WHERE ord = 1) / seconds)::numeric, 2)
  FROM m ORDER BY ord;
SQL
echo "load: $(uptime)"
