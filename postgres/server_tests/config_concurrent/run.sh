# Two sessions insert a row of the same name into a configuration table at
# once: the first inserts and keeps its transaction open until the second
# waits, then commits. The second's row then replaces the first's, without
# a primary key failure (23505), and the table holds one row of the name:
# for a setting that has a row (its DELETE would otherwise miss the row the
# first committed) and for a tautomer rule that has none (both would
# otherwise find no row to replace).
set -u
run() { pg_psql -q -At -d vorzo_server_test "$@" 2>&1; }

# The first session's transaction: its row, then a wait for the second
# session to wait on a lock (five minutes at most, so that a fault fails
# the test instead of hanging it).
first() {
  run -c "SET application_name = 'first'" -c "BEGIN" -c "$1" -c "DO \$\$
BEGIN
  FOR i IN 1 .. 6000 LOOP
    EXIT WHEN EXISTS (SELECT FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid
                       WHERE NOT l.granted AND a.application_name = 'second');
    PERFORM pg_sleep(0.05);
  END LOOP;
END \$\$" -c "COMMIT"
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

race() {
  first "$1" &
  local first_pid=$!
  first_waits
  echo "second session: $(run -v VERBOSITY=sqlstate -c "SET application_name = 'second'" -c "$2" -c "SELECT 'inserted'")"
  wait "$first_pid"
  echo "rows: $(run -c "$3")"
}

race "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '111')" \
     "INSERT INTO vorzo.vorzo_config VALUES ('timeout', '222')" \
     "SELECT string_agg(cname || ' = ' || cvalue, ', ') FROM vorzo.vorzo_config WHERE cname = 'timeout'"
race "INSERT INTO vorzo.vorzo_tau_config VALUES (7, '0C', 'O')" \
     "INSERT INTO vorzo.vorzo_tau_config VALUES (7, '0C', 'N')" \
     "SELECT string_agg(rule_idx || ': ' || tau_beg || ' / ' || tau_end, ', ') FROM vorzo.vorzo_tau_config WHERE rule_idx = 7"
