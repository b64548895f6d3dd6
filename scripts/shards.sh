#!/usr/bin/env bash
# Shard servers and a coordinator on this machine, as throw-away clusters:
#
#   scripts/shards.sh start N     N shard servers and one coordinator
#   scripts/shards.sh load FILE   a SMILES file into the table "structures"
#   scripts/shards.sh stop        stops and removes every cluster
#
# Every cluster lives in its own directory under SHARDS_DIR (default: one
# directory per work tree under /tmp), listens only on a Unix socket in that
# directory (listen_addresses = '', no TCP), on port SHARDS_PORT (default
# 55440) for the coordinator and SHARDS_PORT + i for shard i, and has the
# database SHARDS_DB (default vorzo_shards) with the extension vorzo.
# SHARDS_OPTIONS adds server settings ("-c name=value ...") to every cluster.
#
# On shard i: the local table structures_<i> (id bigint, m text) with a
# vorzo index on m. On the coordinator: postgres_fdw, one foreign server
# shard_<i> per shard (its socket directory and port, extensions 'vorzo' so
# that the cartridge's operators, query types and functions are shipped,
# async_capable so that all shards scan at once), a user mapping, and the
# table structures (id bigint, m text) PARTITION BY HASH (id) whose
# partition structures_<i> is the foreign table of shard i. Searches and
# inserts go through the coordinator; its database's search path holds the
# schema vorzo, so the query types are written without it.
#
# load: the file's lines (a SMILES, then anything) get the ids after the
# largest one in the table, in file order; they are copied into the
# coordinator and inserted from there into "structures", which routes each
# row to its shard in batches. The shards' indexes are dropped for the load
# and built again afterwards, one CREATE INDEX per shard, all at once; then
# ANALYZE on every shard and on the coordinator. The phases' seconds are
# printed.
#
# The file may also be sourced (run_shard_tests.sh and the benchmark do) to
# use the functions below; "start" stops what it started when it fails.
set -euo pipefail
shards_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$shards_root/scripts/pg_cluster.sh"

SHARDS_DIR=${SHARDS_DIR:-/tmp/vorzo-shards-$(printf '%s' "$shards_root" | md5sum | cut -c1-8)}
SHARDS_PORT=${SHARDS_PORT:-55440}
SHARDS_DB=${SHARDS_DB:-vorzo_shards}
SHARDS_OPTIONS=${SHARDS_OPTIONS:-}

# Directory and port of cluster "coordinator" or shard number i.
shard_dir() { if [ "$1" = coordinator ]; then echo "$SHARDS_DIR/coordinator"; else echo "$SHARDS_DIR/shard$1"; fi; }
shard_port() { if [ "$1" = coordinator ]; then echo "$SHARDS_PORT"; else echo $((SHARDS_PORT + $1)); fi; }
shard_count() { cat "$SHARDS_DIR/count" 2>/dev/null || echo 0; }

# psql on a cluster's database: shard_psql coordinator|i [psql arguments].
shard_psql() {
  local who=$1
  shift
  pg_as_owner "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$(shard_dir "$who")" -p "$(shard_port "$who")" \
    -U postgres -d "$SHARDS_DB" "$@"
}

# Creates a cluster's directory and data directory (the directory is the
# owner's alone: the server trusts every local connection to its socket).
shard_init() {
  local dir
  dir=$(shard_dir "$1")
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  chmod 700 "$dir"
  pg_as_owner "$PG_BIN/initdb" -D "$dir/data" -U postgres -A trust --no-locale -E UTF8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
}

# Starts an initialised cluster (again, after shard_server_stop).
shard_server_start() {
  local dir port
  dir=$(shard_dir "$1")
  port=$(shard_port "$1")
  pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -w -t 600 -l "$dir/server.log" \
    -o "-c listen_addresses='' -k $dir -p $port -c fsync=off $SHARDS_OPTIONS" start >/dev/null \
    || { cat "$dir/server.log" >&2; return 1; }
}

shard_server_stop() {
  local dir
  dir=$(shard_dir "$1")
  if [ -f "$dir/data/postmaster.pid" ]; then
    pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w -t 600 stop >/dev/null 2>&1 || true
  fi
}

# Runs "command i" for every shard at once and fails when one of them fails.
shards_each() {
  local n i status=0
  local pids=()
  n=$(shard_count)
  for i in $(seq 1 "$n"); do
    "$@" "$i" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  return $status
}

shard_setup() {
  shard_psql "$1" -d postgres -c "CREATE DATABASE $SHARDS_DB" \
    -c "ALTER DATABASE $SHARDS_DB SET search_path = public, vorzo" >/dev/null
  shard_psql "$1" >/dev/null <<SQL
CREATE EXTENSION vorzo;
CREATE TABLE structures_$1 (id bigint, m text);
CREATE INDEX structures_$1_m ON structures_$1 USING vorzo (m);
SQL
}

