#!/usr/bin/env bash
# Whether each structure finds itself whatever its spelling, through SQL:
# every structure with aromatic rings of a SMILES file (default the NCI set
# of Debian's rdkit-data) is written aromatic and Kekule by RDKit
# (bench/spelling_pairs.py), and both spellings are loaded into a
# throw-away cluster, one table each, with a vorzo index on each. Prints,
# for substructure and exact search, the share of pairs in which the one
# spelling finds the other row by row (_sub_internal, _exact_internal) and
# through the other table's index (enable_seqscan off, the row's own id),
# in both directions, the share of pairs whose two spellings get one
# fingerprint() of every type and one cansmiles(), and, over every
# structure of the file that checkmolecule() passes, the share whose
# cansmiles() and molfile() keep its gross(); then every remaining case.
# The core's own check (build/bench/spelling_check, which also asks
# tautomer and similarity searches) runs first over the same pairs and
# file. Needs the extension installed (cmake --install) and a build
# (BUILD_DIR, default build/).
#
# A file ending in .tsv is taken as the pairs themselves (id, aromatic and
# Kekule spelling, as bench/quinoid_pairs.py writes them).
#
#   bench/sql_spelling_check.sh [SMILES_FILE | PAIRS_TSV]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

smiles_file=${1:-/usr/share/RDKit/Data/NCI/first_5K.smi}
pairs=$PG_CLUSTER_DIR/pairs.tsv
structures=$PG_CLUSTER_DIR/structures.tsv
# The pairs, and each structure with a number of its own: the lines of a
# SMILES file, or the aromatic spellings of a file of pairs.
case $smiles_file in
  *.tsv)
    cp "$smiles_file" "$pairs"
    awk -F '\t' 'NF > 1 { printf "%d\t%s\n", NR, $2 }' "$smiles_file" >"$structures"
    core_structures=()
    ;;
  *)
    /usr/bin/python3 "$root/bench/spelling_pairs.py" "$smiles_file" "$pairs"
    awk 'NF > 0 { printf "%d\t%s\n", NR, $1 }' "$smiles_file" >"$structures"
    core_structures=("$smiles_file")
    ;;
esac
[ "$(id -u)" -eq 0 ] && chown postgres: "$pairs" "$structures"
echo "== the core: $build/bench/spelling_check"
"$build/bench/spelling_check" "$pairs" 20 "${core_structures[@]}"
echo
echo "== SQL ($(wc -l <"$pairs") pairs)"

pg_psql -q -d postgres <<SQL >/dev/null
SET client_min_messages = error;
CREATE EXTENSION vorzo;
CREATE TABLE pairs (id int, aromatic text, kekule text);
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
COPY pairs FROM '$pairs' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
CREATE TABLE structures (id int, m text);
COPY structures FROM '$structures' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
CREATE TABLE aromatic AS SELECT id, aromatic AS m FROM pairs;
CREATE TABLE kekule AS SELECT id, kekule AS m FROM pairs;
CREATE INDEX aromatic_idx ON aromatic USING vorzo (m);
CREATE INDEX kekule_idx ON kekule USING vorzo (m);
SQL

pg_psql -q -d postgres <<'SQL' >/dev/null
SET search_path = public, vorzo;
SET client_min_messages = error;
CREATE TABLE missed (search text, direction text, id int, query text, target text);
-- The ids of the rows of one table that a condition selects through the
-- table's index.
CREATE FUNCTION pg_temp.indexed(tab text, cond text) RETURNS int[] LANGUAGE plpgsql AS $$
DECLARE
  ids int[];
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  EXECUTE format('SELECT array_agg(id) FROM %I WHERE %s', tab, cond) INTO ids;
  RETURN coalesce(ids, '{}');
END $$;
DO $$
DECLARE
  p record;
  k text;
  d int;
  q text;
  t text;
  tab text;
