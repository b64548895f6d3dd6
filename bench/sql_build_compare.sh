#!/usr/bin/env bash
# Two builds of the extension side by side over real structures:
#   bash bench/sql_build_compare.sh OLD NEW
# OLD and NEW each name a PostgreSQL install holding a build of the
# extension (cmake --install): its pg_config, its bin directory or the root
# of a private copy (/opt/pg-<name>, whose server lies under
# usr/lib/postgresql/15). Each gets a throw-away cluster of its own with the
# same tables: ROWS rows (default 20,000) of a SMILES file (MOLECULES,
# default the NCI set of Debian's rdkit-data) repeated up to that size, only
# structures both builds load: with the index, spelt as in the file; without
# it, once spelt as in the file and once as RDKit's aromatic SMILES
# (/usr/bin/python3 with python3-rdkit; where it is missing, only the
# file's spelling), which writes exocyclic double bonds on aromatic atoms
# (O=c1cccc[nH]1) as many collections store them, and the structures whose
# aromatic SMILES has such a bond (about 2% of the NCI set, whose ring
# systems the aromatizer weighs form by form) in that spelling. One
# backend per build runs every statement; the statements alternate between
# the two backends query by query (the first of a pair changes from round to
# round), after one untimed pass of each (but see below). The backend's own figures of each
# statement (log_statement_stats: processor time of all its threads, user
# and system, and the elapsed time) give, per query, the medians of old and
# new, the median of the rounds' ratios new/old of the processor time and
# of the elapsed time, and the rows each build finds (a "differs" mark when
# they disagree). Groups: small index queries (exact, similarity at 0.9, a
# mass bound, a rare substructure; QUICK_ROUNDS rounds, default 21, each
# in new backends), the
# tautomer searches of bench/sql_tautomer_compare.sh through the index
# and row by row (over the first TAU_ROWS rows, default 5,000, of each
# spelling), row-by-row searches without an index (substructure, SMARTS
# [#7;R], exact, similarity) and the conversions cansmiles and
# fingerprint(m, 'sim') in each spelling (ROUNDS rounds, default 5), and the searches of bench/sql_tautomer_limits_bench.sh, which once ran
# into the time limit (LIMIT_ROUNDS rounds, default 3, without the untimed
# pass). The machine's load is printed before and after each group.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
. "$root/bench/sql_common.sh"

