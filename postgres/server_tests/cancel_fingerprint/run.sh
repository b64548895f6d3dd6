# An index build of a structure whose fingerprint takes seconds: a square
# grid of 100 x 100 carbons (see setup.sql). Under the core's time limit
# the build fails on its first record, timed out, and leaves no index: at
# 1000 ms, and at half the time one record's build was just measured to
# take, which falls in the fingerprint's enumeration of trees on any
# machine. A cancel from another session at a random moment in the middle
# half of one record's build (long before the three records could be done)
# ends it with SQLSTATE 57014. Each runs with one and with four core
# threads. How long past the limit, and after the cancel, the build ended
# is printed as a figure; the waits are bounded only against a hang.
set -u
log=$SERVER_TEST_DIR/build.log

now() { date +%s%N; }
query() { pg_psql -q -At -d vorzo_server_test -c "SET client_min_messages = warning" -c "$1"; }

# Runs the statements in one session; prints the SQLSTATE of the last
# error (00000 for none), then the error's message.
run() {
  { echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE :LAST_ERROR_MESSAGE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tail -n 1
}

indexes() { query "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relname LIKE 'grid_idx%'"; }

# build TABLE NTHREADS: the statement that builds the index.
build() { echo "SET application_name = 'builder'; CREATE INDEX grid_idx ON $1 USING vorzo (m) WITH (nthreads = $2)"; }

seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

query "UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout'"
start=$(now)
echo "one record without a limit: $(run "$(build grid_one 1)" | cut -d ' ' -f 1)"
record=$(( ($(now) - start) / 1000000 ))
echo "# one record's build took $record ms"
query "DROP INDEX grid_idx"

for limit in 1000 $((record / 2)); do
  label="timeout $limit ms"
  [ "$limit" = 1000 ] || label="timeout of half a record's build"
  query "UPDATE vorzo.vorzo_config SET cvalue = '$limit' WHERE cname = 'timeout'"
  for n in 1 4; do
    start=$(now)
    result=$(run "$(build grid "$n")")
    took=$(( ($(now) - start) / 1000000 ))
    timed_out=no
    grep -q "The operation timed out: $limit ms" <<<"$result" && timed_out=yes
    echo "$label, nthreads=$n: ${result%% *}, timed out: $timed_out, indexes left: $(indexes)"
    echo "# $label ($limit ms), nthreads=$n: the build ended $((took - limit)) ms past the limit"
    # An index built all the same would fail the next builds.
    query "DROP INDEX IF EXISTS grid_idx"
  done
done

query "UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout'"
for n in 1 4; do
  run "$(build grid "$n")" >"$log" &
  builder=$!
  pid=""
  for _ in $(seq 1200); do
    pid=$(query "SELECT pid FROM pg_stat_activity WHERE application_name = 'builder' AND state = 'active'")
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the build did not start"; exit 1; }
  sleep "$(seconds $((record / 4 + RANDOM % (record / 2 + 1))))"
  start=$(now)
  query "SELECT pg_cancel_backend($pid)" >/dev/null
  took=none
  for _ in $(seq 6000); do
    if [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE pid = $pid AND state = 'active'")" = 0 ]; then
      took=$(( ($(now) - start) / 1000000 ))
      break
    fi
    sleep 0.02
  done
  wait "$builder"
  echo "cancel nthreads=$n: $(cut -d ' ' -f 1 "$log"), indexes left: $(indexes)"
  echo "# cancel nthreads=$n: pg_cancel_backend answered in $took ms"
  query "DROP INDEX IF EXISTS grid_idx"
done
