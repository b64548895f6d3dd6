# A cancel or statement timeout during an index scan with nthreads 0, 1 or
# 4 ends the statement with the server's SQLSTATE 57014 (without the stop
# it would run for a minute, to the core's own time limit, and fail with
# XX000), and the session's next scan works. The time from the stop to the end of the statement is
# printed as a figure.
set -u
worst=0
slow="SELECT count(*) FROM g WHERE m @ ('C1CCCCCCCCCCCCCCCCCCCCCCCC1', '')::sub"
quick="SELECT count(*) FROM g WHERE m @ ('c1ccccc1', '')::sub"
settings="SET search_path = public, vorzo; SET enable_seqscan = off; SET client_min_messages = warning"

# Runs the statements in one session; prints the output of those that
# succeed and the SQLSTATE of the last one that failed (00000 for none).
session() {
  { echo "$settings;"; echo "$1"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tr '\n' ' '
}

query() {
  pg_psql -q -At -d vorzo_server_test -c "$1"
}

# report LABEL START_NS LIMIT_MS OUTPUT: the output, and as a figure the
# time from the moment the statement was stopped to the session's end.
report() {
  local past=$(( ($(date +%s%N) - $2) / 1000000 - $3 ))
  [ "$past" -gt "$worst" ] && worst=$past
  echo "$1: ${4% }"
  echo "# $1: ended ${past} ms after the stop"
}

for n in 0 1 4; do
  query "ALTER INDEX g_idx SET (nthreads = $n)"
  start=$(date +%s%N)
  out=$(session "SET statement_timeout = '800ms'; $slow; RESET statement_timeout; $quick;")
  report "statement timeout, nthreads=$n" "$start" 800 "$out"

  # A cancel from another session once the scan runs.
  session "$slow; $quick;" >"$SERVER_TEST_DIR/out" 2>&1 &
  client=$!
  for _ in $(seq 2400); do
    [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE query = \$q\$$slow;\$q\$")" = "0" ] || break
    sleep 0.05
  done
  sleep 0.5
  start=$(date +%s%N)
  query "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query = \$q\$$slow;\$q\$" >/dev/null
  wait "$client"
  report "cancel, nthreads=$n" "$start" 0 "$(cat "$SERVER_TEST_DIR/out")"
done
echo "# worst time past the stop: ${worst} ms"
