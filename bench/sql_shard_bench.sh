#!/usr/bin/env bash
# Benchmark of search across several servers on this machine: the same
# structures on 1 and on 4 shard servers behind a coordinator
# (scripts/shards.sh). Prints per shard count the load time (through the
# coordinator), the index build time (one CREATE INDEX per shard, all at
# once) and the ANALYZE time; per query (benzene, naphthalene, pyridine,
# the SMARTS [#7;R], an exact and a similarity 0.7 query, each a count(*)
# through the coordinator) the hits, the median milliseconds of its runs
# (at least 3, more until a second has passed) and the CPU milliseconds of
# the coordinator's backend beside those of the shards' backends that
# served it (utime + stime from /proc, in ticks of 10 ms, summed over the
# runs); then the ratios 1 shard / 4 shards and the machine's load.
#
# bench/sql_shard_bench.sh [FILE]: FILE is a SMILES file (structure first
# on each line; default the NCI file of Debian's rdkit-data), repeated up
# to SIZE structures (default 1000000), which the load numbers anew.
# SHARD_COUNTS (default "1 4") lists the shard counts; SHARD_NTHREADS, when
# set, becomes the setting nthreads on every shard (threads of a build or
# scan; the default -1 gives each shard's builds and scans threads for all
# processors). Needs the extension installed (cmake --install).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_file=${1:-/usr/share/RDKit/Data/NCI/first_5K.smi}
size=${SIZE:-1000000}
counts=${SHARD_COUNTS:-"1 4"}
export SHARDS_DIR=${SHARDS_DIR:-/tmp/vorzo-shard-bench.$$}
export SHARDS_PORT=${SHARDS_PORT:-55480}
export SHARDS_OPTIONS="-c shared_buffers=1GB -c maintenance_work_mem=1GB -c max_wal_size=20GB -c checkpoint_timeout=1h -c autovacuum=off"
. "$root/scripts/shards.sh"
work=$(mktemp -d /tmp/vorzo-shard-bench-input.XXXXXX)
trap 'shards_stop; rm -rf "$work"' EXIT

[ -r "$source_file" ] || { echo "no SMILES file $source_file" >&2; exit 1; }
awk -v size="$size" 'NF > 0 && $1 !~ /^#/ { s[n++] = $1 } END { for (i = 0; i < size && n > 0; i++) print s[i % n] }' \
  "$source_file" >"$work/structures.smi"

queries=(
  "benzene|m @ ('c1ccccc1', '')::sub"
  "naphthalene|m @ ('c1ccc2ccccc2c1', '')::sub"
  "pyridine|m @ ('c1ccncc1', '')::sub"
  "SMARTS [#7;R]|m @ ('[#7;R]', '')::smarts"
  "exact|m @ ('CC1=CC(=O)C=CC1=O', '')::exact"
  "similarity 0.7|m @ (0.7, 1, 'CC(=O)Oc1ccccc1C(=O)O', 'tanimoto')::sim"
)

