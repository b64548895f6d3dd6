# One session prepares queries of nearly 100,000 atoms (the exact search's
# hash of such a query takes many seconds of toolkit work), twenty of them
# in a statement, so that it runs for minutes on any machine:
# pg_cancel_backend at a random moment ends the statement with SQLSTATE
# 57014 and leaves the session usable, and pg_terminate_backend during the
# next such statement ends the backend. How soon each answers is printed
# as a figure; the waits for them are bounded only against a hang.
set -u
log=$SERVER_TEST_DIR/session.log
fifo=$SERVER_TEST_DIR/session.in
mkfifo "$fifo"
[ "$(id -u)" -eq 0 ] && chown postgres: "$fifo"

now() { date +%s%N; }
query() { pg_psql -q -At -d vorzo_server_test -c "$1"; }

# The pid of the backend whose active query carries the tag, waited for up
# to two minutes.
active_pid() {
  local pid="" i
  for i in $(seq 1 1200); do
    pid=$(query "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%/* $1 */%' AND pid <> pg_backend_pid()")
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to two minutes for the log to show the text; prints the
# milliseconds since start, or "none".
await_log() {
  local i
  for i in $(seq 1 6000); do
    grep -q "$1" "$log" && { echo $(( ($(now) - $2) / 1000000 )); return 0; }
    sleep 0.02
  done
  echo none
}

pg_as_owner "$PG_BIN/psql" -X -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test \
  -v VERBOSITY=verbose <"$fifo" >"$log" 2>&1 &
session=$!
exec 3>"$fifo"
echo "SELECT count(*) FROM generate_series(1, 20) g WHERE vorzo._exact_internal(repeat('C', 100000 - g), 'CCO', '') /* first long query */;" >&3

pid=$(active_pid "first long query") || { echo "the first long query did not start"; cat "$log"; exit 1; }
sleep "0.$((RANDOM % 8 + 2))"
start=$(now)
query "SELECT pg_cancel_backend($pid)" >/dev/null
took=$(await_log 57014 "$start")
[ "$took" = none ] && echo "no SQLSTATE 57014 after the cancel" || echo "cancel: 57014"
echo "# pg_cancel_backend answered in $took ms"

echo "SELECT 'still up' /* after the cancel */;" >&3
[ "$(await_log 'still up' "$(now)")" = none ] && echo "the session does not answer after the cancel" ||
  echo "cancel: the session answers afterwards"

echo "SELECT count(*) FROM generate_series(1, 20) g WHERE vorzo._exact_internal(repeat('C', 100000 - g), 'CCO', '') /* second long query */;" >&3
pid=$(active_pid "second long query") || { echo "the second long query did not start"; cat "$log"; exit 1; }
sleep "0.$((RANDOM % 8 + 2))"
start=$(now)
query "SELECT pg_terminate_backend($pid)" >/dev/null
took=none
for i in $(seq 1 6000); do
  if [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE pid = $pid")" = 0 ]; then
    took=$(( ($(now) - start) / 1000000 ))
    break
  fi
  sleep 0.02
done
[ "$took" = none ] && echo "the backend is still there after pg_terminate_backend" ||
  echo "terminate: the backend is gone"
echo "# pg_terminate_backend answered in $took ms"
exec 3>&-
wait "$session" 2>/dev/null || true
