#!/usr/bin/env bash
# Server tests that pg_regress cannot run: each case in postgres/server_tests/
# gets its own throw-away cluster in which a page reaches disk only by a
# checkpoint or by replay, and replay checks every generic record against
# the page it rebuilds. A case holds setup.sql, an optional load.sql that
# pgbench runs in two other sessions, check.sql and expected.out. The check
# runs before the kill (when no load runs) and after kill -9 of the
# postmaster and its children and a restart; both outputs must equal
# expected.out. With load.wait (a number of transactions per session) the
# load runs to its end before the first check; without it the load is still
# running when the server is killed, after LOAD_SECONDS and, with load.ready
# (a query that returns t once the load has done enough), once the check
# can see its work on any machine.
# A case with a run.sh is scripted instead: after its optional setup.sql,
# run.sh drives the cluster itself (sessions that cancel or time out
# statements, files on the server) and its output must equal expected.out;
# lines it starts with "# " are figures, shown but not compared. No kill
# follows. run.sh gets pg_psql and pg_as_owner, PG_BIN, PGHOST, PGPORT and
# SERVER_TEST_DIR, a directory of its own that the server may write.
# Needs a build (BUILD_DIR, default build/) with the test library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
. "$root/scripts/pg_cluster.sh"
export PG_CLUSTER_OPTIONS="-c checkpoint_timeout=1h -c max_wal_size=10GB -c bgwriter_lru_maxpages=0 -c wal_consistency_checking=generic"
trap pg_cluster_stop EXIT

run_check() {
  pg_psql -q -d vorzo_server_test -At -f "$1/check.sql" 2>&1
}

# Kills the postmaster and each of its children by process id.
kill_cluster() {
  local pid children
  pid=$(head -n 1 "$PG_CLUSTER_DIR/data/postmaster.pid")
  children=$(pgrep -P "$pid" || true)
  kill -9 "$pid" $children 2>/dev/null || true
  for p in $pid $children; do
    while kill -0 "$p" 2>/dev/null; do sleep 0.1; done
  done
}

# Cases named on the command line, or all of them.
cases=()
for name in "$@"; do cases+=("$root/postgres/server_tests/$name/"); done
[ ${#cases[@]} -eq 0 ] && cases=("$root"/postgres/server_tests/*/)

failed=0
for case_dir in "${cases[@]}"; do
  name=$(basename "$case_dir")
  echo "== server test $name"
  pg_cluster_start
  mkdir -p "$PG_CLUSTER_DIR/lib"
  cp "$build/postgres/vorzo_test.so" "$PG_CLUSTER_DIR/lib/"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$PG_CLUSTER_DIR/lib"
  pg_psql -q -d postgres -c "ALTER SYSTEM SET dynamic_library_path = '\$libdir:$PG_CLUSTER_DIR/lib'" \
    -c "SELECT pg_reload_conf()" -c "CREATE DATABASE vorzo_server_test" >/dev/null
  [ -f "$case_dir/setup.sql" ] && pg_psql -q -d vorzo_server_test -f "$case_dir/setup.sql" >/dev/null

  if [ -f "$case_dir/run.sh" ]; then
    export SERVER_TEST_DIR="$PG_CLUSTER_DIR/files" PG_BIN PGHOST PGPORT
    export -f pg_psql pg_as_owner
    mkdir -p "$SERVER_TEST_DIR"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$SERVER_TEST_DIR"
    output=$(bash "$case_dir/run.sh" 2>&1) || true
    grep '^# ' <<<"$output" || true
    if diff -u "$case_dir/expected.out" <(grep -v '^# ' <<<"$output"); then
      echo "server test $name: passed"
    else
      echo "server test $name: FAILED"
      failed=1
    fi
    pg_cluster_stop
    continue
  fi

  load_pid=""
  if [ -f "$case_dir/load.sql" ] && [ -f "$case_dir/load.wait" ]; then
    if ! pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c 2 -t "$(cat "$case_dir/load.wait")" \
      -f "$case_dir/load.sql" vorzo_server_test >"$PG_CLUSTER_DIR/load.log" 2>&1; then
      tail -n 20 "$PG_CLUSTER_DIR/load.log"
      echo "server test $name: FAILED in its load"
      failed=1
    fi
    if ! diff -u "$case_dir/expected.out" <(run_check "$case_dir"); then
      echo "server test $name: FAILED before the kill"
      failed=1
    fi
  elif [ -f "$case_dir/load.sql" ]; then
    pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c 2 -T 3600 \
      -f "$case_dir/load.sql" vorzo_server_test >"$PG_CLUSTER_DIR/load.log" 2>&1 &
    load_pid=$!
    sleep "${LOAD_SECONDS:-5}"
    if [ -f "$case_dir/load.ready" ]; then
      # Bounded only against a hang: a loaded machine may need minutes.
      for _ in $(seq 6000); do
        [ "$(pg_psql -q -At -d vorzo_server_test -f "$case_dir/load.ready" 2>/dev/null)" = t ] && break
        sleep 0.1
      done
    fi
  else
    if ! diff -u "$case_dir/expected.out" <(run_check "$case_dir"); then
      echo "server test $name: FAILED before the kill"
      failed=1
    fi
  fi

  kill_cluster
  [ -n "$load_pid" ] && wait "$load_pid" 2>/dev/null || true
  pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -w -t 600 -l "$PG_CLUSTER_DIR/server.log" \
    -o "-c listen_addresses='' -k $PG_CLUSTER_DIR -p $PG_PORT -c fsync=off $PG_CLUSTER_OPTIONS" start >/dev/null \
    || { tail -n 30 "$PG_CLUSTER_DIR/server.log"; failed=1; pg_cluster_stop; continue; }
  if grep -q "inconsistent page" "$PG_CLUSTER_DIR/server.log"; then
    grep "inconsistent page" "$PG_CLUSTER_DIR/server.log" | head -n 5
    failed=1
  fi
  if diff -u "$case_dir/expected.out" <(run_check "$case_dir"); then
    echo "server test $name: passed"
  else
    echo "server test $name: FAILED after recovery"
    failed=1
  fi
  pg_cluster_stop
done
exit $failed
