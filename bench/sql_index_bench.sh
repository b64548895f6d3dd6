#!/usr/bin/env bash
# SQL benchmark of the index access method in a throw-away cluster. Prints:
# CREATE INDEX seconds of molecule indexes with "nthreads" 1, 0 and 4 and the
# ratios t(1)/t(4) and t(0)/t(1); single-row inserts per second; per query
# of a table (every strategy, similarity at 0.6 and 0.9) the milliseconds
# and hits with the index and with a sequential scan, and for screened
# queries the index pages read beside the sections, the query's set
# fingerprint bits, the slices ANDed and the candidates; the same for
# reaction indexes (build with "nthreads" 1 and 4, RSUB, RSMARTS, REXACT);
# and the backend's peak memory. Sizes 10K and 100K (SIZES overrides).
# Then the write path side by side with the RDKit cartridge (Debian's
# postgresql-15-rdkit, loaded into the throw-away cluster as a plain schema)
# over the same rows, with the machine's load beside each figure: 1,000
# single-row autocommit INSERTs into 10K- and 100K-row indexed tables
# (RDKit parsing the SMILES in the INSERT, into a GiST index), alternating
# rounds; 8 sessions inserting at once against one; COPY of 100K rows into
# a table that has the index against CREATE INDEX over the same rows; and
# CREATE INDEX over BUILD_SIZES rows (default 100K and 1M) with "nthreads"
# 1 and 4 beside the toolkit's own single-thread record rate
# (build/bench/molecule_record_bench) and RDKit's mol column plus GiST
# build. PARTS selects "queries", "writes" or both (the default).
# MOLECULES names a SMILES file (structure first on each line; default the
# NCI set of Debian's rdkit-data, else a built-in set), REACTIONS a reaction
# SMILES file (default a built-in set); rows are repeated up to the size.
# Needs the extension installed (cmake --install) and a build (BUILD_DIR,
# default build/) with the test library.
#
# With the argument "rdkit" it runs side by side with the RDKit cartridge
# instead (Debian's postgresql-15-rdkit, see bench/rdkit_cartridge.sh): the
# same rows (the NCI file, or MOLECULES, repeated to each size of SIZES,
# default 100K and 1M, ids renumbered; only structures both read), a vorzo
# index built with "nthreads" 4 beside an RDKit mol column with its GiST
# index and Morgan bit vectors with theirs; per query the median of 3 rounds
# (each round times vorzo with nthreads 4 and RDKit one after the other,
# then vorzo with nthreads 1) of substructure, SMARTS, similarity at 0.7
# and exact searches through the indexes, the hits, the ratios RDKit /
# vorzo, their median, and each query's growth from one size to the next;
# the machine's load before and after each size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mode=${1:-}
if [ "$mode" = "rdkit" ]; then
  sizes=${SIZES:-"100000 1000000"}
else
  sizes=${SIZES:-"10000 100000"}
fi
parts=${PARTS:-"queries writes"}
build_sizes=${BUILD_SIZES:-"100000 1000000"}
molecules=${MOLECULES:-/usr/share/RDKit/Data/NCI/first_5K.smi}
reactions=${REACTIONS:-}
. "$root/scripts/pg_cluster.sh"
. "$root/bench/rdkit_cartridge.sh"
export PG_CLUSTER_OPTIONS="-c max_wal_size=10GB -c checkpoint_timeout=1h -c shared_buffers=1GB -c maintenance_work_mem=1GB"
trap pg_cluster_stop EXIT
pg_cluster_start

if [ "$mode" = "rdkit" ]; then
  rdkit_available || { echo "the RDKit cartridge is not installed (postgresql-15-rdkit)" >&2; exit 1; }
  . "$root/bench/sql_index_compare.sh"
  exit 0
