#!/usr/bin/env bash
# Search across several servers: three shard servers and a coordinator
# (scripts/shards.sh) beside one ordinary server holding the same rows under
# one vorzo index, over the public structures and, when Debian's rdkit-data
# is installed, its NCI file. Checks that every search through the
# coordinator finds the ids the ordinary server finds, with its condition
# sent to the shards and all shards scanning at once (reaction searches
# too, through a foreign table of reactions); that conversions in the
# select list and orderings give the same values; that an insert through
# the coordinator is found by the next search; that a query that does not
# load fails with the shard's own error text; and that a search with a
# shard down fails naming that shard's server, and succeeds again once it
# is back. Prints "ok ..." or "FAILED ..." per check and exits
# non-zero when one failed. Needs the extension installed (cmake --install).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SHARDS_DIR=${SHARDS_TEST_DIR:-/tmp/vorzo-shard-test.$$}
export SHARDS_PORT=${SHARDS_PORT:-55460}
export PG_PORT=${PG_PORT:-55459}
. "$root/scripts/shards.sh"
work=$(mktemp -d /tmp/vorzo-shard-input.XXXXXX)
trap 'shards_stop; pg_cluster_stop; rm -rf "$work"' EXIT

nci=/usr/share/RDKit/Data/NCI/first_5K.smi
cat "$root/samples/public_structures.smi" >"$work/structures.smi"
[ -f "$nci" ] && cat "$nci" >>"$work/structures.smi"

shards_start 3 >/dev/null
shards_load "$work/structures.smi" >"$work/load.log" 2>&1 || { cat "$work/load.log"; exit 1; }

# The ordinary server: the same rows with the same ids (the load numbers
# the lines in file order from 1), one index.
pg_cluster_start
pg_psql -q -d postgres -c "CREATE DATABASE vorzo_one" -c "ALTER DATABASE vorzo_one SET search_path = public, vorzo" >/dev/null
awk 'NF > 0 && $1 !~ /^#/ { n++; s = $1; gsub(/\\/, "&&", s); print n "\t" s }' "$work/structures.smi" \
  | pg_psql -q -d vorzo_one -c "CREATE EXTENSION vorzo" -c "CREATE TABLE structures (id bigint, m text)" \
    -c "COPY structures (id, m) FROM STDIN" -c "CREATE INDEX ON structures USING vorzo (m)" \
    -c "ANALYZE structures" >"$work/one.log" 2>&1 || { cat "$work/one.log"; exit 1; }

coordinator() { shard_psql coordinator -At "$@"; }
one() { pg_psql -q -d vorzo_one -At "$@"; }
# The error a statement ends with, as psql shows it in terse form.
error_of() { "$@" -v VERBOSITY=terse 2>&1 >/dev/null || true; }

failed=0
check() {
  local name=$1
  shift
  if "$@"; then echo "ok $name"; else
    echo "FAILED $name"
    failed=1
  fi
}
same_nonempty() { [ -n "$1" ] && [ "$1" = "$2" ]; }
# Whether each shard plans the remote SQL of a coordinator's plan, as the
# cursor postgres_fdw declares for it, with the shard's vorzo index.
shards_use_index() {
  local i sql
  for i in 1 2 3; do
    sql=$(sed -n "s/^ *Remote SQL: \(.* FROM public.structures_$i .*\)$/\1/p" <<<"$1")
    shard_psql "$i" -At -c "SET search_path = pg_catalog" -c "BEGIN" \
      -c "EXPLAIN (COSTS OFF) DECLARE c CURSOR FOR $sql" | grep -q "Index Scan using structures_${i}_m" || return 1
  done
}

rows=$(coordinator -c "SELECT count(*) FROM structures")
echo "# $rows structures on 3 shards: $(for i in 1 2 3; do shard_psql "$i" -At -c "SELECT count(*) FROM structures_$i"; done | paste -sd' ')"
check "every structure stored as written in the file (bond directions too)" \
  [ "$(coordinator -c "SELECT m FROM structures ORDER BY id" | md5sum)" \
    = "$(awk 'NF > 0 && $1 !~ /^#/ { print $1 }' "$work/structures.smi" | md5sum)" ]
