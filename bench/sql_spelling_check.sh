#!/usr/bin/env bash
# Whether each structure finds itself whatever its spelling, through SQL:
# every structure with aromatic rings of a SMILES file (default the NCI set
# of Debian's rdkit-data) is written aromatic and Kekule by RDKit
# (bench/spelling_pairs.py), and both spellings are loaded into a
# throw-away cluster, one table each, with a vorzo index on each. Prints,
# for substructure and exact search, the share of pairs in which the one
# spelling finds the other row by row (_sub_internal, _exact_internal) and
# through the other table's index (enable_seqscan off, the row's own id),
# in both directions, and the share of pairs whose two spellings get one
# fingerprint() of every type, then every remaining case. The core's own check
# (build/bench/spelling_check, which also asks tautomer and similarity
# searches) runs first over the same pairs. Needs the extension installed
# (cmake --install) and a build (BUILD_DIR, default build/).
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

pairs=$PG_CLUSTER_DIR/pairs.tsv
input=${1:-/usr/share/RDKit/Data/NCI/first_5K.smi}
case $input in
  *.tsv) cp "$input" "$pairs" ;;
  *) /usr/bin/python3 "$root/bench/spelling_pairs.py" "$input" "$pairs" ;;
esac
[ "$(id -u)" -eq 0 ] && chown postgres: "$pairs"
echo "== the core: $build/bench/spelling_check"
"$build/bench/spelling_check" "$pairs"
echo
echo "== SQL ($(wc -l <"$pairs") pairs)"

pg_psql -q -d postgres <<SQL >/dev/null
SET client_min_messages = error;
CREATE EXTENSION vorzo;
CREATE TABLE pairs (id int, aromatic text, kekule text);
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
COPY pairs FROM '$pairs' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01');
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
END $$;
SQL

pg_psql -q -d postgres -At <<'SQL' | column -t -s '|'
SELECT 'search' AS search, 'found' AS found, 'asked' AS asked, 'share' AS share;
SELECT s, 2 * n - count(m.id), 2 * n, round(100.0 * (2 * n - count(m.id)) / (2 * n), 3) || '%'
  FROM unnest(ARRAY['sub row by row', 'sub indexed', 'exact row by row', 'exact indexed']) WITH ORDINALITY AS s(s, o)
  CROSS JOIN (SELECT count(*) AS n FROM pairs) c
  LEFT JOIN missed m ON m.search = s.s
  GROUP BY s, o, n ORDER BY o;
SELECT 'fingerprint', n - count(m.id), n, round(100.0 * (n - count(m.id)) / n, 3) || '%'
  FROM (SELECT count(*) AS n FROM pairs) c LEFT JOIN missed m ON m.search = 'fingerprint' GROUP BY n;
SQL
pg_psql -q -d postgres -At -F ' ' \
  -c "SELECT search, 'into ' || direction, 'id ' || id, 'query ' || query, 'target ' || target FROM missed ORDER BY search, id, direction"
echo "load: $(uptime)"
