# Indexed searches side by side with the RDKit cartridge; sourced by
# bench/sql_index_bench.sh rdkit, in its cluster (sizes, molecules set).
psql_at() { pg_psql -At -q -d bench "$@"; }

pg_psql -q -d postgres -c "CREATE DATABASE bench" -c "ALTER DATABASE bench SET search_path = public, vorzo, rdkit" -c "ALTER DATABASE bench SET client_min_messages = warning" >/dev/null
rdkit_install bench
src="$PG_CLUSTER_DIR/molecules.txt"
awk 'NF > 0 && $1 !~ /^#/ { print $1 }' "$molecules" >"$src"
[ "$(id -u)" -eq 0 ] && chown postgres: "$src"
psql_at >/dev/null <<SQL
SET client_min_messages = error;
CREATE EXTENSION vorzo;
CREATE TABLE source (k serial, m text);
-- CSV with a quote no SMILES holds: the text format would take the
-- backslash of a cis/trans bond for an escape.
\\copy source (m) FROM '$src' WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01')
-- The structures both toolkits read.
DELETE FROM source WHERE vorzo.checkmolecule(m) IS NOT NULL OR rdkit.mol_from_smiles(m::cstring) IS NULL;
-- Milliseconds and hits of a count through the index.
CREATE FUNCTION timed(cond text, tab text, OUT ms numeric, OUT hits bigint) LANGUAGE plpgsql AS \$\$
DECLARE
  started timestamptz;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'on', true);
  started := clock_timestamp();
  EXECUTE format('SELECT count(*) FROM %s WHERE %s', tab, cond) INTO hits;
  ms := round(extract(epoch FROM clock_timestamp() - started)::numeric * 1000, 1);
END \$\$;
CREATE TABLE figures (n int, ord int, label text, sys text, round int, ms numeric, hits bigint);
SQL

# label | vorzo condition on v.m | RDKit table | RDKit condition
queries=$(cat <<'EOF2'
benzene|m @ ('c1ccccc1', '')::sub|r_mols|m @> 'c1ccccc1'::rdkit.mol
naphthalene|m @ ('c1ccc2ccccc2c1', '')::sub|r_mols|m @> 'c1ccc2ccccc2c1'::rdkit.mol
pyridine|m @ ('c1ccncc1', '')::sub|r_mols|m @> 'c1ccncc1'::rdkit.mol
[#7;R] (SMARTS)|m @ ('[#7;R]', '')::smarts|r_mols|m @> '[#7;R]'::rdkit.qmol
acetic acid|m @ ('CC(=O)O', '')::sub|r_mols|m @> 'CC(=O)O'::rdkit.mol
sulfonamide|m @ ('NS(=O)=O', '')::sub|r_mols|m @> 'NS(=O)=O'::rdkit.mol
CF3|m @ ('FC(F)F', '')::sub|r_mols|m @> 'FC(F)F'::rdkit.mol
carbazole (rare)|m @ ('c1ccc2c(c1)[nH]c1ccccc12', '')::sub|r_mols|m @> 'c1ccc2c(c1)[nH]c1ccccc12'::rdkit.mol
no hits|m @ ('FC(F)(F)C(F)(F)C(F)(F)C(F)(F)F', '')::sub|r_mols|m @> 'FC(F)(F)C(F)(F)C(F)(F)C(F)(F)F'::rdkit.mol
similarity 0.7|m @ (0.7, 1, 'CC(=O)Nc1ccc(O)cc1', '')::sim|r_fps|fp % rdkit.morganbv_fp('CC(=O)Nc1ccc(O)cc1'::rdkit.mol)
exact|m @ ('CC(=O)Oc1ccccc1C(=O)O', '')::exact|r_mols|m @= 'CC(=O)Oc1ccccc1C(=O)O'::rdkit.mol
EOF2
)

seconds() { # statement -> seconds it took
  local start end
  start=$(date +%s.%N)
  psql_at -c "SET client_min_messages = error" -c "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.1f", $2 - $1 }'
}

# run N SYS ROUND ORD LABEL TABLE CONDITION: one timed count into the
# figures.
run() {
  psql_at -c "SET rdkit.tanimoto_threshold = 0.7" \
    -c "INSERT INTO figures SELECT $1, $4, \$l\$$5\$l\$, '$2', $3, t.* FROM timed(\$q\$$7\$q\$, '$6') t" >/dev/null
}

for n in $sizes; do
  echo "== $n rows; load: $(uptime)"
  psql_at >/dev/null <<SQL
SET client_min_messages = error;
DROP TABLE IF EXISTS v_mols, r_mols, r_fps;
CREATE TABLE v_mols AS SELECT row_number() OVER ()::int AS id, m
  FROM (SELECT m FROM source, generate_series(0, ($n - 1) / (SELECT count(*) FROM source)) g ORDER BY g, k) s LIMIT $n;