fi
mkdir -p "$PG_CLUSTER_DIR/lib"
cp "$build/postgres/vorzo_test.so" "$PG_CLUSTER_DIR/lib/"
[ "$(id -u)" -eq 0 ] && chown -R postgres: "$PG_CLUSTER_DIR/lib"
pg_psql -q -d postgres -c "ALTER SYSTEM SET dynamic_library_path = '\$libdir:$PG_CLUSTER_DIR/lib'" \
  -c "SELECT pg_reload_conf()" >/dev/null

# The structures, one per line.
mol_file=$PG_CLUSTER_DIR/molecules.txt
if [ -f "$molecules" ]; then
  awk 'NF > 0 && $1 !~ /^#/ { print $1 }' "$molecules" >"$mol_file"
else
  printf '%s\n' 'CCO' 'c1ccccc1' 'Cc1ccccc1' 'OC(=O)c1ccccc1' 'CC(=O)Oc1ccccc1C(=O)O' 'CN1C=NC2=C1C(=O)N(C(=O)N2C)C' \
    'CC(C)Cc1ccc(cc1)C(C)C(=O)O' 'c1ccc2ccccc2c1' 'NCC(=O)O' 'CCN(CC)CC' >"$mol_file"
fi
rxn_file=$PG_CLUSTER_DIR/reactions.txt
if [ -n "$reactions" ] && [ -f "$reactions" ]; then
  awk 'NF > 0 && $1 !~ /^#/ { print $1 }' "$reactions" >"$rxn_file"
else
  printf '%s\n' 'CCO>>CC=O' 'CC(=O)O.OCC>>CC(=O)OCC' 'c1ccccc1>>c1ccccc1[N+](=O)[O-]' 'C=CC=C.C=C>>C1CCC=CC1' \
    'CC(=O)Cl.NC>>CC(=O)NC' 'CCBr.[OH-]>>CCO' 'OC1CCCCC1>>O=C1CCCCC1' 'c1ccccc1Br.OB(O)c1ccccc1>>c1ccc(cc1)-c1ccccc1' \
    'CC=C.O>>CC(C)O' 'C#C.Cl>>C=CCl' >"$rxn_file"
fi
[ "$(id -u)" -eq 0 ] && chown postgres: "$mol_file" "$rxn_file"

psql_at() { pg_psql -At -q -d bench "$@"; }
pg_psql -q -d postgres -c "CREATE DATABASE bench" -c "ALTER DATABASE bench SET search_path = public, vorzo" \
  -c "ALTER DATABASE bench SET client_min_messages = warning" >/dev/null