check "every shard holds rows" [ "$(for i in 1 2 3; do shard_psql "$i" -At -c "SELECT count(*) > 0 FROM structures_$i"; done | sort -u)" = t ]

# One search per operator and kind of query.
searches=(
  "substructure|m @ ('c1ccccc1', '')::sub"
  "substructure, two rings|m @ ('c1ccc2ccccc2c1', '')::sub"
  "tautomer substructure|m @ ('OC1=NC=CC(=O)N1', 'TAU')::sub"
  "SMARTS|m @ ('[#7;R]', '')::smarts"
  "exact|m @ ('CC(=O)Oc1ccccc1C(=O)O', '')::exact"
  "tautomer exact|m @ ('CC(O)=CC(C)=O', 'TAU')::exact"
  "gross formula|m @ ('>=', 'C10 N2')::gross"
  "mass below|m @< '60'::mass"
  "mass above and below, id range|m @> '300'::mass AND m @< '310'::mass AND id > 100"
  "similarity|m @ (0.7, 1, 'CC(=O)Oc1ccccc1C(=O)O', 'tanimoto')::sim"
)
for entry in "${searches[@]}"; do
  name=${entry%%|*}
  cond=${entry#*|}
  ids=$(coordinator -c "SELECT id FROM structures WHERE $cond ORDER BY id")
  echo "# $name: $(wc -w <<<"$ids") hits"
  check "$name: the ids of one server" same_nonempty "$ids" "$(one -c "SELECT id FROM structures WHERE $cond ORDER BY id")"
  plan=$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) SELECT id FROM structures WHERE $cond")
  check "$name: an async foreign scan per shard" [ "$(grep -c 'Async Foreign Scan' <<<"$plan")" = 3 ]
  check "$name: the condition in every shard's remote SQL, none on the coordinator" \
    [ "$(grep -c 'Remote SQL: SELECT id FROM public.structures_[123] WHERE .*OPERATOR(vorzo.@' <<<"$plan")" = 3 \
    -a "$(grep -c 'Filter:' <<<"$plan")" = 0 ]
  check "$name: every shard runs its remote SQL through its index" shards_use_index "$plan"
done
# Reaction searches through a foreign table on a shard.
reactions="CREATE TABLE reactions (id int, x text);
INSERT INTO reactions VALUES (1, 'CC(=O)O.OCC>>CC(=O)OCC.O'), (2, 'CCO>>CC=O'), (3, 'CC(C)=O>>CC(C)O'),
  (4, 'c1ccccc1.O[N+]([O-])=O>>[O-][N+](=O)c1ccccc1.O'), (5, 'c1ccccc1.BrBr>>Brc1ccccc1.Br'),
  (6, 'CC(=O)Cl.Nc1ccccc1>>CC(=O)Nc1ccccc1.Cl'), (7, 'C=CC=C.C=C>>C1CCC=CC1'), (8, '[O-][N+](=O)c1ccccc1>>Nc1ccccc1');
CREATE INDEX ON reactions USING vorzo (x vorzo.reaction_ops);"
shard_psql 1 -c "$reactions" >/dev/null
one -c "$reactions" >/dev/null
coordinator -c "CREATE FOREIGN TABLE reactions (id int, x text) SERVER shard_1" >/dev/null
for cond in "x @ ('c1ccccc1>>', '')::rsub" "x @ ('[OX2H1]>>', '')::rsmarts" "x @ ('CCO>>CC=O', '')::rexact"; do
  sql="SELECT id FROM reactions WHERE $cond ORDER BY id"
  check "$cond: the ids of one server" same_nonempty "$(coordinator -c "$sql")" "$(one -c "$sql")"
  check "$cond: the condition in the shard's remote SQL" \
    grep -q 'Remote SQL: SELECT id FROM public.reactions WHERE .*OPERATOR(vorzo.@)' <<<"$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) $sql")"
