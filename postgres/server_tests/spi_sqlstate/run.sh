# An error of the server inside one of the cartridge's own SQL statements
# (the shadow-table statements of scans and inserts, the statements of
# import and export) reaches the client with the server's own SQLSTATE:
# 57014 for a statement timeout or a cancel, 55P03 for a lock timeout,
# 42501 for a missing right, never XX000. Each statement waits for a lock
# that another session holds on the table the cartridge's statement reads
# or writes, so that the error arises inside that statement.
set -u

sqlstate() {
  { echo "SET search_path = public, vorzo; SET enable_seqscan = off;"; echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tail -n 1
}

query() {
  pg_psql -q -At -d vorzo_server_test -c "$1"
}

sdf="$(query "SELECT current_setting('data_directory')")/spi.sdf"

# Another session holds the tables locked until it is ended (its sleep
# outlasts the test on any machine). The waits for the sessions to be seen
# are bounded only against a hang.
locks=$(query "SELECT string_agg(rel::text, ', ') FROM locked")
pg_psql -q -d vorzo_server_test -c "SET application_name = 'locker'" \
  -c "BEGIN; LOCK TABLE $locks IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(3600); COMMIT;" >/dev/null 2>&1 &
locker=$!
for _ in $(seq 1200); do
  [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'locker' AND wait_event = 'PgSleep'")" = 1 ] && break
  sleep 0.1
done
echo "tables held locked: $(query "SELECT count(*) FROM locked")"

timeout_of() {
  echo "SET statement_timeout = '200ms'; $1"
}

echo "exact scan, statement timeout: $(sqlstate "$(timeout_of "SELECT count(*) FROM m WHERE m @ ('CCO', '')::exact")")"
echo "gross scan, statement timeout: $(sqlstate "$(timeout_of "SELECT count(*) FROM m WHERE m @ ('>=', 'C2')::gross")")"
echo "mass scan, lock timeout: $(sqlstate "SET lock_timeout = '200ms'; SELECT count(*) FROM m WHERE m @< '100'::mass")"
echo "reaction exact scan, statement timeout: $(sqlstate "$(timeout_of "SELECT count(*) FROM r WHERE r @ ('CCO>>CC=O', '')::rexact")")"
echo "insert into an indexed table, statement timeout: $(sqlstate "$(timeout_of "INSERT INTO m VALUES (0, 'CCN')")")"
echo "importsdf, statement timeout: $(sqlstate "$(timeout_of "SELECT importsdf('imported', 'm', '', '$sdf')")")"
echo "exportsdf, lock timeout: $(sqlstate "SET lock_timeout = '200ms'; SELECT exportsdf('imported', 'm', '', '$SERVER_TEST_DIR/x.sdf')")"

# A cancel from another session while the statement waits.
sqlstate "SET application_name = 'waiter'; SELECT count(*) FROM m WHERE m @ ('CCO', '')::exact" >"$SERVER_TEST_DIR/../waiter.out" &
waiter=$!
for _ in $(seq 1200); do
  [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'waiter' AND wait_event_type = 'Lock'")" = 1 ] && break
  sleep 0.1
done
query "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE application_name = 'waiter'" >/dev/null
wait $waiter
echo "exact scan, cancel: $(cat "$SERVER_TEST_DIR/../waiter.out")"

query "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'locker'" >/dev/null
wait $locker

# Without the locks the same statements run; a missing right keeps its code.
echo "exact scan, unlocked: $(sqlstate "SELECT count(*) FROM m WHERE m @ ('CCO', '')::exact")"
echo "import without the insert right: $(sqlstate "SET ROLE reader; SELECT importsdf('forbidden', 'm', '', '$sdf')")"