BEGIN
  FOR p IN SELECT * FROM pairs ORDER BY id LOOP
    IF EXISTS (SELECT 1 FROM unnest(ARRAY['sim', 'sub', 'sub-res', 'sub-tau', 'full']) AS f(type)
               WHERE fingerprint(p.aromatic, f.type) IS DISTINCT FROM fingerprint(p.kekule, f.type)) THEN
      INSERT INTO missed VALUES ('fingerprint', 'both', p.id, p.aromatic, p.kekule);
    END IF;
    IF cansmiles(p.aromatic) IS NULL OR cansmiles(p.aromatic) IS DISTINCT FROM cansmiles(p.kekule) THEN
      INSERT INTO missed VALUES ('canonical', 'both', p.id, p.aromatic, p.kekule);
    END IF;
    FOR d IN 0 .. 1 LOOP
      q := CASE WHEN d = 0 THEN p.aromatic ELSE p.kekule END;
      t := CASE WHEN d = 0 THEN p.kekule ELSE p.aromatic END;
      tab := CASE WHEN d = 0 THEN 'kekule' ELSE 'aromatic' END;
      IF NOT coalesce(_sub_internal(q, t, ''), false) THEN
        INSERT INTO missed VALUES ('sub row by row', tab, p.id, q, t);
      END IF;
      IF NOT coalesce(_exact_internal(q, t, ''), false) THEN
        INSERT INTO missed VALUES ('exact row by row', tab, p.id, q, t);
      END IF;
      FOREACH k IN ARRAY ARRAY['sub', 'exact'] LOOP
        IF NOT p.id = ANY (pg_temp.indexed(tab, format('m @ (%L, %L)::%s', q, '', k))) THEN
          INSERT INTO missed VALUES (k || ' indexed', tab, p.id, q, t);
        END IF;
      END LOOP;
    END LOOP;
  END LOOP;
  -- The gross formula of every structure the index would store, kept by
  -- its canonical SMILES and its molfile.
  FOR p IN SELECT * FROM structures WHERE checkmolecule(m) IS NULL ORDER BY id LOOP
    IF gross(cansmiles(p.m)) IS DISTINCT FROM gross(p.m) THEN
      INSERT INTO missed VALUES ('gross of cansmiles', 'file', p.id, p.m, cansmiles(p.m));
    END IF;
    IF gross(molfile(p.m)) IS DISTINCT FROM gross(p.m) THEN
      INSERT INTO missed VALUES ('gross of molfile', 'file', p.id, p.m, '');
    END IF;
  END LOOP;
END $$;
SQL

pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SELECT 'search' AS search, 'found' AS found, 'asked' AS asked, 'share' AS share;
SELECT s, 2 * n - count(m.id), 2 * n, round(100.0 * (2 * n - count(m.id)) / (2 * n), 3) || '%'
  FROM unnest(ARRAY['sub row by row', 'sub indexed', 'exact row by row', 'exact indexed']) WITH ORDINALITY AS s(s, o)
  CROSS JOIN (SELECT count(*) AS n FROM pairs) c
  LEFT JOIN missed m ON m.search = s.s
  GROUP BY s, o, n ORDER BY o;
SELECT s, n - count(m.id), n, round(100.0 * (n - count(m.id)) / n, 3) || '%'
  FROM unnest(ARRAY['fingerprint', 'canonical']) WITH ORDINALITY AS s(s, o)
  CROSS JOIN (SELECT count(*) AS n FROM pairs) c
  LEFT JOIN missed m ON m.search = s.s
  GROUP BY s, o, n ORDER BY o;
SELECT s, n - count(m.id), n, round(100.0 * (n - count(m.id)) / n, 3) || '%'
  FROM unnest(ARRAY['gross of cansmiles', 'gross of molfile']) WITH ORDINALITY AS s(s, o)
  CROSS JOIN (SELECT count(*) AS n FROM structures WHERE vorzo.checkmolecule(m) IS NULL) c
  LEFT JOIN missed m ON m.search = s.s
  GROUP BY s, o, n ORDER BY o;
SQL
pg_psql -q -d postgres -At -F ' ' \
  -c "SELECT search, 'into ' || direction, 'id ' || id, 'query ' || query, 'target ' || target FROM missed ORDER BY search, id, direction"
echo "load: $(uptime)"
