#!/usr/bin/env bash
# One answer whatever the spelling and whatever the plan, through SQL: every
# structure with aromatic rings of a SMILES file (default the NCI set of
# Debian's rdkit-data) is written aromatic and Kekule by RDKit
# (bench/spelling_pairs.py) into two tables of a throw-away cluster, each
# with a vorzo index. Then:
#  - every SMARTS of a filter set (default the NIBR 2019 hit-triaging
#    filters of the same package) runs on both tables, through the index
#    and by sequential scan; printed are the filters whose hit sets differ
#    between the spellings (by scan) and those whose index and scan answers
#    differ on one table, with the number of structures concerned;
#  - per structure, the canonical SMILES, fingerprint() of every type and
#    exact search (row by row and through the other table's index, both
#    directions) are compared between the spellings.
# Needs the extension installed (cmake --install, or PG_BIN pointing at a
# server tree that holds it) and /usr/bin/python3 with RDKit.
#
#   bench/sql_filter_check.sh [SMILES_FILE [FILTER_CSV]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

smiles=${1:-/usr/share/RDKit/Data/NCI/first_5K.smi}
filter_csv=${2:-/usr/share/RDKit/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv}
pairs=$PG_CLUSTER_DIR/pairs.tsv
filters=$PG_CLUSTER_DIR/filters.csv
/usr/bin/python3 "$root/bench/spelling_pairs.py" "$smiles" "$pairs"
/usr/bin/python3 - "$filter_csv" "$filters" <<'PY'
import csv, sys
with open(sys.argv[1], newline="") as src, open(sys.argv[2], "w", newline="") as dst:
    out = csv.writer(dst)
    for n, row in enumerate(csv.DictReader(src), 1):
        out.writerow([n, row["PATTERN_NAME"], row["SMARTS"]])
PY
[ "$(id -u)" -eq 0 ] && chown postgres: "$pairs" "$filters"
started=$(date +%s)

# Tab-separated, read as CSV with a quote that never occurs: the text
# format would take the backslash of a stereo bond for an escape.
pg_psql -q -d postgres <<SQL >/dev/null
SET client_min_messages = error;
CREATE EXTENSION vorzo;
CREATE TABLE pairs (id int, aromatic text, kekule text);
COPY pairs FROM '$pairs' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
CREATE TABLE filters (n int, name text, smarts text);
COPY filters FROM '$filters' WITH (FORMAT csv);
CREATE TABLE aromatic AS SELECT id, aromatic AS m FROM pairs;
CREATE TABLE kekule AS SELECT id, kekule AS m FROM pairs;
CREATE INDEX aromatic_idx ON aromatic USING vorzo (m);
CREATE INDEX kekule_idx ON kekule USING vorzo (m);
ANALYZE;
SQL

pg_psql -q -d postgres <<'SQL' >/dev/null
SET search_path = public, vorzo;
SET client_min_messages = error;
-- The ids of the rows of one table that a condition selects by one plan,
-- or the error it raises.
CREATE FUNCTION pg_temp.selected(tab text, cond text, indexed bool, OUT ids int[], OUT error text)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', (NOT indexed)::text, true);
  PERFORM set_config('enable_indexscan', indexed::text, true);
  PERFORM set_config('enable_bitmapscan', indexed::text, true);
  EXECUTE format('SELECT array_agg(id ORDER BY id) FROM %I WHERE %s', tab, cond) INTO ids;
  ids := coalesce(ids, '{}');
EXCEPTION WHEN OTHERS THEN
  error := SQLERRM;
END $$;
CREATE TABLE hits (n int, spelling text, indexed bool, ids int[], error text);
INSERT INTO hits
  SELECT f.n, s.tab, p.indexed, r.ids, r.error
    FROM filters f, unnest(ARRAY['aromatic', 'kekule']) AS s(tab), unnest(ARRAY[false, true]) AS p(indexed),
         LATERAL pg_temp.selected(s.tab, format('m @ (%L, %L)::smarts', f.smarts, ''), p.indexed) r;

-- Per structure: canonical SMILES, fingerprints and exact search of the two
-- spellings.
CREATE TABLE differs (id int, what text);
INSERT INTO differs
  SELECT id, 'cansmiles' FROM pairs WHERE cansmiles(aromatic) IS DISTINCT FROM cansmiles(kekule);
INSERT INTO differs
  SELECT id, 'fingerprint ' || t FROM pairs, unnest(ARRAY['sim', 'sub', 'sub-res', 'sub-tau', 'full']) AS t
   WHERE fingerprint(aromatic, t) IS DISTINCT FROM fingerprint(kekule, t);
