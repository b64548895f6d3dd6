#!/usr/bin/env bash
# The price of the search operators for the planner, in a throw-away
# cluster: the microseconds one planner cost unit takes here (a serial
# sequential scan of 2M integers against its estimated cost), then per
# operator the microseconds of one row-by-row call over a table of
# molecules (5,000 NCI structures of Debian's rdkit-data, or the file
# given; reactions from a built-in set) and the COST that price comes to in
# units of cpu_operator_cost, beside the COST the install script declares;
# and per table size the time of a few-hit substructure search by index
# and by sequential scan with the planner's estimates of both. Prints the
# machine's load: the figures drift with it. The extension must be
# installed (cmake --install build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
molecules=${1:-/usr/share/RDKit/Data/NCI/first_5K.smi}
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

input="$PG_CLUSTER_DIR/molecules.txt"
if [ -f "$molecules" ]; then
  awk 'NF > 0 && $1 !~ /^#/ { print $1 }' "$molecules" >"$input"
else
  printf '%s\n' 'c1ccccc1' 'Cc1ccccc1' 'CCO' 'CC(=O)O' 'c1ccc2ccccc2c1' 'OC1=CC=CC=C1' \
    'CC(C)Cc1ccc(cc1)C(C)C(=O)O' 'CN1C=NC2=C1C(=O)N(C(=O)N2C)C' 'C1CCCCC1N' 'O=C(O)c1ccccc1O' >"$input"
fi
[ "$(id -u)" -eq 0 ] && chown postgres: "$input"

echo "load: $(uptime)"
pg_psql -q -d postgres -At <<SQL | column -t -s '|'
SET client_min_messages = error;
SET max_parallel_workers_per_gather = 0;
SET jit = off;
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE TABLE source (m text);
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
COPY source FROM '$input' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
DELETE FROM source WHERE m IS NULL OR checkmolecule(m) IS NOT NULL;
CREATE TABLE mols AS SELECT m FROM source, generate_series(1, 2) LIMIT 5000;
CREATE TABLE rxns AS SELECT r AS x FROM unnest(ARRAY['CCO>>CC=O', 'CC(=O)O.OCC>>CC(=O)OCC', 'c1ccccc1>>c1ccccc1[N+](=O)[O-]',
    'C=CC=C.C=C>>C1CCC=CC1', 'CC(=O)Cl.NC>>CC(=O)NC', 'CCBr.[OH-]>>CCO', 'OC1CCCCC1>>O=C1CCCCC1',
    'c1ccccc1Br.OB(O)c1ccccc1>>c1ccc(cc1)-c1ccccc1', 'CC=C.O>>CC(C)O', 'C#C.Cl>>C=CCl']) r, generate_series(1, 200);
CREATE TABLE ints AS SELECT g AS id FROM generate_series(1, 2000000) g;
VACUUM ANALYZE ints, mols, rxns;
CREATE FUNCTION pg_temp.ms(q text, n int) RETURNS float8 LANGUAGE plpgsql AS \$\$
DECLARE started timestamptz; c bigint;
BEGIN
  EXECUTE q INTO c;
  started := clock_timestamp();
  FOR i IN 1..n LOOP EXECUTE q INTO c; END LOOP;
  RETURN extract(epoch FROM clock_timestamp() - started) * 1000 / n;
END \$\$;
CREATE FUNCTION pg_temp.cost(q text) RETURNS float8 LANGUAGE plpgsql AS \$\$
DECLARE plan json;
BEGIN
  EXECUTE 'EXPLAIN (FORMAT JSON) ' || q INTO plan;
  RETURN (plan->0->'Plan'->>'Total Cost')::float8;
END \$\$;
CREATE TEMP TABLE unit AS
SELECT pg_temp.ms('SELECT count(*) FROM ints WHERE id = -1', 5) * 1000
       / pg_temp.cost('SELECT count(*) FROM ints WHERE id = -1') AS us;
SELECT 'one planner cost unit (us)|' || round(us::numeric, 2) FROM unit;
SELECT 'operator|us per call|COST from it|declared COST';
SELECT cond, round(m.us::numeric, 1), round(m.us / (u.us * current_setting('cpu_operator_cost')::float8) / 1000) * 1000,
       (SELECT procost FROM pg_proc WHERE proname = fn AND pronamespace = 'vorzo'::regnamespace LIMIT 1)
  FROM unit u, LATERAL (
    SELECT c.cond, c.fn, pg_temp.ms(format('SELECT count(*) FROM %s WHERE %s', c.tab, c.cond), 1) * 1000
                         / CASE c.tab WHEN 'mols' THEN (SELECT count(*) FROM mols) ELSE (SELECT count(*) FROM rxns) END AS us
      FROM (VALUES ('mols', \$\$m @ ('c1ccccc1', '')::sub\$\$, 'matchsub'), ('mols', \$\$m @ ('CCO', '')::exact\$\$, 'matchexact'),
                   ('mols', \$\$m @ ('[NX3;H2]c', '')::smarts\$\$, 'matchsmarts'),
                   ('mols', \$\$m @ ('=', 'C8 H10 N4 O2')::gross\$\$, 'matchgross'),
                   ('mols', \$\$m @< '100'::mass\$\$, 'matchmassless'),
                   ('mols', \$\$m @ (0.5, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim\$\$, 'matchsim'),
                   ('rxns', \$\$x @ ('c1ccccc1>>', '')::rsub\$\$, 'matchrsub'),
                   ('rxns', \$\$x @ ('CCO>>CC=O', '')::rexact\$\$, 'matchrexact'),
                   ('rxns', \$\$x @ ('[OX2H1]>>', '')::rsmarts\$\$, 'matchrsmarts')) c (tab, cond, fn)) m;
SELECT 'rows|index ms|sequential ms|estimated index cost|estimated sequential cost';
DO \$\$
DECLARE n int;
BEGIN
  FOREACH n IN ARRAY ARRAY[1, 2, 5, 20, 100, 1000, 5000] LOOP
    EXECUTE format('CREATE TABLE t%s AS SELECT m FROM mols LIMIT %s', n, n);
    EXECUTE format('CREATE INDEX ON t%s USING vorzo (m)', n);
    EXECUTE format('ANALYZE t%s', n);
  END LOOP;
END \$\$;
CREATE TEMP TABLE sizes AS SELECT unnest(ARRAY[1, 2, 5, 20, 100, 1000, 5000]) AS n;
CREATE FUNCTION pg_temp.timed(n int, indexed bool, OUT ms float8, OUT cost float8) LANGUAGE plpgsql AS \$\$
DECLARE q text := format(\$q\$SELECT count(*) FROM t%s WHERE m @ ('C1CCCCC1N', '')::sub\$q\$, n);
BEGIN
  PERFORM set_config('enable_seqscan', (NOT indexed)::text, true);
  PERFORM set_config('enable_indexscan', indexed::text, true);
  ms := pg_temp.ms(q, CASE WHEN n >= 1000 THEN 2 ELSE 20 END);
  cost := pg_temp.cost(q);
END \$\$;
SELECT n, round(i.ms::numeric, 3), round(s.ms::numeric, 3), round(i.cost::numeric), round(s.cost::numeric)
  FROM sizes, pg_temp.timed(n, true) i, pg_temp.timed(n, false) s ORDER BY n;
SQL
echo "load: $(uptime)"