# CPU ticks of the backends that serve postgres_fdw on a shard, and of the
# coordinator's own backend; a count through the coordinator timed and
# measured run by run.
measure_setup() {
  local n=$1 i
  for i in $(seq 1 "$n"); do
    shard_psql "$i" >/dev/null <<'SQL'
CREATE VIEW fdw_cpu AS
  SELECT coalesce(sum(a[12]::bigint + a[13]::bigint), 0)::bigint AS ticks
  FROM (SELECT string_to_array(split_part(pg_read_file('/proc/' || pid || '/stat'), ') ', 2), ' ') AS a
        FROM pg_stat_activity WHERE application_name = 'postgres_fdw') s;
SQL
  done
  {
    for i in $(seq 1 "$n"); do
      echo "CREATE FOREIGN TABLE fdw_cpu_$i (ticks bigint) SERVER shard_$i OPTIONS (table_name 'fdw_cpu');"
    done
    cat <<SQL
CREATE FUNCTION shards_cpu() RETURNS bigint LANGUAGE plpgsql AS \$\$
DECLARE
  total bigint := 0;
  t bigint;
BEGIN
  FOR i IN 1..$n LOOP
    EXECUTE format('SELECT ticks FROM fdw_cpu_%s', i) INTO t;
    total := total + t;
  END LOOP;
  RETURN total;
END \$\$;
CREATE FUNCTION own_cpu() RETURNS bigint LANGUAGE sql AS \$\$
  SELECT a[12]::bigint + a[13]::bigint
  FROM (SELECT string_to_array(split_part(pg_read_file('/proc/self/stat'), ') ', 2), ' ') AS a) s \$\$;
CREATE FUNCTION measure(cond text, OUT hits bigint, OUT ms numeric, OUT runs int, OUT coordinator_ms bigint,
                        OUT shards_ms bigint) LANGUAGE plpgsql AS \$\$
DECLARE
  started timestamptz;
  first timestamptz := clock_timestamp();
  times numeric[] := '{}';
  s0 bigint;
  c0 bigint;
BEGIN
  coordinator_ms := 0;
  shards_ms := 0;
  runs := 0;
  WHILE runs < 3 OR (clock_timestamp() - first < interval '1 s' AND runs < 200) LOOP
    s0 := shards_cpu();
    c0 := own_cpu();
    started := clock_timestamp();
    EXECUTE 'SELECT count(*) FROM structures WHERE ' || cond INTO hits;
    times := times || extract(epoch FROM clock_timestamp() - started)::numeric * 1000;
    coordinator_ms := coordinator_ms + (own_cpu() - c0) * 10;
    shards_ms := shards_ms + (shards_cpu() - s0) * 10;
    runs := runs + 1;
  END LOOP;
  SELECT round(percentile_disc(0.5) WITHIN GROUP (ORDER BY t), 1) INTO ms FROM unnest(times) AS t;
END \$\$;
SQL
  } | shard_psql coordinator >/dev/null
}

echo "# $(nproc) processors; $size structures from $source_file; nthreads ${SHARD_NTHREADS:-as configured (-1)}"
declare -A figure
for n in $counts; do
  echo "# $n shard(s): load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  shards_start "$n" >/dev/null
  if [ -n "${SHARD_NTHREADS:-}" ]; then
    for i in $(seq 1 "$n"); do
      shard_psql "$i" -c "UPDATE vorzo.vorzo_config SET cvalue = '$SHARD_NTHREADS' WHERE cname = 'nthreads'" >/dev/null
    done
  fi
  PGOPTIONS="-c client_min_messages=error" shards_load "$work/structures.smi" >"$work/load.log" 2>&1 \
    || { cat "$work/load.log"; exit 1; }
  for phase in load "index build" analyze; do
    figure[$n,$phase]=$(sed -n "s/^$phase: \([0-9.]*\) s$/\1/p" "$work/load.log")
  done
  echo "# $n shard(s): load ${figure[$n,load]} s, index build ${figure[$n,index build]} s, analyze ${figure[$n,analyze]} s"
  measure_setup "$n"
  printf '%-16s %9s %10s %5s %10s %10s %7s\n' query hits ms runs coord_cpu shards_cpu coord%
  for entry in "${queries[@]}"; do
    name=${entry%%|*}
    cond=${entry#*|}
    IFS='|' read -r hits ms runs cms sms < <(shard_psql coordinator -At -c "SELECT * FROM measure(\$q\$$cond\$q\$)")
    share=$(awk -v c="$cms" -v s="$sms" 'BEGIN { if (s > 0) printf "%.1f", 100 * c / s; else print "-" }')
    printf '%-16s %9s %10s %5s %10s %10s %7s\n' "$name" "$hits" "$ms" "$runs" "$cms" "$sms" "$share"
    figure[$n,$name]=$ms
  done
  echo "# $n shard(s): load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  shards_stop
done

set -- $counts
if [ $# -ge 2 ]; then
  a=$1
  b=${!#}
  ratio() { awk -v x="$1" -v y="$2" 'BEGIN { if (y > 0) printf "%.2f", x / y; else print "-" }'; }
  echo "ratios $a shard(s) / $b shards:"
  echo "  index build: $(ratio "${figure[$a,index build]}" "${figure[$b,index build]}")"
  echo "  load: $(ratio "${figure[$a,load]}" "${figure[$b,load]}")"
  ratios=()
  for entry in "${queries[@]}"; do
    name=${entry%%|*}
    r=$(ratio "${figure[$a,$name]}" "${figure[$b,$name]}")
    ratios+=("$r")
    echo "  $name: $r"
  done
  echo "  median over the queries: $(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
fi
echo "# load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