psql_at >/dev/null <<SQL
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE TABLE mol_source (m text);
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
\copy mol_source FROM '$mol_file' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01')
-- Only structures that load: the index leaves the others out, and the
-- sequential mass tests would stop at them with an error.
DELETE FROM mol_source WHERE m IS NULL OR checkmolecule(m) IS NOT NULL;
CREATE TABLE rxn_source (x text);
\copy rxn_source FROM '$rxn_file' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01')
CREATE FUNCTION screen(regclass, text, text, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_screen' LANGUAGE C STRICT;
-- Milliseconds and rows of a count over a condition, with the index or
-- with a sequential scan.
CREATE FUNCTION timed(tab text, cond text, indexed bool, OUT ms numeric, OUT hits bigint) LANGUAGE plpgsql AS \$\$
DECLARE
  started timestamptz;
BEGIN
  PERFORM set_config('enable_seqscan', CASE WHEN indexed THEN 'off' ELSE 'on' END, true);
  PERFORM set_config('enable_indexscan', CASE WHEN indexed THEN 'on' ELSE 'off' END, true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  started := clock_timestamp();
  EXECUTE format('SELECT count(*) FROM %s WHERE %s', tab, cond) INTO hits;
  ms := round(extract(epoch FROM clock_timestamp() - started)::numeric * 1000, 1);
END \$\$;
CREATE FUNCTION index_pages(regclass) RETURNS bigint LANGUAGE sql AS
  \$\$ SELECT idx_blks_hit + idx_blks_read FROM pg_statio_user_indexes WHERE indexrelid = \$1 \$\$;
SQL

seconds() { # statement -> seconds it took
  local start end
  start=$(date +%s.%N)
  psql_at -c "SET search_path = public, vorzo" -c "SET client_min_messages = error" -c "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

fill() { # table source column n
  psql_at -c "DROP TABLE IF EXISTS $1" \
    -c "CREATE TABLE $1 (id serial, $3 text)" \
    -c "INSERT INTO $1 ($3) SELECT $3 FROM (SELECT $3, row_number() OVER () AS k FROM $2) s,
          generate_series(0, ($4 - 1) / (SELECT count(*) FROM $2)) g
        ORDER BY g, k LIMIT $4" -c "VACUUM ANALYZE $1" >/dev/null
}

# Queries: label | condition (the molecule column is m, the reaction one x).
mol_queries=$(cat <<'EOF2'
sub benzene|m @ ('c1ccccc1', '')::sub
sub few hits|m @ ('C1CCC2(CC1)CCCCC2', '')::sub
sub nitro|m @ ('[N+](=O)[O-]', '')::sub
smarts OH|m @ ('[OX2H]', '')::smarts
smarts R2|m @ ('[C;R2]', '')::smarts
smarts r5|m @ ('[r5]', '')::smarts
exact|m @ ('CC(=O)Oc1ccccc1C(=O)O', '')::exact
exact tautomer|m @ ('CC(=O)Oc1ccccc1C(=O)O', 'TAU')::exact
gross >= C20|m @ ('>=', 'C20')::gross
gross = C9 H8 O4|m @ ('=', 'C9 H8 O4')::gross
mass < 150|m @< '150'::mass
mass 180..181|m @> '180'::mass AND m @< '181'::mass
sim 0.6|m @ (0.6, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim
sim 0.9|m @ (0.9, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim
EOF2
)
rxn_queries=$(cat <<'EOF2'
rsub C=O|x @ ('C=O>>', '')::rsub
rsub aryl|x @ ('c1ccccc1>>', '')::rsub
rsmarts|x @ ('[#6][OH]>>[#6]=O', '')::rsmarts
rexact|x @ ('CCO>>CC=O', '')::rexact
EOF2
)

query_table() { # table index queries
  printf '  %-20s %10s %10s %8s %8s %8s %6s %6s %8s %10s\n' query "index ms" "seq ms" hits "seq hits" pages sections bits anded candidates
  while IFS='|' read -r label cond; do
    [ -z "$label" ] && continue
    psql_at -c "SELECT timed('$1', \$q\$$cond\$q\$, true)" >/dev/null
    pg_psql -q -d bench -c "SELECT pg_stat_force_next_flush()" >/dev/null
    before=$(psql_at -c "SELECT index_pages('$2')")
    indexed=$(psql_at -F ' ' -c "SELECT * FROM timed('$1', \$q\$$cond\$q\$, true)")
    pg_psql -q -d bench -c "SELECT pg_stat_force_next_flush()" >/dev/null
    after=$(psql_at -c "SELECT index_pages('$2')")
    sequential=$(psql_at -F ' ' -c "SELECT * FROM timed('$1', \$q\$$cond\$q\$, false)")
    screen="- - - -"
    case "$cond" in
      *::sub|*::smarts|*::rsub|*::rsmarts)
        type=$(echo "$cond" | sed 's/.*:://' | tr a-z A-Z)
        query=$(echo "$cond" | sed "s/^[^(]*('\([^']*\)'.*/\1/")
        screen=$(psql_at -c "SELECT regexp_replace(screen('$2', '$type', \$q\$$query\$q\$, ''),
                   'query_bits=([0-9]+) sections=([0-9]+) anded_slices=([0-9]+) candidates=([0-9]+)', '\2 \1 \3 \4')")
        ;;
    esac
    read -r ims ihits <<<"$indexed"
    read -r sms shits <<<"$sequential"
    read -r sections bits anded candidates <<<"$screen"
    printf '  %-20s %10s %10s %8s %8s %8s %6s %6s %8s %10s\n' "$label" "$ims" "$sms" "$ihits" "$shits" \
      "$((after - before))" "$sections" "$bits" "$anded" "$candidates"
  done <<<"$3"
}

# Molecule indexes need the molecule operator class of the install script.
have_molecules=$(psql_at -c "SELECT count(*) FROM pg_opclass WHERE opcname = 'molecule_ops'")
case " $parts " in *" queries "*) ;; *) sizes="" ;; esac
for n in $sizes; do
  if [ "$have_molecules" = "0" ]; then
    echo "== molecules: not in this build (no molecule operator class)"
  else
    echo "== molecules: $n rows"
    fill mols mol_source m "$n"
    declare -A t
    for threads in 1 0 4; do
      t[$threads]=$(seconds "DROP INDEX IF EXISTS mols_idx; CREATE INDEX mols_idx ON mols USING vorzo (m) WITH (nthreads = $threads)")
    done
    echo "  CREATE INDEX seconds: nthreads 1: ${t[1]}, 0: ${t[0]}, 4: ${t[4]};" \
      "t(1)/t(4) = $(echo "${t[1]} ${t[4]}" | awk '{ printf "%.2f", $1 / $2 }')," \
      "t(0)/t(1) = $(echo "${t[0]} ${t[1]}" | awk '{ printf "%.2f", $1 / $2 }')," \
      "rows/s with 4 threads: $(echo "$n ${t[4]}" | awk '{ printf "%.0f", $1 / $2 }')"
    inserts=200
    start=$(date +%s.%N)
    for _ in $(seq 1 4); do
      psql_at -c "SET search_path = public, vorzo" -c "SET client_min_messages = error" \
        -c "DO \$\$ BEGIN FOR i IN 1..$((inserts / 4)) LOOP
              INSERT INTO mols (m) SELECT m FROM mol_source OFFSET (i * 7) % (SELECT count(*) FROM mol_source) LIMIT 1;
            END LOOP; END \$\$" >/dev/null
    done
    end=$(date +%s.%N)
    echo "  single-row inserts/s: $(echo "$start $end $inserts" | awk '{ printf "%.0f", $3 / ($2 - $1) }')"
    query_table mols mols_idx "$mol_queries"
    # One backend runs every indexed query and reports its peak memory.
    {
      echo "SET search_path = public, vorzo;"
      while IFS='|' read -r label cond; do
        [ -n "$label" ] && echo "SELECT timed('mols', \$q\$$cond\$q\$, true);"
      done <<<"$mol_queries"
      echo "SELECT (regexp_match(pg_read_file('/proc/' || pg_backend_pid() || '/status'), 'VmHWM:\s+(\d+ kB)'))[1];"
    } >"$PG_CLUSTER_DIR/memory.sql"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$PG_CLUSTER_DIR/memory.sql"
    echo "  peak memory of a backend running every indexed query: $(psql_at -f "$PG_CLUSTER_DIR/memory.sql" | tail -n 1)"
  fi
  echo "== reactions: $n rows"
  fill rxns rxn_source x "$n"
  r1=$(seconds "DROP INDEX IF EXISTS rxns_idx; CREATE INDEX rxns_idx ON rxns USING vorzo (x reaction_ops) WITH (nthreads = 1)")
  r4=$(seconds "DROP INDEX IF EXISTS rxns_idx; CREATE INDEX rxns_idx ON rxns USING vorzo (x reaction_ops) WITH (nthreads = 4)")
  echo "  CREATE INDEX seconds: nthreads 1: $r1, 4: $r4; t(1)/t(4) = $(echo "$r1 $r4" | awk '{ printf "%.2f", $1 / $2 }')"
  query_table rxns rxns_idx "$rxn_queries"
done

case " $parts " in *" writes "*) ;; *) exit 0 ;; esac

