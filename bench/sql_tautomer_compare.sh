#!/usr/bin/env bash
# Tautomer substructure search through the index against the sequential
# scan, in a throw-away cluster, over a SMILES file (first token of each
# line; default the NCI set of Debian's rdkit-data). Per query: the rows
# found through the index and by sequential scan, the rows only one of them
# finds, the WARNINGs each plan raised (a target it skipped), the rows the
# plain match cannot load and those it loads but the tautomer match row by
# row cannot (_sub_internal NULL), with the milliseconds of each plan and
# the machine's load. QUERIES overrides the queries (separated by blanks);
# EXACT_QUERIES (none by default) are run as exact tautomer searches the
# same way, _exact_internal row by row. Needs the extension installed
# (cmake --install).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
. "$root/bench/sql_common.sh"
trap pg_cluster_stop EXIT

smiles_file=${1:-$NCI_SMILES}
[ -f "$smiles_file" ] || { echo "no SMILES file $smiles_file" >&2; exit 1; }
read -r -a queries <<<"${QUERIES:-$TAUTOMER_QUERIES}"
read -r -a exact_queries <<<"${EXACT_QUERIES:-}"

pg_cluster_start
input="$PG_CLUSTER_DIR/smiles.txt"
smiles_input "$smiles_file" "$input"

psql_at() { pg_psql -At -q -d postgres "$@"; }
psql_at <<SQL
SET client_min_messages = error;
CREATE EXTENSION vorzo;
ALTER DATABASE postgres SET search_path = public, vorzo;
CREATE TABLE t (id serial, m text);
COPY t (m) FROM '$input' $SMILES_COPY;
SQL
build_log="$PG_CLUSTER_DIR/build.log"
psql_at -c "CREATE INDEX t_idx ON t USING vorzo (m)" 2>"$build_log"
echo "rows $(psql_at -c 'SELECT count(*) FROM t'), stored in the index" \
  "$(psql_at -c "SELECT vorzo.getindexstructurescount('t_idx'::regclass)")," \
  "WARNINGs of the build $(grep -c WARNING "$build_log" || true)"
echo "load: $(uptime)"

# ids of the rows a plan finds, into a file; its WARNINGs into another; the
# milliseconds on stdout.
run_plan() { # settings condition ids_file warnings_file
  local start end
  start=$(date +%s%N)
  psql_at -c "SET client_min_messages = warning; SET max_parallel_workers_per_gather = 0; $1" \
    -c "SELECT id FROM t WHERE $2 ORDER BY id" >"$3" 2>"$4" || { cat "$4" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

printf '%-12s %5s %7s %7s %9s %9s %9s %9s %10s %9s %8s %8s\n' query kind index seqscan only_idx only_seq \
  warn_idx warn_seq plain_null tau_null idx_ms seq_ms
compare() { # query kind (sub or exact) row-by-row function
  local q=$1 kind=$2 fn=$3 cond idx_ms seq_ms plain_null tau_null
  cond="m @ ('$q', 'TAU')::$kind"
  idx_ms=$(run_plan "$THROUGH_INDEX" "$cond" "$PG_CLUSTER_DIR/idx.ids" "$PG_CLUSTER_DIR/idx.warn")
  seq_ms=$(run_plan "$BY_SCAN" "$cond" "$PG_CLUSTER_DIR/seq.ids" "$PG_CLUSTER_DIR/seq.warn")
  # Rows the plain match cannot load, and rows it loads whose tautomer
  # match row by row gives NULL.
  read -r plain_null tau_null < <(psql_at -F ' ' -c "SET client_min_messages = error" -c "SELECT
    count(*) FILTER (WHERE p IS NULL), count(*) FILTER (WHERE p IS NOT NULL AND tau IS NULL)
    FROM (SELECT $fn('$q', m, '') AS p, $fn('$q', m, 'TAU') AS tau FROM t) AS r")
  printf '%-12s %5s %7d %7d %9d %9d %9d %9d %10d %9d %8d %8d\n' "$q" "$kind" \
    "$(wc -l <"$PG_CLUSTER_DIR/idx.ids")" "$(wc -l <"$PG_CLUSTER_DIR/seq.ids")" \
    "$(comm -23 <(sort "$PG_CLUSTER_DIR/idx.ids") <(sort "$PG_CLUSTER_DIR/seq.ids") | wc -l)" \
    "$(comm -13 <(sort "$PG_CLUSTER_DIR/idx.ids") <(sort "$PG_CLUSTER_DIR/seq.ids") | wc -l)" \
    "$(grep -c WARNING "$PG_CLUSTER_DIR/idx.warn" || true)" \
    "$(grep -c WARNING "$PG_CLUSTER_DIR/seq.warn" || true)" \
    "$plain_null" "$tau_null" "$idx_ms" "$seq_ms"
  # The first few rows one plan alone finds or skips, for a look.
  comm -3 <(sort "$PG_CLUSTER_DIR/idx.ids") <(sort "$PG_CLUSTER_DIR/seq.ids") | tr -d '\t' | awk 'NR <= 5' |
    while read -r id; do echo "  differs: row $id $(psql_at -c "SELECT m FROM t WHERE id = $id")"; done
  { grep -h WARNING "$PG_CLUSTER_DIR/idx.warn" "$PG_CLUSTER_DIR/seq.warn" || true; } | sort | uniq -c | awk 'NR <= 5' | sed 's/^/  /'
}
for q in "${queries[@]}"; do compare "$q" sub _sub_internal; done
for q in "${exact_queries[@]}"; do compare "$q" exact _exact_internal; done
echo "load: $(uptime)"
