#!/usr/bin/env bash
# Tautomer substructure searches whose chain search once outran the time
# limit, through SQL in a throw-away cluster (the extension must be
# installed: cmake --install). Prints, with the milliseconds of each
# statement (or its error) and the machine's load:
#  - C1CCCCC1 with TAU and TAU R* over a table of the first 100 structures
#    of a SMILES file (default the NCI set of Debian's rdkit-data) and a
#    polycyclic diketone whose rings only a chain search could saturate, by
#    index and by sequential scan, and the diketone alone row by row;
#  - c1ccncc1 and its Kekule spelling with TAU against a chain of n
#    saturated rings ('C' || repeat('C1CCNCC1C', n), n = 8 to 20) row by
#    row, and over the 100 structures and the chain of 20 rings by both
#    plans.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
. "$root/bench/sql_common.sh"
trap pg_cluster_stop EXIT

smiles_file=${1:-$NCI_SMILES}
[ -f "$smiles_file" ] || { echo "no SMILES file $smiles_file" >&2; exit 1; }
diketone=$DIKETONE

pg_cluster_start
input="$PG_CLUSTER_DIR/smiles.txt"
smiles_input "$smiles_file" "$input" 100

psql_at() { pg_psql -At -q -d postgres "$@"; }
psql_at <<SQL
SET client_min_messages = error;
CREATE EXTENSION vorzo;
ALTER DATABASE postgres SET search_path = public, vorzo;
CREATE TABLE t (id serial, m text);
COPY t (m) FROM '$input' $SMILES_COPY;
CREATE TABLE d (id serial, m text);
INSERT INTO d (m) SELECT m FROM t;
INSERT INTO d (m) VALUES ('$diketone');
CREATE INDEX d_idx ON d USING vorzo (m);
CREATE TABLE c (id serial, m text);
INSERT INTO c (m) SELECT m FROM t;
INSERT INTO c (m) VALUES ('C' || repeat('C1CCNCC1C', 20));
CREATE INDEX c_idx ON c USING vorzo (m);
SQL
echo "load: $(uptime)"

# One statement: its result (or the first line of its error) and its
# milliseconds as psql's timing reports them.
timed() { # label settings statement
  local out ms result
  out=$(pg_psql -At -q -d postgres -c "SET client_min_messages = error; SET max_parallel_workers_per_gather = 0; $2" \
    -c '\timing on' -c "$3" 2>&1) || true
  ms=$(sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' <<<"$out" | tail -n 1)
  result=$(grep -v '^Time:' <<<"$out" | grep -v '^Timing is on' | head -n 1)
  printf '%-44s %10s ms  %s\n' "$1" "${ms:-?}" "$result"
}

for options in 'TAU' 'TAU R*'; do
  for plan in index scan; do
    settings=$THROUGH_INDEX
    [ "$plan" = scan ] && settings=$BY_SCAN
    timed "C1CCCCC1 [$options] diketone table, $plan" "$settings" \
      "SELECT count(*) FROM d WHERE m @ ('C1CCCCC1', '$options')::sub"
  done
  timed "C1CCCCC1 [$options] diketone row" "" "SELECT _sub_internal('C1CCCCC1', '$diketone', '$options')"
done

for query in c1ccncc1 C1=CC=NC=C1; do
  for n in 8 10 12 14 16 18 20; do
    timed "$query [TAU] chain of $n rings" "" \
      "SELECT _sub_internal('$query', 'C' || repeat('C1CCNCC1C', $n), 'TAU')"
  done
  for plan in index scan; do
    settings=$THROUGH_INDEX
    [ "$plan" = scan ] && settings=$BY_SCAN
    timed "$query [TAU] chain table, $plan" "$settings" "SELECT count(*) FROM c WHERE m @ ('$query', 'TAU')::sub"
  done
done
echo "load: $(uptime)"
