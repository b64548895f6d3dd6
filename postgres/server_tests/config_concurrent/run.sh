# Two sessions insert a row of the same name into a configuration table at
# once: the first inserts and keeps its transaction open until the second
# waits, then commits. The second's row then replaces the first's, without
# a primary key failure (23505), and the table holds one row of the name:
# for a setting that has a row (its DELETE would otherwise miss the row the
# first committed) and for a tautomer rule that has none (both would
# otherwise find no row to replace). Writers of other names go on beside
# them: a first session that has updated one setting, while the second
# waits to insert that one, inserts another and commits, and neither is
# taken for a deadlock.
# Then a role without rights on the tables beside the owner: it takes every
# advisory lock the trigger takes (read from pg_locks while the owner's
# INSERTs are open) and reads the tables in an open transaction, but cannot
# take the trigger's own lock of the tables; the owner's INSERTs still go
# through under a short lock_timeout while it holds all it can.
set -u
run() { pg_psql -q -At -d vorzo_server_test "$@" 2>&1; }
run_as_intruder() {
  pg_as_owner "$PG_BIN/psql" -X -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U intruder -q -At \
    -d vorzo_server_test "$@" 2>&1
}

# The first session's transaction: its row, then a wait for the second
# session to wait on a lock (five minutes at most, so that a fault fails
# the test instead of hanging it), then its optional second statement.
first() {
  local after=(-c "SELECT")
  [ -n "${2:-}" ] && after=(-c "$2")
  run -c "SET application_name = 'first'" -c "BEGIN" -c "$1" -c "DO \$\$
BEGIN
  FOR i IN 1 .. 6000 LOOP
    EXIT WHEN EXISTS (SELECT FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid
                       WHERE NOT l.granted AND a.application_name = 'second');
    PERFORM pg_sleep(0.05);
  END LOOP;
END \$\$" "${after[@]}" -c "COMMIT"
}

# Whether the first session is waiting for the second (polled for five
# minutes at most).
first_waits() {
  for _ in $(seq 3000); do
    [ "$(run -c "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'first' AND query LIKE 'DO %'")" = 1 ] \
      && return 0
    sleep 0.1
  done
  echo "the first session never waited"
}

# race FIRST SECOND ROWS [FIRST_AFTER]
race() {
  first "$1" "${4:-}" >"$SERVER_TEST_DIR/first.out" &
  local first_pid=$!
  first_waits
  echo "second session: $(run -v VERBOSITY=sqlstate -c "SET application_name = 'second'" -c "$2" -c "SELECT 'inserted'")"
  wait "$first_pid"
  grep -v '^$' "$SERVER_TEST_DIR/first.out" | sed 's/^/first session: /'
  echo "rows: $(run -c "$3")"
}

race "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '111')" \
     "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '222')" \
     "SELECT string_agg(cname || ' = ' || cvalue, ', ') FROM vorzo.vorzo_config WHERE cname = 'timeout'"
race "INSERT INTO vorzo.vorzo_tau_config VALUES (7, '0C', 'O')" \
     "INSERT INTO vorzo.vorzo_tau_config VALUES (7, '0C', 'N')" \
     "SELECT string_agg(rule_idx || ': ' || tau_beg || ' / ' || tau_end, ', ') FROM vorzo.vorzo_tau_config WHERE rule_idx = 7"
race "UPDATE vorzo.vorzo_config SET cvalue = '1' WHERE cname = 'ignore_bad_valence'" \
     "INSERT INTO vorzo.vorzo_config VALUES ('ignore_bad_valence', '0')" \
     "SELECT string_agg(cname || ' = ' || cvalue, ', ' ORDER BY cname) FROM vorzo.vorzo_config WHERE cname IN ('ignore_bad_valence', 'timeout')" \
     "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '333')"

run -c "CREATE ROLE intruder LOGIN" \
    -c "CREATE TABLE trigger_locks (key1 bigint, key2 bigint, two_keys bool)" \
    -c "CREATE TABLE released ()" -c "GRANT SELECT ON trigger_locks, released TO intruder"
run -c "BEGIN" -c "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '444')" \
    -c "INSERT INTO vorzo.vorzo_tau_config VALUES (8, '0C', 'O')" \
    -c "INSERT INTO trigger_locks SELECT classid::bigint, objid::bigint, objsubid = 2 FROM pg_locks
         WHERE locktype = 'advisory' AND pid = pg_backend_pid()" -c "COMMIT"
for table in vorzo_config vorzo_tau_config; do
  echo "intruder locks $table as the trigger does: $(run_as_intruder -v VERBOSITY=sqlstate -c "BEGIN" \
    -c "LOCK TABLE vorzo.$table IN SHARE UPDATE EXCLUSIVE MODE")"
  for mode in "UPDATE" "KEY SHARE"; do
    echo "intruder locks the rows of $table FOR $mode: $(run_as_intruder -v VERBOSITY=sqlstate -c "BEGIN" \
      -c "SELECT FROM vorzo.$table LIMIT 1 FOR $mode")"
  done
done

# The intruder's session: every advisory lock the trigger took, then the
# tables read in a transaction kept open until it is released (five
# minutes at most).
intruder() {
  run_as_intruder -c "SET application_name = 'intruder'" \
    -c "SELECT 'intruder holds ' || count(*) || ' advisory locks of the trigger' FROM (
          SELECT CASE WHEN two_keys
                      THEN pg_advisory_lock((key1 - CASE WHEN key1 > 2147483647 THEN 4294967296 ELSE 0 END)::int4,
                                            (key2 - CASE WHEN key2 > 2147483647 THEN 4294967296 ELSE 0 END)::int4)
                      ELSE pg_advisory_lock((key1 << 32) | key2) END
            FROM trigger_locks) AS taken" \
    -c "BEGIN" -c "SELECT 'intruder reads ' || count(*) || ' settings' FROM vorzo.vorzo_config" \
    -c "SELECT 'intruder reads ' || count(*) || ' rules' FROM vorzo.vorzo_tau_config" \
    -c "DO \$\$
BEGIN
  FOR i IN 1 .. 6000 LOOP
    EXIT WHEN EXISTS (SELECT FROM released);
    PERFORM pg_sleep(0.05);
  END LOOP;
END \$\$" -c "COMMIT"
}
intruder >"$SERVER_TEST_DIR/intruder.out" &
intruder_pid=$!
for _ in $(seq 3000); do
  [ "$(run -c "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'intruder' AND query LIKE 'DO %'")" = 1 ] \
    && break
  sleep 0.1
done
echo "owner: $(run -v VERBOSITY=sqlstate -c "SET lock_timeout = '500ms'" \
  -c "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '555')" -c "INSERT INTO vorzo.vorzo_tau_config VALUES (8, '1C', 'O')" \
  -c "SELECT 'inserted under a lock_timeout of 500 ms'")"
run -c "INSERT INTO released DEFAULT VALUES"
wait "$intruder_pid"
cat "$SERVER_TEST_DIR/intruder.out"
echo "rows: $(run -c "SELECT cvalue FROM vorzo.vorzo_config WHERE cname = 'timeout'"), $(run -c "SELECT rule_idx || ': ' || tau_beg || ' / ' || tau_end FROM vorzo.vorzo_tau_config WHERE rule_idx = 8")"