INSERT INTO differs
  SELECT id, 'exact row by row' FROM pairs
   WHERE NOT coalesce(_exact_internal(aromatic, kekule, ''), false)
      OR NOT coalesce(_exact_internal(kekule, aromatic, ''), false);
INSERT INTO differs
  SELECT p.id, 'exact indexed' FROM pairs p,
         LATERAL pg_temp.selected('kekule', format('m @ (%L, %L)::exact', p.aromatic, ''), true) k,
         LATERAL pg_temp.selected('aromatic', format('m @ (%L, %L)::exact', p.kekule, ''), true) a
   WHERE NOT (p.id = ANY (coalesce(k.ids, '{}')) AND p.id = ANY (coalesce(a.ids, '{}')));
SQL

echo "== $(pg_psql -d postgres -At -c 'SELECT count(*) FROM pairs') structures, $(pg_psql -d postgres -At -c 'SELECT count(*) FROM filters') filters"
pg_psql -q -d postgres <<'SQL'
-- Symmetric difference of two id arrays.
CREATE FUNCTION pg_temp.apart(a int[], b int[]) RETURNS int LANGUAGE sql AS $$
  SELECT count(*)::int FROM ((SELECT unnest(a) EXCEPT SELECT unnest(b)) UNION ALL
                             (SELECT unnest(b) EXCEPT SELECT unnest(a))) d
$$;
CREATE TEMP VIEW by_filter AS
  SELECT f.n, f.name, f.smarts,
         sa.ids AS a_scan, ia.ids AS a_index, sk.ids AS k_scan, ik.ids AS k_index,
         coalesce(sa.error, ia.error, sk.error, ik.error) AS error
    FROM filters f
    JOIN hits sa ON sa.n = f.n AND sa.spelling = 'aromatic' AND NOT sa.indexed
    JOIN hits ia ON ia.n = f.n AND ia.spelling = 'aromatic' AND ia.indexed
    JOIN hits sk ON sk.n = f.n AND sk.spelling = 'kekule' AND NOT sk.indexed
    JOIN hits ik ON ik.n = f.n AND ik.spelling = 'kekule' AND ik.indexed;
\pset footer off
SELECT count(*) AS filters, count(*) FILTER (WHERE error IS NOT NULL) AS refused,
       count(*) FILTER (WHERE pg_temp.apart(a_scan, k_scan) > 0) AS spellings_differ,
       coalesce(sum(pg_temp.apart(a_scan, k_scan)), 0) AS structures_apart,
       count(*) FILTER (WHERE pg_temp.apart(a_scan, a_index) + pg_temp.apart(k_scan, k_index) > 0) AS plans_differ,
       coalesce(sum(cardinality(a_scan) + cardinality(k_scan)), 0) AS hits_by_scan
  FROM by_filter;
\echo filters whose answers differ (counts: aromatic by scan / by index, Kekule by scan / by index)
SELECT n, name, cardinality(a_scan) AS a_scan, cardinality(a_index) AS a_index,
       cardinality(k_scan) AS k_scan, cardinality(k_index) AS k_index,
       pg_temp.apart(a_scan, k_scan) AS spellings_apart, smarts
  FROM by_filter
 WHERE error IS NULL AND (pg_temp.apart(a_scan, k_scan) > 0 OR a_scan <> a_index OR k_scan <> k_index)
 ORDER BY n;
\echo filters refused
SELECT n, name, left(error, 100) AS error FROM by_filter WHERE error IS NOT NULL ORDER BY n;
\echo structures whose spellings differ, per check
SELECT w.what, count(d.id) AS structures, min(d.id) AS first_id
  FROM unnest(ARRAY['cansmiles', 'fingerprint sim', 'fingerprint sub', 'fingerprint sub-res',
                    'fingerprint sub-tau', 'fingerprint full', 'exact row by row', 'exact indexed'])
       WITH ORDINALITY AS w(what, o)
  LEFT JOIN differs d ON d.what = w.what
 GROUP BY w.what, w.o ORDER BY w.o;
\echo the first three of each check
SELECT what, id, aromatic, kekule
  FROM (SELECT d.what, p.*, row_number() OVER (PARTITION BY d.what ORDER BY p.id) AS k
          FROM differs d JOIN pairs p USING (id)) f
 WHERE k <= 3 ORDER BY what, id;
SQL
echo "took $(( $(date +%s) - started )) s; load: $(cat /proc/loadavg)"