coordinator_setup() {
  local n=$1 i
  # No JIT on the coordinator: it reckons a search's cost from the calls of
  # the shipped condition, which the shards make, and would compile the
  # expressions of plans that only pass rows on (tens of milliseconds per
  # statement). Custom plans only: postgres_fdw does not send a row
  # constructor such as ($1, '')::sub, which a generic plan of a prepared
  # statement or a PL/pgSQL function keeps, so such a plan would match
  # every row on the coordinator; a custom plan folds it into a constant.
  shard_psql coordinator -d postgres -c "CREATE DATABASE $SHARDS_DB" \
    -c "ALTER DATABASE $SHARDS_DB SET search_path = public, vorzo" -c "ALTER DATABASE $SHARDS_DB SET jit = off" \
    -c "ALTER DATABASE $SHARDS_DB SET plan_cache_mode = force_custom_plan" >/dev/null
  {
    echo "CREATE EXTENSION vorzo;"
    echo "CREATE EXTENSION postgres_fdw;"
    echo "CREATE TABLE structures (id bigint, m text) PARTITION BY HASH (id);"
    for i in $(seq 1 "$n"); do
      echo "CREATE SERVER shard_$i FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '$(shard_dir "$i")',"
      echo "  port '$(shard_port "$i")', dbname '$SHARDS_DB', extensions 'vorzo', async_capable 'true',"
      echo "  fetch_size '10000', batch_size '1000');"
      echo "CREATE USER MAPPING FOR CURRENT_USER SERVER shard_$i OPTIONS (user 'postgres');"
      echo "CREATE FOREIGN TABLE structures_$i PARTITION OF structures"
      echo "  FOR VALUES WITH (MODULUS $n, REMAINDER $((i - 1))) SERVER shard_$i OPTIONS (table_name 'structures_$i');"
    done
  } | shard_psql coordinator >/dev/null
}

shards_start() {
  local n=${1:-}
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "usage: shards.sh start N (N >= 1)" >&2; return 2; }
  # Both go into SQL text and connection options as they are.
  [[ "$SHARDS_DB" =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "SHARDS_DB must be a lower-case name" >&2; return 2; }
  [[ "$SHARDS_DIR" =~ ^/[A-Za-z0-9._/-]+$ ]] || { echo "SHARDS_DIR must be an absolute path of letters, digits and ._/-" >&2; return 2; }
  [[ "$SHARDS_PORT" =~ ^[1-9][0-9]*$ ]] || { echo "SHARDS_PORT must be a number" >&2; return 2; }
  if [ -e "$SHARDS_DIR" ]; then
    echo "$SHARDS_DIR exists: run \"shards.sh stop\" first" >&2
    return 1
  fi
  # A failed start leaves nothing behind.
  (
    trap shards_stop EXIT
    shards_create "$n"
    trap - EXIT
  )
}

shards_create() {
  local n=$1
  mkdir -p "$SHARDS_DIR"
  echo "$n" >"$SHARDS_DIR/count"
  (shard_init coordinator && shard_server_start coordinator) &
  local coordinator_pid=$!
  shards_each shard_init
  shards_each shard_server_start
  wait $coordinator_pid
  shards_each shard_setup
  coordinator_setup "$n"
  echo "coordinator: psql -h $(shard_dir coordinator) -p $(shard_port coordinator) -U postgres $SHARDS_DB"
}

shards_stop() {
  [ -d "$SHARDS_DIR" ] || return 0
  local n i
  n=$(shard_count)
  shard_server_stop coordinator
  for i in $(seq 1 "$n"); do shard_server_stop "$i"; done
  rm -rf "$SHARDS_DIR"
}

# Seconds since the epoch, with fractions, and the time since a start.
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

shard_drop_index() { shard_psql "$1" -c "DROP INDEX IF EXISTS structures_$1_m"; }
shard_build_index() { shard_psql "$1" -c "CREATE INDEX structures_$1_m ON structures_$1 USING vorzo (m)"; }
shard_analyze() { shard_psql "$1" -c "SET client_min_messages = warning" -c "ANALYZE structures_$1"; }

shards_load() {
  local file=${1:-} t
  [ -n "$file" ] && [ -r "$file" ] || { echo "usage: shards.sh load FILE (a readable SMILES file)" >&2; return 2; }
  [ -d "$SHARDS_DIR" ] || { echo "no shards in $SHARDS_DIR: run \"shards.sh start N\" first" >&2; return 1; }
  shards_each shard_drop_index
  t=$(now)
  # The client reads the file and streams it: the server needs no access
  # to it. Only the first field of each line is the structure; COPY's text
  # form reads a backslash (a bond direction of SMILES) as an escape, so
  # each is doubled.
  awk '{ sub(/\r$/, "") } NF > 0 && $1 !~ /^#/ { s = $1; gsub(/\\/, "&&", s); print s }' "$file" | shard_psql coordinator \
    -c "CREATE TEMP TABLE incoming (n bigserial, m text)" \
    -c "COPY incoming (m) FROM STDIN" \
    -c "INSERT INTO structures (id, m)
          SELECT n + coalesce((SELECT max(id) FROM structures), 0), m FROM incoming ORDER BY n"
  echo "load: $(since "$t") s"
  t=$(now)
  shards_each shard_build_index
  echo "index build: $(since "$t") s"
  t=$(now)
  shards_each shard_analyze
  shard_psql coordinator -c "ANALYZE structures"
  echo "analyze: $(since "$t") s"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    start) shards_start "${2:-}" ;;
    load) shards_load "${2:-}" ;;
    stop) shards_stop ;;
    *)
      echo "usage: shards.sh start N | load FILE | stop" >&2
      exit 2
      ;;
  esac
fi