# ---- The write path beside the RDKit cartridge.
load() { uptime | sed 's/.*load average: \([0-9.]*\).*/load \1/'; }
ratio() { echo "$1 $2" | awk '{ printf "%.2f", ($2 > 0 ? $1 / $2 : 0) }'; }
rate() { echo "$1 $2" | awk '{ printf "%.0f", ($2 > 0 ? $1 / $2 : 0) }'; }

# The cartridge's install script as a plain script in a schema of its own:
# the @= operators lose their COMMUTATOR and NEGATOR lines, which the
# server refuses since 15.8.
rdkit_sql=$(ls "$(pg_config --sharedir)"/extension/rdkit--*.sql 2>/dev/null | sort -V | tail -n 1 || true)
have_rdkit=0
if [ -n "$rdkit_sql" ] && [ -f "$(pg_config --pkglibdir)/rdkit.so" ]; then
  awk '/^CREATE OPERATOR @= \(/ { inop = 1 } inop && /COMMUTATOR|NEGATOR/ { next } inop && /\);/ { inop = 0 }
       /^\\echo|^\\quit/ { next } { gsub("MODULE_PATHNAME", "$libdir/rdkit"); print }' "$rdkit_sql" \
    >"$PG_CLUSTER_DIR/rdkit.sql"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$PG_CLUSTER_DIR/rdkit.sql"
  psql_at -c "CREATE SCHEMA rdkit" -c "SET search_path = rdkit" -f "$PG_CLUSTER_DIR/rdkit.sql" >/dev/null 2>&1 \
    && have_rdkit=1