SQL
  tv=$(seconds "CREATE INDEX v_idx ON v_mols USING vorzo (m) WITH (nthreads = 4)")
  tr=$(seconds "CREATE TABLE r_mols AS SELECT id, rdkit.mol_from_smiles(m::cstring) AS m FROM v_mols")
  tg=$(seconds "CREATE INDEX r_idx ON r_mols USING gist (m)")
  tf=$(seconds "CREATE TABLE r_fps AS SELECT id, rdkit.morganbv_fp(m) AS fp FROM r_mols; CREATE INDEX r_fps_idx ON r_fps USING gist (fp)")
  psql_at -c "VACUUM ANALYZE v_mols, r_mols, r_fps" >/dev/null
  echo "  build: vorzo index (nthreads 4) ${tv} s; RDKit mol column ${tr} s, its GiST ${tg} s, Morgan bit vectors with their GiST ${tf} s"
  # The vorzo index with its shadow tables (their own indexes included).
  psql_at -F ' ' -c "SELECT '  size MB: vorzo index', round(pg_relation_size('v_idx') / 1048576.0, 1),
      'its shadow tables', round((SELECT sum(pg_total_relation_size(c.oid)) FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
                                  WHERE s.nspname = 'pg_vorzo' AND c.relname LIKE 'index_' || 'v_idx'::regclass::oid || '%' AND c.relkind = 'r') / 1048576.0, 1),
      'RDKit GiST', round(pg_relation_size('r_idx') / 1048576.0, 1), 'Morgan GiST', round(pg_relation_size('r_fps_idx') / 1048576.0, 1)"
  # One untimed pass each, so that every round finds its pages cached.
  while IFS='|' read -r label cond rtab rcond; do
    psql_at -c "SET rdkit.tanimoto_threshold = 0.7" -c "SELECT * FROM timed(\$q\$$cond\$q\$, 'v_mols')" \
      -c "SELECT * FROM timed(\$q\$$rcond\$q\$, '$rtab')" >/dev/null
  done <<<"$queries"
  for round in 1 2 3; do
    psql_at -c "ALTER INDEX v_idx SET (nthreads = 4)" >/dev/null
    i=0
    while IFS='|' read -r label cond rtab rcond; do
      i=$((i + 1))
      run "$n" vorzo4 "$round" "$i" "$label" v_mols "$cond"
      run "$n" rdkit "$round" "$i" "$label" "$rtab" "$rcond"
    done <<<"$queries"
    psql_at -c "ALTER INDEX v_idx SET (nthreads = 1)" >/dev/null
    i=0
    while IFS='|' read -r label cond rtab rcond; do
      i=$((i + 1))
      run "$n" vorzo1 "$round" "$i" "$label" v_mols "$cond"
    done <<<"$queries"
  done
  pg_psql -q -d bench -At <<SQL | column -t -s '|'
CREATE TEMP TABLE medians AS
  SELECT ord, label, sys, percentile_disc(0.5) WITHIN GROUP (ORDER BY ms) AS ms, max(hits) AS hits
  FROM figures WHERE n = $n GROUP BY ord, label, sys;
SELECT 'query|vorzo 4 threads ms|vorzo 1 thread ms|RDKit ms|hits vorzo|hits RDKit|RDKit/vorzo 4|RDKit/vorzo 1';
SELECT v4.label, v4.ms, v1.ms, r.ms, v4.hits, r.hits, round(r.ms / greatest(v4.ms, 0.1), 2), round(r.ms / greatest(v1.ms, 0.1), 2)
  FROM medians v4
  JOIN medians v1 ON v1.ord = v4.ord AND v1.sys = 'vorzo1'
  JOIN medians r ON r.ord = v4.ord AND r.sys = 'rdkit'
  WHERE v4.sys = 'vorzo4' ORDER BY v4.ord;
SELECT 'median RDKit/vorzo 4 of the substructure queries|' || round(percentile_cont(0.5) WITHIN GROUP (ORDER BY r.ms / greatest(v.ms, 0.1))::numeric, 2)
       || '|lowest|' || round(min(r.ms / greatest(v.ms, 0.1)), 2)
  FROM medians v JOIN medians r ON r.label = v.label AND r.sys = 'rdkit'
  WHERE v.sys = 'vorzo4' AND v.label NOT IN ('similarity 0.7', 'exact');
SQL
  echo "  load: $(uptime)"
done

set -- $sizes
if [ $# -gt 1 ]; then
  echo "== growth: time at the larger size / time at the smaller one"
  pg_psql -q -d bench -At <<SQL | column -t -s '|'
CREATE TEMP TABLE medians AS
  SELECT n, ord, label, sys, percentile_disc(0.5) WITHIN GROUP (ORDER BY ms) AS ms FROM figures GROUP BY n, ord, label, sys;
SELECT 'query|sizes|vorzo 4 threads|vorzo 1 thread|RDKit';
SELECT a.label, a.n || ' -> ' || b.n,
       round(max(b.ms) FILTER (WHERE a.sys = 'vorzo4') / greatest(max(a.ms) FILTER (WHERE a.sys = 'vorzo4'), 0.1), 1),
       round(max(b.ms) FILTER (WHERE a.sys = 'vorzo1') / greatest(max(a.ms) FILTER (WHERE a.sys = 'vorzo1'), 0.1), 1),
       round(max(b.ms) FILTER (WHERE a.sys = 'rdkit') / greatest(max(a.ms) FILTER (WHERE a.sys = 'rdkit'), 0.1), 1)
  FROM medians a JOIN medians b ON b.ord = a.ord AND b.sys = a.sys AND b.n > a.n
  WHERE NOT EXISTS (SELECT 1 FROM medians c WHERE c.n > a.n AND c.n < b.n)
  GROUP BY a.ord, a.label, a.n, b.n ORDER BY a.n, a.ord;
SQL
fi
