#!/usr/bin/env bash
# Cancel and termination of a backend inside a long toolkit call, in a
# throw-away cluster: one session prepares 100,000-atom queries (the exact
# search's hash of such a query takes many seconds) with the core's own time
# limit switched off; pg_cancel_backend at a random moment must end its
# statement with SQLSTATE 57014 within 2 s and leave the backend usable, and
# pg_terminate_backend during the next such statement must end the backend
# within 2 s. Run by scripts/run_server_tests.sh; the extension must be
# installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/pg_cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start
pg_psql -q -d postgres -c "CREATE EXTENSION vorzo" -c "UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout'"

now() { date +%s.%N; }
# Seconds from $1 to $2, and whether that is within 2 s.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
within_two() { awk -v s="$1" 'BEGIN { exit !(s < 2.0) }'; }

# The pid of the backend whose active query carries the tag, waited for up
# to 20 s.
active_pid() {
  local tag=$1 pid="" i
  for i in $(seq 1 200); do
    pid=$(pg_psql -d postgres -At -c "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%$tag%' AND pid <> pg_backend_pid()")
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}

failed=0
log="$PG_CLUSTER_DIR/cancel.log"
fifo="$PG_CLUSTER_DIR/session.in"
mkfifo "$fifo"
[ "$(id -u)" -eq 0 ] && chown postgres: "$fifo"

# One session, fed statement by statement: the cancel must leave it usable.
pg_psql -d postgres -At -v ON_ERROR_STOP=0 -v VERBOSITY=verbose <"$fifo" >"$log" 2>&1 &
session=$!
exec 3>"$fifo"
echo "SELECT vorzo._exact_internal(repeat('C', 100000), 'CCO', '') /* first long query */;" >&3

pid=$(active_pid "first long query") || { echo "cancel test: the long query did not start"; cat "$log"; exit 1; }
sleep "0.$((RANDOM % 8 + 2))"
start=$(now)
pg_psql -d postgres -At -c "SELECT pg_cancel_backend($pid)" >/dev/null
for i in $(seq 1 50); do
  grep -q "57014" "$log" && break
  sleep 0.05
done
took=$(elapsed "$start" "$(now)")
if grep -q "57014" "$log" && within_two "$took"; then
  echo "cancel test: pg_cancel_backend answered in $took s"
else
  echo "cancel test: FAILED, no SQLSTATE 57014 within 2 s ($took s)"
  cat "$log"
  failed=1
fi

echo "SELECT 'still up' /* after the cancel */;" >&3
for i in $(seq 1 50); do
  grep -q "still up" "$log" && break
  sleep 0.05
done
if ! grep -q "still up" "$log"; then
  echo "cancel test: FAILED, the session does not answer after the cancel"
  failed=1
fi

echo "SELECT vorzo._exact_internal(repeat('C', 100000), 'CCO', '') /* second long query */;" >&3
pid=$(active_pid "second long query") || { echo "cancel test: the second long query did not start"; cat "$log"; exit 1; }
sleep "0.$((RANDOM % 8 + 2))"
start=$(now)
pg_psql -d postgres -At -c "SELECT pg_terminate_backend($pid)" >/dev/null
gone=""
for i in $(seq 1 50); do
  alive=$(pg_psql -d postgres -At -c "SELECT count(*) FROM pg_stat_activity WHERE pid = $pid")
  [ "$alive" = "0" ] && { gone=yes; break; }
  sleep 0.05
done
took=$(elapsed "$start" "$(now)")
if [ -n "$gone" ] && within_two "$took"; then
  echo "cancel test: pg_terminate_backend answered in $took s"
else
  echo "cancel test: FAILED, the backend is still there after $took s"
  failed=1
fi
exec 3>&-
wait "$session" 2>/dev/null || true

[ $failed -eq 0 ] && echo "cancel test: passed"
exit $failed