fi
if [ "$have_molecules" = "0" ]; then
  echo "== writes: not in this build (no molecule operator class)"
  exit 0
fi
echo "== writes (RDKit cartridge: $([ $have_rdkit = 1 ] && echo "$rdkit_sql" || echo "not installed"))"
sp="SET search_path = public, vorzo, rdkit"
# Rows both read: what RDKit cannot parse is left out of both sides.
psql_at -c "$sp" -c "CREATE TABLE w_source (id serial, m text)" -c "INSERT INTO w_source (m) SELECT m FROM mol_source" >/dev/null
[ $have_rdkit = 1 ] && psql_at -c "$sp" -c "SET client_min_messages = error" \
  -c "DELETE FROM w_source WHERE mol_from_smiles(m::cstring) IS NULL" >/dev/null
nsrc=$(psql_at -c "SELECT count(*) FROM w_source")
psql_at -c "ALTER TABLE w_source ADD PRIMARY KEY (id)" -c "CREATE SEQUENCE pick" >/dev/null

# Tables of n rows with the index: w_v_<n> (vorzo) and w_r_<n> (RDKit).
fill_pair() { # n
  psql_at -c "$sp" -c "SET client_min_messages = error" \
    -c "CREATE TABLE w_v_$1 (id serial, m text)" \
    -c "INSERT INTO w_v_$1 (m) SELECT m FROM w_source, generate_series(1, ($1 + $nsrc - 1) / $nsrc) g ORDER BY g, id LIMIT $1" \
    -c "CREATE INDEX ON w_v_$1 USING vorzo (m) WITH (nthreads = 4)" >/dev/null
  [ $have_rdkit = 1 ] && psql_at -c "$sp" -c "SET client_min_messages = error" \
    -c "CREATE TABLE w_r_$1 (id serial, m mol)" \
    -c "INSERT INTO w_r_$1 (m) SELECT mol_from_smiles(m::cstring) FROM w_v_$1" \
    -c "CREATE INDEX ON w_r_$1 USING gist (m)" >/dev/null
  return 0
}

