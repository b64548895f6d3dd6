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
# MOLECULES names a SMILES file (structure first on each line; default the
# NCI set of Debian's rdkit-data, else a built-in set), REACTIONS a reaction
# SMILES file (default a built-in set); rows are repeated up to the size.
# Needs the extension installed (cmake --install) and a build (BUILD_DIR,
# default build/) with the test library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sizes=${SIZES:-"10000 100000"}
molecules=${MOLECULES:-/usr/share/RDKit/Data/NCI/first_5K.smi}
reactions=${REACTIONS:-}
. "$root/scripts/pg_cluster.sh"
export PG_CLUSTER_OPTIONS="-c max_wal_size=10GB -c checkpoint_timeout=1h -c shared_buffers=1GB -c maintenance_work_mem=1GB"
trap pg_cluster_stop EXIT
pg_cluster_start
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
\copy mol_source FROM '$mol_file'
-- Only structures that load: the index leaves the others out, and the
-- sequential mass tests would stop at them with an error.
DELETE FROM mol_source WHERE m IS NULL OR checkmolecule(m) IS NOT NULL;
CREATE TABLE rxn_source (x text);
\copy rxn_source FROM '$rxn_file'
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
