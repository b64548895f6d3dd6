# A cancel or statement timeout during CREATE INDEX, REINDEX or a
# multi-row INSERT fails the statement with the server's SQLSTATE 57014
# and leaves no index, no shadow table and no row behind; it is never taken
# for a bad structure that the statement skips. Each statement runs under
# several timeouts and with 0, 1 and 4 core threads, on rows that take far
# longer than the largest (see setup.sql); the time from the limit to the
# end of the statement is printed as a figure.
set -u
worst=0

# Runs the statements in one session; prints the SQLSTATE of the last
# error (00000 for none).
sqlstate() {
  { echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tail -n 1
}

query() {
  pg_psql -q -At -d vorzo_server_test -c "SET client_min_messages = warning" -c "SET search_path = public, vorzo" -c "$1"
}

# try LABEL TIMEOUT_MS SQL: the statement under the timeout, its SQLSTATE
# and what it left, and the time past the limit.
try() {
  local before after start end code past
  before=$(query "SELECT n FROM relations")
  start=$(date +%s%N)
  code=$(sqlstate "SET statement_timeout = '$2ms'; $3")
  end=$(date +%s%N)
  after=$(query "SELECT n FROM relations")
  past=$(( (end - start) / 1000000 - $2 ))
  [ "$past" -gt "$worst" ] && worst=$past
  echo "$1 under ${2}ms: $code, relations added $((after - before))"
}

for n in 0 1 4; do
  for t in 20 150 600 1500; do
    try "create index nthreads=$n" "$t" "CREATE INDEX m_idx ON m USING vorzo (m) WITH (nthreads = $n)"
    # An index that was committed all the same would fail the next tries.
    query "DROP INDEX IF EXISTS m_idx"
  done
done

# REINDEX: the index stays as it was and still finds every row. It is
# built without the row that never ends, so a rebuild of its 200,000 rows
# takes seconds on a fast machine: its limit is some hundred times shorter.
query "DELETE FROM m WHERE id = 200001"
query "VACUUM m"
query "CREATE INDEX m_idx ON m USING vorzo (m) WITH (nthreads = 4)"
for n in 0 1 4; do
  query "ALTER INDEX m_idx SET (nthreads = $n)"
  try "reindex nthreads=$n" 20 "REINDEX INDEX m_idx"
done
query "SET enable_seqscan = off; SELECT 'indexed rows after reindex: ' || count(*) FROM m WHERE m @ ('*', '')::smarts"

# A multi-row INSERT into an indexed table inserts nothing.
for t in 50 300 900; do
  try "insert" "$t" "INSERT INTO target SELECT * FROM m_small"
done
query "SELECT 'rows after insert: ' || count(*) FROM target"
query "SET enable_seqscan = off; SELECT 'indexed rows after insert: ' || count(*) FROM target WHERE m @ ('*', '')::smarts"
echo "# worst time past the limit: ${worst} ms"