# A script of single-row INSERTs of the source rows from first on.
insert_script() { # file table first count rdkit
  awk -v t="$2" -v first="$3" -v n="$4" -v r="$5" -v sp="$sp" 'BEGIN { print sp ";"; print "SET client_min_messages = error;" }
    NR >= first && NR < first + n { gsub("\047", "\047\047", $0)
      if (r) print "INSERT INTO " t " (m) VALUES (mol_from_smiles(\047" $0 "\047::cstring));"
      else print "INSERT INTO " t " (m) VALUES (\047" $0 "\047);" }' "$PG_CLUSTER_DIR/w_source.txt" >"$1"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$1"
  return 0
}
# One structure a line, as written: the text format would double the
# backslash of a cis/trans bond, and the INSERT script and the record
# bench read the file as plain SMILES.
psql_at -c "COPY (SELECT m FROM w_source ORDER BY id) TO '$PG_CLUSTER_DIR/w_source.txt' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01')"
timed_file() { # file -> seconds
  local start end
  start=$(date +%s.%N)
  pg_psql -q -d bench -f "$1" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

echo "-- 1,000 single-row INSERTs (autocommit), two alternating rounds of 500"
declare -A ins_rate
for n in 10000 100000; do
  fill_pair "$n"
  tv=0; tr=0
  for round in 0 1; do
    insert_script "$PG_CLUSTER_DIR/iv.sql" "w_v_$n" $((1 + round * 500)) 500 0
    t=$(timed_file "$PG_CLUSTER_DIR/iv.sql"); tv=$(echo "$tv $t" | awk '{ print $1 + $2 }')
    if [ $have_rdkit = 1 ]; then
      insert_script "$PG_CLUSTER_DIR/ir.sql" "w_r_$n" $((1 + round * 500)) 500 1
      t=$(timed_file "$PG_CLUSTER_DIR/ir.sql"); tr=$(echo "$tr $t" | awk '{ print $1 + $2 }')
    fi
  done
  ins_rate[$n]=$(rate 1000 "$tv")
  line="  $n rows: vorzo ${ins_rate[$n]}/s"
  [ $have_rdkit = 1 ] && line="$line, RDKit GiST $(rate 1000 "$tr")/s, vorzo/RDKit $(ratio "$tr" "$tv")"
  echo "$line; $(load)"
done
echo "  100K-row rate / 10K-row rate: $(ratio "${ins_rate[100000]}" "${ins_rate[10000]}")"

echo "-- sessions inserting at once into the 100K-row table (pgbench, single-row INSERTs)"
cat >"$PG_CLUSTER_DIR/pv.sql" <<SQL
$sp;
INSERT INTO w_v_100000 (m) SELECT m FROM w_source WHERE id = (SELECT nextval('pick') % $nsrc + 1);
SQL
cat >"$PG_CLUSTER_DIR/pr.sql" <<SQL
$sp;
INSERT INTO w_r_100000 (m) SELECT mol_from_smiles(m::cstring) FROM w_source WHERE id = (SELECT nextval('pick') % $nsrc + 1);
SQL
[ "$(id -u)" -eq 0 ] && chown postgres: "$PG_CLUSTER_DIR/pv.sql" "$PG_CLUSTER_DIR/pr.sql"
tps() { # script clients transactions-per-client
  pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c "$2" -j "$2" -t "$3" -f "$1" bench 2>&1 |
    sed -n 's/^tps = \([0-9.]*\).*/\1/p' | head -n 1 | awk '{ printf "%.0f", $1 }'
}
v1=$(tps "$PG_CLUSTER_DIR/pv.sql" 1 800); v8=$(tps "$PG_CLUSTER_DIR/pv.sql" 8 100)
line="  vorzo: 1 session ${v1}/s, 8 sessions ${v8}/s in all, ratio $(ratio "$v8" "$v1")"
if [ $have_rdkit = 1 ]; then
  r1=$(tps "$PG_CLUSTER_DIR/pr.sql" 1 800); r8=$(tps "$PG_CLUSTER_DIR/pr.sql" 8 100)
  line="$line; RDKit: 1 session ${r1}/s, 8 sessions ${r8}/s, ratio $(ratio "$r8" "$r1")"
fi
echo "$line; $(load)"

echo "-- COPY of 100K rows into a table with the index, against CREATE INDEX over the same rows (nthreads 4)"
psql_at -c "$sp" -c "SET client_min_messages = error" \
  -c "COPY (SELECT m FROM w_v_100000 ORDER BY id LIMIT 100000) TO '$PG_CLUSTER_DIR/copy.txt'" \
  -c "CREATE TABLE c_v (m text)" -c "CREATE INDEX c_v_idx ON c_v USING vorzo (m) WITH (nthreads = 4)" >/dev/null
tc=$(seconds "COPY c_v FROM '$PG_CLUSTER_DIR/copy.txt'")
tb=$(seconds "DROP INDEX c_v_idx; CREATE INDEX c_v_idx ON c_v USING vorzo (m) WITH (nthreads = 4)")
line="  vorzo: COPY $(rate 100000 "$tc") rows/s, CREATE INDEX $(rate 100000 "$tb") rows/s, COPY/CREATE INDEX $(ratio "$tb" "$tc")"
if [ $have_rdkit = 1 ]; then
  psql_at -c "$sp" -c "SET client_min_messages = error" -c "CREATE TABLE c_r (m mol)" \
    -c "CREATE INDEX c_r_idx ON c_r USING gist (m)" >/dev/null
  trc=$(seconds "SET search_path = public, rdkit; COPY c_r FROM '$PG_CLUSTER_DIR/copy.txt'")
  trb=$(seconds "SET search_path = public, rdkit; DROP INDEX c_r_idx; CREATE INDEX c_r_idx ON c_r USING gist (m)")
  line="$line; RDKit: COPY $(rate 100000 "$trc") rows/s, GiST build $(rate 100000 "$trb") rows/s"
fi
echo "$line; $(load)"

echo "-- CREATE INDEX (the toolkit's own single-thread record rate beside)"
toolkit=$("$build/bench/molecule_record_bench" "$PG_CLUSTER_DIR/w_source.txt" 20000 2>/dev/null |
  awk '$1 == "single" && $2 == 20000 { print $3 }')
echo "  toolkit single-thread records/s: ${toolkit:-?}; $(load)"
for n in $build_sizes; do
  psql_at -c "$sp" -c "CREATE TABLE b_$n (id serial, m text)" \
    -c "INSERT INTO b_$n (m) SELECT m FROM w_source, generate_series(1, ($n + $nsrc - 1) / $nsrc) g ORDER BY g, id LIMIT $n" \
    -c "VACUUM ANALYZE b_$n" >/dev/null
  t1=$(seconds "CREATE INDEX b_${n}_idx ON b_$n USING vorzo (m) WITH (nthreads = 1)")
  l1=$(load)
  t4=$(seconds "DROP INDEX b_${n}_idx; CREATE INDEX b_${n}_idx ON b_$n USING vorzo (m) WITH (nthreads = 4)")
  l4=$(load)
  psql_at -c "DROP INDEX b_${n}_idx" >/dev/null
  echo "  $n rows: nthreads 1 ${t1} s ($(rate "$n" "$t1") rows/s, toolkit rate / that $(ratio "${toolkit:-0}" "$(rate "$n" "$t1")"); $l1)," \
    "nthreads 4 ${t4} s ($(rate "$n" "$t4") rows/s; $l4), t(1)/t(4) $(ratio "$t1" "$t4")"
  if [ $have_rdkit = 1 ]; then
    tm=$(seconds "SET search_path = public, rdkit; CREATE TABLE b_r_$n AS SELECT id, mol_from_smiles(m::cstring) AS m FROM b_$n")
    tg=$(seconds "SET search_path = public, rdkit; CREATE INDEX ON b_r_$n USING gist (m)")
    echo "  $n rows: RDKit mol column ${tm} s + GiST ${tg} s; (RDKit total)/(vorzo nthreads 4) $(ratio "$(echo "$tm $tg" | awk '{ print $1 + $2 }')" "$t4"); $(load)"
    psql_at -c "DROP TABLE b_r_$n" >/dev/null
  fi
  psql_at -c "DROP TABLE b_$n" >/dev/null
done