done

echo "# the plan of a substructure search through the coordinator:"
coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) SELECT id FROM structures WHERE m @ ('c1ccccc1', '')::sub" | sed 's/^/# /'

# Conversions in the select list, a ranking and counts.
listed="SELECT id, cansmiles(m), getsimilarity(m, 'c1ccccc1O', 'tanimoto') FROM structures
        WHERE m @ ('c1ccccc1O', '')::sub ORDER BY id"
check "cansmiles and getsimilarity in the select list: the values of one server" \
  same_nonempty "$(coordinator -c "$listed")" "$(one -c "$listed")"
ranked="SELECT id, getsimilarity(m, 'c1ccccc1O', 'tanimoto') AS s FROM structures
        WHERE m @ (0.5, 1, 'c1ccccc1O', 'tanimoto')::sim ORDER BY s DESC, id LIMIT 10"
check "ranking by getsimilarity: the rows of one server" same_nonempty "$(coordinator -c "$ranked")" "$(one -c "$ranked")"
check "ranking by getsimilarity: the ordering in every shard's remote SQL" \
  [ "$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) $ranked" | grep -c 'Remote SQL: .* WHERE .* ORDER BY vorzo.getsimilarity(m,')" = 3 ]
ordered="SELECT id FROM structures WHERE m @ ('C1CCCCC1', '')::sub ORDER BY cansmiles(m), id LIMIT 5"
check "ordering by cansmiles: the rows of one server" same_nonempty "$(coordinator -c "$ordered")" "$(one -c "$ordered")"
check "ordering by cansmiles: evaluated on the shards" \
  [ "$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) $ordered" | grep -c 'Remote SQL: .* ORDER BY vorzo.cansmiles(m)')" = 3 ]
counted="SELECT count(*) FROM structures WHERE m @ ('c1ccccc1', '')::sub"
check "count(*): the count of one server" same_nonempty "$(coordinator -c "$counted")" "$(one -c "$counted")"
plan=$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) $counted")
check "count(*): the condition on the shards, which send bare rows at once" \
  [ "$(grep -c 'Remote SQL: SELECT NULL FROM public.structures_[123] WHERE .*OPERATOR(vorzo.@)' <<<"$plan")" = 3 \
  -a "$(grep -c 'Async Foreign Scan' <<<"$plan")" = 3 ]
per_shard=0
for i in 1 2 3; do
  plan=$(coordinator -c "EXPLAIN (VERBOSE, COSTS OFF) SELECT count(*) FROM structures_$i WHERE m @ ('c1ccccc1', '')::sub")
  check "count(*) of shard $i's partition: the aggregate on the shard" \
    grep -q "Remote SQL: SELECT count(\*) FROM public.structures_$i WHERE" <<<"$plan"
  per_shard=$((per_shard + $(coordinator -c "SELECT count(*) FROM structures_$i WHERE m @ ('c1ccccc1', '')::sub")))
done
check "count(*) of the partitions add up to the table's" [ "$per_shard" = "$(coordinator -c "$counted")" ]

# Prepared searches: a query text as a parameter, in a statement run more
# often than the plan cache plans it anew by default (a generic plan would
# keep the row constructor, and match on the coordinator), and a whole
# query value as a parameter in a generic plan.
runs=()
for i in 1 2 3 4 5 6 7; do runs+=(-c "EXECUTE by_text('C')"); done
prepared=$(coordinator -c "PREPARE by_text(text) AS SELECT count(*) FROM structures WHERE m @ (\$1, '')::sub" "${runs[@]}" \
  -c "EXPLAIN (VERBOSE, COSTS OFF) EXECUTE by_text('C')" -c "SET plan_cache_mode = force_generic_plan" \
  -c "PREPARE by_value(sub) AS SELECT count(*) FROM structures WHERE m @ \$1" \
  -c "EXPLAIN (VERBOSE, COSTS OFF) EXECUTE by_value(('c1ccccc1', ''))" -c "EXECUTE by_value(('c1ccccc1', ''))")