[ $# -eq 2 ] || { echo "usage: $0 OLD NEW (pg_config, bin directory or private root of each)" >&2; exit 2; }
rows=${ROWS:-20000}
quick_rounds=${QUICK_ROUNDS:-21}
rounds=${ROUNDS:-5}
tau_rows=${TAU_ROWS:-5000}
limit_rounds=${LIMIT_ROUNDS:-3}
smiles_file=${MOLECULES:-$NCI_SMILES}
[ -f "$smiles_file" ] || { echo "no SMILES file $smiles_file" >&2; exit 1; }

# The bin directory of an install given as pg_config, bin directory or root.
bindir_of() {
  local p=$1 c
  if [ -f "$p" ] && [ -x "$p" ]; then
    p=$("$p" --bindir)
  fi
  for c in "$p" "$p/bin" "$p/usr/lib/postgresql/15/bin"; do
    if [ -x "$c/initdb" ] && [ -x "$c/pg_config" ]; then
      echo "$c"
      return 0
    fi
  done
  echo "no PostgreSQL server in $1" >&2
  return 1
}

declare -A BIN DIR PORT IN OUT PSQL
sides="old new"
BIN[old]=$(bindir_of "$1")
BIN[new]=$(bindir_of "$2")
for side in $sides; do
  control="$("${BIN[$side]}/pg_config" --sharedir)/extension/vorzo.control"
  [ -f "$control" ] || { echo "no vorzo extension installed in ${BIN[$side]} ($control)" >&2; exit 1; }
done
PORT[old]=${PORT_BASE:-54361}
PORT[new]=$((PORT[old] + 1))

# Makes the side's cluster the one pg_cluster.sh and pg_psql work on.
use_side() {
  PG_BIN=${BIN[$1]}
  PG_PORT=${PORT[$1]}
  PG_CLUSTER_DIR=${DIR[$1]:-}
  if [ -n "$PG_CLUSTER_DIR" ]; then
    export PGHOST=$PG_CLUSTER_DIR PGPORT=$PG_PORT PGUSER=postgres
  fi
}

# A backend per side, fed through a FIFO; its output comes back through
# another, and its statement figures (LOG messages) into a file.
sessions=0
open_session() { # side
  local fd dir
  use_side "$1"
  sessions=$((sessions + 1))
  dir=$PG_CLUSTER_DIR/session$sessions
  mkdir "$dir"
  mkfifo "$dir/in" "$dir/out"
  # The client holds no end of another session's FIFOs, which would keep
  # that session's client from seeing its input end.
  (
    for fd in "${IN[@]}" "${OUT[@]}"; do
      if [ -n "$fd" ]; then eval "exec $fd>&-"; fi
    done
    pg_as_owner "$PG_BIN/psql" -X -q -At -v ON_ERROR_STOP=0 -h "$PGHOST" -p "$PGPORT" -U postgres -d bench
  ) <"$dir/in" >"$dir/out" 2>>"$PG_CLUSTER_DIR/log" &
  PSQL[$1]=$!
  exec {fd}>"$dir/in"
  IN[$1]=$fd
  exec {fd}<"$dir/out"
  OUT[$1]=$fd
  send "$1" "SET client_min_messages = log; SET max_parallel_workers_per_gather = 0; SET enable_seqscan = off; SET log_statement_stats = on" >/dev/null
  : >"$PG_CLUSTER_DIR/log"
}
close_session() { # side
  [ -n "${IN[$1]:-}" ] || return 0
  eval "exec ${IN[$1]}>&- ${OUT[$1]}<&-"
  IN[$1]=""
  OUT[$1]=""
  wait "${PSQL[$1]}" 2>/dev/null || true
}

# send SIDE STATEMENT: runs it, prints its output lines. The semicolon
# sends it before the marker: psql holds a statement until its end.
send() {
  local line
  printf '%s;\n\\echo @@end\n' "$2" >&"${IN[$1]}"
  while IFS= read -r line <&"${OUT[$1]}"; do
    [ "$line" = "@@end" ] && return 0
    echo "$line"
  done
  echo "the backend of $1 ended" >&2
  exit 1
}

stop_all() {
  local side
  for side in $sides; do
    close_session "$side"
    use_side "$side"
    pg_cluster_stop
    DIR[$side]=""
  done
  rm -rf "$work"
}

# The structures, one per line, and beside each RDKit's aromatic SMILES
# (empty where RDKit reads none): a tab-separated file for COPY.
work=$(mktemp -d /tmp/vorzo-compare.XXXXXX)
trap stop_all EXIT
smiles_input "$smiles_file" "$work/smiles.txt"
aromatic=false
if /usr/bin/python3 -c 'import rdkit' 2>/dev/null; then
  aromatic=true
  /usr/bin/python3 - "$work/smiles.txt" >"$work/aromatic.txt" <<'PY'
import sys
from rdkit import Chem, RDLogger
RDLogger.DisableLog("rdApp.*")
for line in open(sys.argv[1]):
    mol = Chem.MolFromSmiles(line.strip())
    print(Chem.MolToSmiles(mol) if mol is not None else "")
PY
else
  echo "(no python3-rdkit: the aromatic spelling is left out)"
  awk '{ print "" }' "$work/smiles.txt" >"$work/aromatic.txt"
fi
pairs=$work/pairs.txt
paste "$work/smiles.txt" "$work/aromatic.txt" >"$pairs"

for side in $sides; do
  use_side "$side"
  pg_cluster_start
  DIR[$side]=$PG_CLUSTER_DIR
done

# ---- The same tables in both clusters.
on_both() { # psql arguments, run in each cluster's database bench
  local side
  for side in $sides; do
    use_side "$side"
    pg_psql -q -At -d bench "$@"
  done
}
on_both_script() { # SQL text, run as a script in each cluster
  local side
  for side in $sides; do
    use_side "$side"
    printf '%s\n' "$1" >"$PG_CLUSTER_DIR/script.sql"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$PG_CLUSTER_DIR/script.sql"; fi
    pg_psql -q -At -d bench -f "$PG_CLUSTER_DIR/script.sql"
  done
}
for side in $sides; do
  use_side "$side"
  pg_psql -q -d postgres -c "CREATE DATABASE bench" -c "ALTER DATABASE bench SET search_path = public, vorzo" >/dev/null
  cp "$pairs" "$PG_CLUSTER_DIR/pairs.txt"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$PG_CLUSTER_DIR/pairs.txt"; fi
  pg_psql -q -d bench >/dev/null <<SQL
SET client_min_messages = error;
CREATE EXTENSION vorzo;
CREATE TABLE src (k serial, m text, a text);
COPY src (m, a) FROM '$PG_CLUSTER_DIR/pairs.txt' $SMILES_COPY;
SQL
done
# Only structures that both builds load in both spellings: the index leaves
# the others out, and a row-by-row mass or exact test stops at them with an
# error.
refused=$(on_both -c "SET client_min_messages = error" -c "SELECT k FROM src WHERE checkmolecule(m) IS NOT NULL
  OR ($aromatic AND (a IS NULL OR checkmolecule(a) IS NOT NULL))" | sort -un | paste -sd, -)
on_both -c "DELETE FROM src WHERE k IN (${refused:-0})" >/dev/null
chain="'C' || repeat('C1CCNCC1C', 12)"
on_both_script "$(cat <<SQL
SET client_min_messages = error;
CREATE TABLE t AS SELECT row_number() OVER ()::int AS id, m
  FROM (SELECT m FROM src, generate_series(0, ($rows - 1) / (SELECT count(*) FROM src)) g ORDER BY g, k) s LIMIT $rows;
-- Row by row: the same rows, and the same structures in the aromatic
-- spelling.
CREATE TABLE s AS SELECT * FROM t;
CREATE TABLE sa AS SELECT row_number() OVER ()::int AS id, a AS m
  FROM (SELECT a FROM src, generate_series(0, ($rows - 1) / (SELECT count(*) FROM src)) g WHERE $aromatic ORDER BY g, k) s
  LIMIT $rows;
-- An aromatic atom with a double bond out of its ring: c(=O), c=N, n(=O),
-- [n+](=O) and the like.
CREATE TABLE sx AS
  WITH x AS (SELECT k, a FROM src WHERE a ~ '[cnosp][0-9]*\(?=|=[cnosp]|\[[cnosp][^]]*\][0-9]*\(?=|=\[[cnosp]')
  SELECT row_number() OVER ()::int AS id, a AS m
    FROM (SELECT a FROM x, generate_series(0, ($rows - 1) / greatest(1, (SELECT count(*) FROM x))) g ORDER BY g, k) y
    LIMIT $rows;
CREATE INDEX t_idx ON t USING vorzo (m);
-- The tables of bench/sql_tautomer_limits_bench.sh: 100 structures with
-- the diketone, and with a chain of saturated rings.
CREATE TABLE d AS SELECT id, m FROM t WHERE id <= 100;
INSERT INTO d VALUES (0, '$DIKETONE');
CREATE INDEX d_idx ON d USING vorzo (m);
CREATE TABLE c AS SELECT id, m FROM t WHERE id <= 100;
INSERT INTO c VALUES (0, 'C' || repeat('C1CCNCC1C', 20));
CREATE INDEX c_idx ON c USING vorzo (m);
VACUUM ANALYZE;
SQL
)" >/dev/null
echo "rows: $(on_both -c "SELECT count(*) FROM t" | paste -sd/ -) (old/new), refused by either build: $(echo "${refused}" | awk -F, '{ print ($0 == "" ? 0 : NF) }') of $(grep -c . "$work/smiles.txt"), aromatic spelling: $aromatic, with an exocyclic double bond on an aromatic atom: $(use_side old; pg_psql -At -d bench -c "SELECT count(DISTINCT m) FROM sx") structures"
echo "old: ${BIN[old]} ($(use_side old; pg_psql -At -d bench -c "SELECT vorzo.getversion()"))"
echo "new: ${BIN[new]} ($(use_side new; pg_psql -At -d bench -c "SELECT vorzo.getversion()"))"

# ---- A backend per side.
for side in $sides; do open_session "$side"; done

# timed SIDE STATEMENT: "cpu_ms elapsed_ms result" of one statement, from
# the backend's statistics (all its threads; "- -" and the error when it
# failed).
timed() {
  local log=${DIR[$1]}/log result figures
  result=$(send "$1" "$2" | tail -n 1)
  figures=$(awk '/ s user, .* s system, .* s elapsed/ && !/\[/ { gsub(/!/, ""); u = $1; s = $4; e = $7 }
                 END { if (u != "") printf "%.3f %.3f", (u + s) * 1000, e * 1000 }' "$log")
  if [ -z "$figures" ]; then
    figures="- -"
    result=$(grep -m 1 ERROR "$log" | sed 's/^ERROR: *//; s/|/:/g' || true)
  fi
  : >"$log"
  echo "$figures ${result:-none}"
}

figures=${DIR[old]}/figures.txt
: >"$figures"
load() { uptime | sed 's/.*load average: //'; }

# untimed QUERIES: one pass of each statement on both sides.
untimed() {
  local label statement side
  while IFS='|' read -r label statement; do
    [ -n "$label" ] || continue
    for side in $sides; do timed "$side" "$statement" >/dev/null; done
  done <<<"$1"
}

# group TITLE ROUNDS QUERIES [cold | fresh]: QUERIES holds
# "label|statement" lines. "cold" leaves out the untimed pass; "fresh"
# starts each round in new backends, each after an untimed pass, so that
# what one backend's placement costs (a few per cent on statements of a few
# milliseconds) varies from round to round.
group() {
  local title=$1 n=$2 queries=$3 mode=${4:-} label statement round first second side f old_f new_f
  echo "== $title ($n rounds$([ "$mode" = fresh ] && echo ", new backends each")); load before: $(load)"
  [ "$mode" = cold ] || untimed "$queries"
  for round in $(seq 1 "$n"); do
    if [ "$mode" = fresh ]; then
      for side in $sides; do
        close_session "$side"
        open_session "$side"
      done
      untimed "$queries"
    fi
    first=old second=new
    if [ $((round % 2)) -eq 0 ]; then first=new second=old; fi
    while IFS='|' read -r label statement; do
      [ -n "$label" ] || continue
      for side in $first $second; do
        f=$(timed "$side" "$statement")
        if [ "$side" = old ]; then old_f=$f; else new_f=$f; fi
      done
      printf '%s|%s|%s|%s|%s\n' "$title" "$label" "$round" "$old_f" "$new_f" >>"$figures"
    done <<<"$queries"
  done
  summary "$title"
  echo "   load after: $(load)"
}

# The medians of a group's figures: old and new processor ms, the median of
# the rounds' ratios new/old of processor and elapsed time, the rows found.
summary() {
  awk -F'|' -v g="$1" '
    function median(a, k,   i, j, t) {
      for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    $1 == g {
      if (!($2 in seen)) { seen[$2] = 1; order[++nq] = $2 }
      split($4, o, " "); split($5, n, " ")
      q = $2
      if (o[1] == "-" || n[1] == "-") {
        failed[q] = (o[1] == "-" ? "old: " substr($4, 5) : "") (o[1] == "-" && n[1] == "-" ? "; " : "") \
                    (n[1] == "-" ? "new: " substr($5, 5) : "")
        next
      }
      k = ++count[q]
      oc[q, k] = o[1]; nc[q, k] = n[1]
      cr[q, k] = o[1] > 0 ? n[1] / o[1] : 1; wr[q, k] = o[2] > 0 ? n[2] / o[2] : 1
      hits_old[q] = o[3]; hits_new[q] = n[3]
    }
    END {
      printf "   %-50s %10s %10s %9s %9s %9s %9s\n", "query", "old ms", "new ms", "cpu n/o", "wall n/o", "rows old", "rows new"
      for (i = 1; i <= nq; i++) {
        q = order[i]; k = count[q]
        if (k == 0) { printf "   %-50s failed: %s\n", q, failed[q]; continue }
        for (j = 1; j <= k; j++) { a[j] = oc[q, j]; b[j] = nc[q, j]; c[j] = cr[q, j]; d[j] = wr[q, j] }
        mark = hits_old[q] == hits_new[q] ? "" : " differs"
        printf "   %-50s %10.2f %10.2f %9.3f %9.3f %9s %9s%s%s\n", q, median(a, k), median(b, k), median(c, k), median(d, k),
               hits_old[q], hits_new[q], mark, failed[q] != "" ? " (failed in some rounds: " failed[q] ")" : ""
      }
    }' "$figures"
}

exact_query='NC1=CC2=C(C=C1)C(=O)C3=C(C=CC=C3)C2=O'
sim_query='OC1=C(C=CC2=CC=CN=C12)[CH](NC3=CC=CC=C3)C4=CC=CC=C4'

group "small index queries over $rows rows" "$quick_rounds" "$(cat <<EOF
exact|SELECT count(*) FROM t WHERE m @ ('$exact_query', '')::exact
similarity 0.9|SELECT count(*) FROM t WHERE m @ (0.9, 1, '$sim_query', '')::sim
mass < 120|SELECT count(*) FROM t WHERE m @< '120'::mass
rare substructure (carbazole)|SELECT count(*) FROM t WHERE m @ ('c1ccc2c(c1)[nH]c1ccccc12', '')::sub
EOF
)" fresh

spellings="s|as in the file"
$aromatic && spellings+=$'\n'"sa|aromatic"
if $aromatic && [ "$(on_both -c "SELECT count(*) > 0 FROM sx" | sort -u)" = t ]; then
  spellings+=$'\n'"sx|aromatic, exocyclic ="
fi
tau_index="" tau_rows_queries=""
for q in $TAUTOMER_QUERIES; do
  tau_index+="$q|SELECT count(*) FROM t WHERE m @ ('$q', 'TAU')::sub"$'\n'
done
while IFS='|' read -r tab spelling; do
  for q in $TAUTOMER_QUERIES; do
    tau_rows_queries+="$q, $tau_rows rows $spelling|SELECT count(*) FROM $tab WHERE id <= $tau_rows AND m @ ('$q', 'TAU')::sub"$'\n'
  done
  tau_rows_queries+="exact tautomer, $tau_rows rows $spelling|SELECT count(*) FROM $tab WHERE id <= $tau_rows AND m @ ('$exact_query', 'TAU')::exact"$'\n'
done <<<"$spellings"
group "tautomer searches through the index over $rows rows" "$rounds" "$tau_index$(cat <<EOF
exact tautomer|SELECT count(*) FROM t WHERE m @ ('$exact_query', 'TAU')::exact
EOF
)"

group "tautomer searches row by row" "$rounds" "$tau_rows_queries"

row_queries=""
while IFS='|' read -r tab spelling; do
  row_queries+="$(cat <<EOF
substructure c1ccccc1 $spelling|SELECT count(*) FROM $tab WHERE m @ ('c1ccccc1', '')::sub
SMARTS [#7;R] $spelling|SELECT count(*) FROM $tab WHERE m @ ('[#7;R]', '')::smarts
exact $spelling|SELECT count(*) FROM $tab WHERE m @ ('$exact_query', '')::exact
similarity 0.9 $spelling|SELECT count(*) FROM $tab WHERE m @ (0.9, 1, '$sim_query', '')::sim
cansmiles $spelling|SELECT count(cansmiles(m)) FROM $tab
fingerprint sim $spelling|SELECT count(fingerprint(m, 'sim')) FROM $tab
EOF
)"$'\n'
done <<<"$spellings"
group "row by row without an index over $rows rows" "$rounds" "$row_queries"

# Each can take up to the time limit (60 s) in older builds: no untimed
# pass, LIMIT_ROUNDS rounds.
group "tautomer searches that once ran into the time limit" "$limit_rounds" "$(cat <<EOF
C1CCCCC1 TAU, diketone table (index)|SELECT count(*) FROM d WHERE m @ ('C1CCCCC1', 'TAU')::sub
C1CCCCC1 TAU R*, diketone table (index)|SELECT count(*) FROM d WHERE m @ ('C1CCCCC1', 'TAU R*')::sub
c1ccncc1 TAU, chain table (index)|SELECT count(*) FROM c WHERE m @ ('c1ccncc1', 'TAU')::sub
C1CCCCC1 TAU, the diketone|SELECT _sub_internal('C1CCCCC1', '$DIKETONE', 'TAU')
C1CCCCC1 TAU R*, the diketone|SELECT _sub_internal('C1CCCCC1', '$DIKETONE', 'TAU R*')
c1ccncc1 TAU, a chain of 12 rings|SELECT _sub_internal('c1ccncc1', $chain, 'TAU')
EOF
)" cold

echo "load at the end: $(load)"