check "a prepared search by query text: the condition on the shards at its eighth run" \
  [ "$(grep -c "Remote SQL: SELECT NULL FROM public.structures_[123] WHERE .*'(C,\"\")'::vorzo.sub" <<<"$prepared")" = 3 ]
check "a prepared search by query value in a generic plan: the parameter on the shards" \
  [ "$(grep -c 'Remote SQL: SELECT NULL FROM public.structures_[123] WHERE .*OPERATOR(vorzo.@) \$1::vorzo.sub' <<<"$prepared")" = 3 ]
check "prepared searches: the counts of one server" \
  [ "$(grep -Ex '[0-9]+' <<<"$prepared" | sort -u | paste -sd' ')" \
    = "$(one -c "$counted" -c "SELECT count(*) FROM structures WHERE m @ ('C', '')::sub" | sort -u | paste -sd' ')" ]

# An insert through the coordinator goes to one shard and its index.
new="m @ ('FC(F)(F)C1(CC1)C#CC1(CC1)C(F)(F)F', '')::exact"
check "the new structure is not there before" [ -z "$(coordinator -c "SELECT id FROM structures WHERE $new")" ]
coordinator -c "INSERT INTO structures VALUES (9000001, 'FC(F)(F)C1(CC1)C#CC1(CC1)C(F)(F)F')" >/dev/null
check "an insert through the coordinator is found by the next search" \
  [ "$(coordinator -c "SELECT id FROM structures WHERE $new")" = 9000001 ]
home=$(coordinator -c "SELECT tableoid::regclass FROM structures WHERE id = 9000001")
check "the inserted row is found through its shard's index" \
  [ "$(shard_psql "${home#structures_}" -At -c "SET enable_seqscan = off" -c "SELECT id FROM $home WHERE $new")" = 9000001 ]

# A query that does not load: the shard's error, unchanged.
for bad in "m @ ('C1CC', '')::sub" "m @ ('[#7;', '')::smarts" "m @ ('C1CC', '')::exact"; do
  shown=$(error_of coordinator -c "SELECT id FROM structures WHERE $bad")
  echo "# $bad: $shown"
  check "$bad: the error text of one server" same_nonempty "$shown" "$(error_of one -c "SELECT id FROM structures WHERE $bad")"
done

# A shard that is down fails the search, naming its server; in a session
# that used it before, too; once it is back the search succeeds again.
stop_2="\\! $PG_BIN/pg_ctl -D $(shard_dir 2)/data -m fast -w -t 600 stop >/dev/null"
session=$(shard_psql coordinator -At -v ON_ERROR_STOP=0 -v VERBOSITY=terse -c "$counted" -c "$stop_2" -c "$counted" 2>&1 || true)
echo "# a session that had used shard 2: $(tail -n 1 <<<"$session")"
check "shard 2 stopped in a session that used it: the search fails naming shard_2" \
  grep -q '^ERROR: .*"shard_2"' <<<"$session"
shown=$(error_of coordinator -c "$counted")
echo "# a new session: $shown"
check "shard 2 down: a new session's search fails with the connection error naming shard_2" \
  [ "$shown" = 'ERROR:  could not connect to server "shard_2"' ]
check "shard 2 down: a search that needs only the other shards still runs" \
  [ -n "$(coordinator -c "SELECT count(*) FROM structures_1 WHERE m @ ('c1ccccc1', '')::sub")" ]
shard_server_start 2
check "shard 2 back: the search succeeds with the count of one server" \
  [ "$(coordinator -c "$counted")" = "$(one -c "$counted")" ]

if [ $failed -ne 0 ]; then
  echo "shard tests: FAILED"
  exit 1
fi
echo "shard tests: passed"
